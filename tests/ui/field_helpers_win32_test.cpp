// The dialog's field helpers and alerts on a real Win32 dialog of the
// module's template: the test's code runs inside the dialog's modal loop,
// and the real message boxes are answered by a dialog session.
// field_helpers_test.cpp holds the stand-in's form (with the beep count
// and the dialog's placing on screens of a given size).
#include <gtest/gtest.h>

#include <string>

#include "resources/string_table.h"
#include "ui/dialog_fields.h"
#include "ui/fetch_number_cases.h"
#include "ui/real_dialog_win32.h"

namespace {

using ui_test::FetchNumberCase;
using ui_test::kFetchNumberCases;
using ui_test::RealDialog;

TEST(FieldHelpersOnWindows, FetchNumberAndTheAlertThatPutsTheFieldRight) {
  RealDialog real;
  ASSERT_NE(real.strings(), nullptr);
  int alertsSeen = 0;
  EXPECT_EQ(real.Run([&](HWND dialog) {
    for (const FetchNumberCase& c : kFetchNumberCases) {
      SCOPED_TRACE(std::string("text \"") + c.text + "\"");
      SetDlgItemTextA(dialog, kDSubdivide, c.text);
      int32_t value = -99;
      EXPECT_EQ(FetchNumber(dialog, kDSubdivide, c.lower, c.upper, value), c.status);
      EXPECT_EQ(value, c.value);
      if (!c.corrected) continue;
      SetFocus(GetDlgItem(dialog, kDOK));
      AlertNumberRange(dialog, kDSubdivide, c.lower, c.upper, value, real.strings(), 1);
      char text[32];
      GetDlgItemTextA(dialog, kDSubdivide, text, sizeof text);
      EXPECT_STREQ(text, c.corrected);
      EXPECT_EQ(std::to_string(value), c.corrected);
      ASSERT_EQ(real.runner.alertsShown(), ++alertsSeen);
      EXPECT_EQ(real.runner.lastAlert(), c.alert);
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), kDSubdivide);
    }
  }), IDCANCEL);
  EXPECT_EQ(real.runner.error(), "");
}

TEST(FieldHelpersOnWindows, ShowAlertFillsTheMarkersAndShowsNothingWhenAskedNotTo) {
  RealDialog real;
  ASSERT_NE(real.strings(), nullptr);
  EXPECT_EQ(real.Run([&](HWND dialog) {
    const CountedString one = DecimalText(1), two = DecimalText(-2147483647 - 1);
    EXPECT_EQ(ShowAlert(real.strings(), dialog, 0, kStringIntegerRange, &one, &two, 0), 0);
    EXPECT_EQ(real.runner.alertsShown(), 0);
    EXPECT_EQ(ShowAlert(real.strings(), dialog, 1, kStringIntegerRange, &one, &two, 1), IDOK);
    ASSERT_EQ(real.runner.alertsShown(), 1);
    EXPECT_EQ(real.runner.lastAlert(), "An integer is required between 1 and -2147483648.");
    // A string the table lacks: the box is still shown, empty.
    EXPECT_EQ(ShowAlert(real.strings(), dialog, 1, 12345, &one, &two, 0), IDOK);
    ASSERT_EQ(real.runner.alertsShown(), 2);
    EXPECT_EQ(real.runner.lastAlert(), "");
  }), IDCANCEL);
}

}  // namespace
