// The dialog's field helpers and alerts, and the placing of the dialog, on
// the stand-in (field_helpers_win32_test.cpp: on real dialogs).
//
// Linux only: the field helpers driven through the stand-in's hooks (message
// box driver, beep count, host windows of a given screen rectangle);
// field_helpers_win32_test.cpp runs them on a real dialog.
#include <string>
#include <vector>

#include "plugin/bake_parameters.h"
#include "plugin/host_rect.h"
#include "ui/dialog_fields.h"
#include "ui/fetch_number_cases.h"
#include "ui/dialog_harness.h"
#include "ui/parameters_dialog.h"
#include "ui/preview.h"

namespace ui_test {
namespace {

struct Alert {
  std::string text;
  UINT type;
};

int RecordAlert(void* context, HWND, LPCSTR text, LPCSTR, UINT type) {
  static_cast<std::vector<Alert>*>(context)->push_back({text, type});
  return IDOK;
}

TEST(FieldHelpers, FetchNumberAndTheAlertThatPutsTheFieldRight) {
  DialogHarness harness;
  std::vector<Alert> alerts;
  StandinSetMessageBoxDriver(RecordAlert, &alerts);
  harness.Run([&](HWND dialog) {
    for (const FetchNumberCase& c : kFetchNumberCases) {
      SCOPED_TRACE(std::string("text \"") + c.text + "\"");
      SetDlgItemTextA(dialog, kDSubdivide, c.text);
      int32_t value = -99;
      EXPECT_EQ(FetchNumber(dialog, kDSubdivide, c.lower, c.upper, value), c.status);
      EXPECT_EQ(value, c.value);
      if (!c.corrected) continue;
      alerts.clear();
      UINT beep = 0;
      const int beeps = StandinMessageBeepCount(nullptr);
      SetFocus(GetDlgItem(dialog, kDOK));
      AlertNumberRange(dialog, kDSubdivide, c.lower, c.upper, value, harness.instance(), 1);
      char text[32];
      GetDlgItemTextA(dialog, kDSubdivide, text, sizeof text);
      EXPECT_STREQ(text, c.corrected);
      EXPECT_EQ(std::to_string(value), c.corrected);
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].text, c.alert);
      EXPECT_EQ(alerts[0].type, UINT(MB_OK | MB_ICONWARNING));
      EXPECT_EQ(StandinMessageBeepCount(&beep), beeps + 1);
      EXPECT_EQ(beep, UINT(MB_ICONWARNING));
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), kDSubdivide);
    }
  });
  StandinSetMessageBoxDriver(nullptr, nullptr);
}

TEST(FieldHelpers, ShowAlertFillsTheMarkersAndShowsNothingWhenAskedNotTo) {
  DialogHarness harness;
  std::vector<Alert> alerts;
  StandinSetMessageBoxDriver(RecordAlert, &alerts);
  const CountedString one = DecimalText(1), two = DecimalText(-2147483647 - 1);
  EXPECT_EQ(ShowAlert(harness.instance(), nullptr, 0, kStringIntegerRange, &one, &two, 0), 0);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(ShowAlert(harness.instance(), nullptr, 1, kStringIntegerRange, &one, &two, 1), IDOK);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].text, "An integer is required between 1 and -2147483648.");
  EXPECT_EQ(alerts[0].type, UINT(MB_OK | MB_ICONERROR));
  // A string the table lacks: the box is still shown, empty.
  ShowAlert(harness.instance(), nullptr, 1, 12345, &one, &two, 0);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1].text, "");
  StandinSetMessageBoxDriver(nullptr, nullptr);
}

TEST(FieldHelpers, CenterDialogSitsAThirdDownAndStaysOnTheScreenAtTheRight) {
  // The dialog's window is 495 x 451; the caption allowance without a
  // system menu is 18 - 18 / 3 = 12.
  struct Case {
    const char* why;
    RECT parent;  // screen rectangle; empty: the desktop
    LONG x, y;
  };
  const Case cases[] = {
      {"on the desktop", {0, 0, 0, 0}, (1920 - 495) / 2 - 12, (1080 - 451) / 3},
      {"over a parent", {100, 200, 1100, 1000}, (1000 - 495) / 2 + 100 - 12, (800 - 451) / 3 + 200},
      {"a parent narrower than the dialog", {300, 100, 500, 300}, 300 - 12, 100},
      {"sticking out at the right", {1700, 0, 1900, 300}, 1920 - 495, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    HWND parent = c.parent.right > 0 ? StandinCreateWindow(&c.parent) : nullptr;
    DialogHarness harness;
    RECT placed = {};
    harness.Run(
        [&](HWND dialog) { GetWindowRect(dialog, &placed); },
        [](HWND dialog) { CenterDialog(dialog); }, parent);
    EXPECT_EQ(placed.left, c.x);
    EXPECT_EQ(placed.top, c.y);
    EXPECT_EQ(placed.right - placed.left, 495);
    if (parent) StandinDestroyWindow(parent);
  }
}

}  // namespace
}  // namespace ui_test
