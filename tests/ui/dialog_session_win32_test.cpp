// What the Windows dialog session promises whatever the dialog does: a
// dialog that stops answering fails the script with what the session waited
// for, and is cancelled; nothing waits for ever.
#include <gtest/gtest.h>

#include "ui/real_dialog_win32.h"

namespace {

using ui_test::RealDialog;

DialogScript Script(const char* text) {
  DialogScript script;
  std::string error;
  EXPECT_TRUE(ParseDialogScript(text, "script", &script, &error)) << error;
  return script;
}

TEST(DialogSessionOnWindows, ADialogBusyLongerThanThePatienceFailsTheScriptAndIsCancelled) {
  RealDialog real;
  real.runner = DialogScriptRunner(Script("click 1\nkey ENTER\n"), PlatformDialogDriver(), nullptr);
  int clicks = 0;
  real.onCommand = [&](HWND, int item, int code) {
    if (item == IDOK && code == BN_CLICKED) {
      ++clicks;
      Sleep(1500);  // a dialog that does not answer for a while
    }
  };
  EXPECT_EQ(real.Run(nullptr, 300), IDCANCEL);
  EXPECT_EQ(clicks, 1) << "nothing after the line that was not handled in time";
  EXPECT_EQ(real.runner.error(),
            "script: waited 0.3 s for a click on item 1 to be handled; the dialog was cancelled");
}

TEST(DialogSessionOnWindows, ADialogThatRefusesToCloseIsCancelledByTheSession) {
  RealDialog real;
  real.runner = DialogScriptRunner(Script("key ESCAPE\n"), PlatformDialogDriver(), nullptr);
  // The procedure ends the dialog for nothing, Escape included.
  real.onCommand = [](HWND, int, int) {};
  EXPECT_EQ(real.Run(nullptr, 300), IDCANCEL);
  EXPECT_EQ(real.runner.error(),
            "script: the script ended with the dialog still open (end it with key ENTER, key "
            "ESCAPE, click 1 or click 2); the dialog was cancelled");
}

}  // namespace
