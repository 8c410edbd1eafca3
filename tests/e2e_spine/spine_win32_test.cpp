// The Windows form of the spine's message box cases: the about box is a
// real MessageBoxA, watched and answered by a dialog session, and the
// module's global blocks are counted by its test-only build
// (ORBISFOLD_HOOKED.8bf). spine_test.cpp holds the stand-in's form.
#include <gtest/gtest.h>

#include <string>

#include "support/hooked_module/hooked_module.h"
#include "support/handle_suite_names.h"
#include "host/dialog/dialog_session.h"
#include "host/loading/module_loader.h"

namespace {

class SpineWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = LoadedModule::Load(ORBISFOLD_HOOKED_MODULE_PATH, &error);
    ASSERT_NE(module, nullptr) << error;
    exports = hooked::Find();
    ASSERT_NE(exports.liveGlobalBlocks, nullptr);
  }
  std::unique_ptr<LoadedModule> module;
  hooked::Exports exports;
  // A script with no lines: the session only answers message boxes.
  DialogScriptRunner runner{DialogScript{"about", {}}, PlatformDialogDriver(), nullptr};
};

TEST_F(SpineWindowsTest, AboutAsFirstCallShowsTheBoxAndAnswersSuccessAllocatingNothing) {
  const int hostHandles = LiveHostHandles();
  const long globalBlocks = exports.liveGlobalBlocks();
  // A real owner: Windows shows no box for a window that does not exist.
  HWND owner = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  PlatformData platform{reinterpret_cast<intptr_t>(owner)};
  AboutRecord about = {};
  about.platformData = &platform;
  {
    DialogSession session(&runner);
    EXPECT_EQ(module->Call(filterSelectorAbout, &about, 1), noErr)
        << "a host that presets the result word to a failure reads success";
  }
  DestroyWindow(owner);
  EXPECT_EQ(module->dataWord(), 0);
  EXPECT_EQ(module->parameters(), nullptr);
  EXPECT_EQ(LiveHostHandles(), hostHandles);
  EXPECT_EQ(exports.liveGlobalBlocks(), globalBlocks);

  EXPECT_EQ(runner.error(), "");
  ASSERT_EQ(runner.alertsShown(), 1);
  char expected[255] = {};
  HMODULE instance = GetModuleHandleA("ORBISFOLD_HOOKED.8bf");
  ASSERT_NE(instance, nullptr);
  ASSERT_GT(LoadStringA(instance, 16000, expected, int(sizeof expected)), 0);
  EXPECT_EQ(runner.lastAlert(), expected);
  EXPECT_EQ(runner.lastAlert().rfind("Orbisfold", 0), 0u);
}

TEST_F(SpineWindowsTest, OtherFirstCallsShowNoBox) {
  FilterRecord record{};
  record.handleProcs = HostHandleSuite(HandleSuiteOffer::Standard);
  {
    DialogSession session(&runner);
    EXPECT_EQ(module->Call(int16_t(200), &record), filterBadParameters);
    EXPECT_EQ(module->Call(filterSelectorParameters, &record), noErr);
  }
  EXPECT_EQ(runner.alertsShown(), 0);
}

}  // namespace
