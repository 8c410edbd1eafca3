// The dialog's field helpers and alerts, the placing of the dialog, and
// the preview's factor rule and request set-up.
#include <string>
#include <vector>

#include "plugin/bake_parameters.h"
#include "plugin/host_rect.h"
#include "ui/dialog_fields.h"
#include "ui/dialog_harness.h"
#include "ui/parameters_dialog.h"
#include "ui/preview.h"

namespace ui_test {
namespace {

// One message box as the code under test asked for it. The text is copied so that it can be
// compared after the call has returned.
struct Alert {
  std::string text;
  UINT type;
};

// Answers each message box at once with IDOK, so nothing waits for a user. The context is the
// vector handed to StandinSetMessageBoxDriver.
int RecordAlert(void* context, HWND, LPCSTR text, LPCSTR, UINT type) {
  static_cast<std::vector<Alert>*>(context)->push_back({text, type});
  return IDOK;
}

TEST(FieldHelpers, FetchNumberAndTheAlertThatPutsTheFieldRight) {
  // Status 0 is a number in range, 1 a number out of range and 2 a text that is no integer. The
  // value is reported even when out of range, and is 0 when there is no number.
  struct Case {
    const char* text;
    int32_t lower, upper;
    int16_t status;
    int32_t value;
    const char* corrected;  // null: in range, no alert
    const char* alert;
  };
  // The corrected text follows the value: below the lower bound it becomes the lower bound,
  // otherwise the upper. An empty field counts as 0, which is below 1 and gives "1"; "abc" is also
  // 0, but that is not below 0, so it gives "100".
  const Case cases[] = {
      {"12", 1, 24, 0, 12, nullptr, nullptr},
      {" -3 ", -5, 5, 0, -3, nullptr, nullptr},
      {"", 1, 24, 2, 0, "1", "An integer is required between 1 and 24."},
      {"30", 1, 24, 1, 30, "24", "An integer is required between 1 and 24."},
      {"0", 1, 24, 1, 0, "1", "An integer is required between 1 and 24."},
      {"abc", 0, 100, 2, 0, "100", "An integer is required between 0 and 100."},
      {"-7", -5, 5, 1, -7, "-5", "An integer is required between -5 and 5."},
  };
  DialogHarness harness;
  std::vector<Alert> alerts;
  StandinSetMessageBoxDriver(RecordAlert, &alerts);
  harness.Run([&](HWND dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("text \"") + c.text + "\"");
      SetDlgItemTextA(dialog, kDSubdivide, c.text);
      // No row expects -99, so the check below proves that FetchNumber writes the value even when
      // it reports an error.
      int32_t value = -99;
      EXPECT_EQ(FetchNumber(dialog, kDSubdivide, c.lower, c.upper, value), c.status);
      EXPECT_EQ(value, c.value);
      if (!c.corrected) continue;
      alerts.clear();
      UINT beep = 0;
      // The count keeps running across the rows, so the check is on its increase.
      const int beeps = StandinMessageBeepCount(nullptr);
      // The focus is put elsewhere first, so that the last check of the row shows the alert
      // bringing it back to the field.
      SetFocus(GetDlgItem(dialog, kDOK));
      AlertNumberRange(dialog, kDSubdivide, c.lower, c.upper, value, harness.instance(), 1);
      char text[32];
      GetDlgItemTextA(dialog, kDSubdivide, text, sizeof text);
      EXPECT_STREQ(text, c.corrected);
      // AlertNumberRange corrects the caller's variable along with the field, so the two cannot
      // disagree afterwards.
      EXPECT_EQ(std::to_string(value), c.corrected);
      // A failed ASSERT leaves only this lambda; Run still returns and the driver is still taken
      // out below.
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].text, c.alert);
      EXPECT_EQ(alerts[0].type, UINT(MB_OK | MB_ICONWARNING));
      EXPECT_EQ(StandinMessageBeepCount(&beep), beeps + 1);
      EXPECT_EQ(beep, UINT(MB_ICONWARNING));
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), kDSubdivide);
    }
  });
  // The driver's context is a local vector, so it must not stay registered once the test has
  // ended.
  StandinSetMessageBoxDriver(nullptr, nullptr);
}

// With 0 as the third argument no box appears and the result is 0; with 1 the box is shown and the
// result is the answer RecordAlert gave.
TEST(FieldHelpers, ShowAlertFillsTheMarkersAndShowsNothingWhenAskedNotTo) {
  DialogHarness harness;
  std::vector<Alert> alerts;
  StandinSetMessageBoxDriver(RecordAlert, &alerts);
  // The smallest 32-bit integer is written as a subtraction because 2147483648 alone does not fit
  // an int. It is also the longest text a marker can receive from such a number.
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
  // On the desktop x is 712 - 12 = 700 and y is 629 / 3 = 209. A parent smaller than the dialog
  // counts as having no spare room, which leaves its own corner, less the 12 across. In the last
  // row that would be 1688, and 1688 + 495 passes the edge at 1920, so the dialog is pulled back
  // to 1425.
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
    // The second function runs first, inside WM_INITDIALOG, so the rectangle is read from a dialog
    // that has already been placed.
    harness.Run(
        [&](HWND dialog) { GetWindowRect(dialog, &placed); },
        [](HWND dialog) { CenterDialog(dialog); }, parent);
    EXPECT_EQ(placed.left, c.x);
    EXPECT_EQ(placed.top, c.y);
    EXPECT_EQ(placed.right - placed.left, 495);
    // Destroyed only after Run has returned, since the window is the dialog's owner while it is
    // open.
    if (parent) StandinDestroyWindow(parent);
  }
}

// The two directions mirror each other, and both fall back to the first choice: an unknown code
// gives index 0, and an index outside 0 to 2 gives the code of index 0.
TEST(FieldHelpers, RadioIndexesAndCodes) {
  EXPECT_EQ(GetPrimType(primtypeCylinder), 0);
  EXPECT_EQ(GetPrimType(primtypeSphere), 1);
  EXPECT_EQ(GetPrimType(primtypeGlobe), 2);
  EXPECT_EQ(GetPrimType(0x12345678), 0);
  EXPECT_EQ(GetInterpolationMode(0), 0);
  EXPECT_EQ(GetInterpolationMode(interpolationBilinear), 1);
  EXPECT_EQ(GetInterpolationMode(interpolationBicubic), 2);
  BakeParameters params{};
  char* block = reinterpret_cast<char*>(&params);
  // A Handle is a pointer to a pointer, so `block` has to outlive every call that goes through the
  // record. The setters then write straight into `params`.
  Handle handle = &block;
  FilterRecord record{};
  record.parameters = handle;
  int16_t result = 0;
  PluginGlobals globals{&result, &record, {}};
  const std::pair<int, uint32_t> prim[] = {{0, primtypeCylinder}, {1, primtypeSphere},
                                           {2, primtypeGlobe}, {7, primtypeCylinder}};
  for (auto [index, code] : prim) {
    SetPrimType(&globals, index);
    EXPECT_EQ(params.gPrimType, code) << index;
  }
  const std::pair<int, uint32_t> modes[] = {{0, interpolationNone}, {1, interpolationBilinear},
                                            {2, interpolationBicubic}, {-1, interpolationNone}};
  for (auto [index, code] : modes) {
    SetInterpolationMode(&globals, index);
    EXPECT_EQ(params.gInterpolationMode, code) << index;
  }
}

// The rows fit one rule: divide each side by the area inside, 356 across and 386 down, drop the
// fraction, add 1 and take the larger result. For 900 x 700 that is 2 + 1 = 3 across and 1 + 1 = 2
// down, so 3. An exact fit of 356 already gives 2.
TEST(Preview, ScaleFactorRule) {
  struct Case {
    const char* why;
    // Rect lists top, left, bottom, right, so {0, 0, 700, 900} is 900 wide and 700 high.
    Rect image;
    int16_t factor;
    Rect reduced;
  };
  // The preview area before shrinking: 360 x 390 at 5, 5 (356 x 386 inside).
  const Case cases[] = {
      {"the worked example", {0, 0, 700, 900}, 3, {0, 0, 233, 300}},
      {"as wide as the shrunken area", {0, 0, 100, 356}, 2, {0, 0, 50, 178}},
      {"as tall as the shrunken area", {0, 0, 386, 10}, 2, {0, 0, 193, 5}},
      {"smaller in both directions", {0, 0, 80, 100}, 1, {0, 0, 80, 100}},
      {"a selection away from the origin", {100, 200, 500, 1000}, 3, {33, 66, 166, 333}},
      {"an empty image divides nothing by zero", {10, 10, 10, 10}, 1, {10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Goes in as the available area and comes back as the reduced image, so each row needs a fresh
    // one. All four coordinates are divided, not just the size: 200 / 3 = 66 for the left edge of
    // the selection.
    Rect preview{5, 5, 395, 365};
    int16_t factor = 0;
    ComputeScaleFactor(&c.image, &preview, &factor);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(preview.top, c.reduced.top);
    EXPECT_EQ(preview.left, c.reduced.left);
    EXPECT_EQ(preview.bottom, c.reduced.bottom);
    EXPECT_EQ(preview.right, c.reduced.right);
  }
}

// The record reaches the parameters and the result through pointers to members of the fixture, so
// they stay valid for the whole test.
class ProxySetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    block = reinterpret_cast<char*>(&params);
    record.parameters = &block;
    record.planes = 4;
    // Point has the vertical part first: 700 high and 900 wide, the size of the worked example
    // above.
    record.imageSize = Point{700, 900};
    record.filterRect = Rect{100, 200, 400, 500};
    // advanceState is a plain function pointer, so the lambda can capture nothing and the counter
    // has to be static. SetUp resets it because a static outlives each test's fixture.
    record.advanceState = [] { ++advanceCalls; return OSErr{0}; };
    globals = PluginGlobals{&result, &record, Rect{5, 5, 395, 365}};
    advanceCalls = 0;
  }
  static inline int advanceCalls = 0;
  BakeParameters params{};
  char* block = nullptr;
  FilterRecord record{};
  int16_t result = 0;
  PluginGlobals globals{};
};

TEST_F(ProxySetUp, OtherHostsReduceTheFilterRectangle) {
  SetupFilterRecordForProxy(&globals);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(advanceCalls, 1);
  // 300 x 300 fits: factor 1, rectangles equal to the filter rectangle.
  EXPECT_EQ(record.inRect.left, 200);
  EXPECT_EQ(record.outRect.bottom, 400);
  EXPECT_EQ(record.maskRect.right, 500);
  // Rates are 16.16 fixed point, so 1 << 16 stands for 1.0.
  EXPECT_EQ(record.inputRate, 1 << 16);
  EXPECT_EQ(record.maskRate, 1 << 16);
  // Planes are numbered from 0, so the last of 4 is 3.
  EXPECT_EQ(record.inHiPlane, 3);
  EXPECT_EQ(record.outHiPlane, 3);
  EXPECT_EQ(record.inputPadding, 255);
  EXPECT_EQ(record.outputPadding, 255);
  EXPECT_EQ(record.maskPadding, 255);
  EXPECT_EQ(params.ScaleFactor, 0);  // not written outside GIMP
}

// The filter rectangle is replaced by the full image size, so the selection from SetUp plays no
// part. The factor is 3 as in the worked example, and the output is 900 / 3 = 300 by 700 / 3 =
// 233.
TEST_F(ProxySetUp, GimpPreviewsTheWholeImage) {
  record.hostSig = kGimpHostSignature;
  SetupFilterRecordForProxy(&globals);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(record.filterRect.bottom, 700);
  EXPECT_EQ(record.filterRect.right, 900);
  EXPECT_EQ(params.ScaleFactor, 3);
  EXPECT_EQ(record.inRect.right, 900);   // the whole input
  EXPECT_EQ(record.maskRect.right, 900);
  EXPECT_EQ(record.outRect.right, 300);  // the reduced output
  EXPECT_EQ(record.outRect.bottom, 233);
  // The same factor as ScaleFactor, in fixed point: 3.0.
  EXPECT_EQ(record.inputRate, 3 << 16);
}

TEST_F(ProxySetUp, AnEmptyFilterRectangleGetsNoPreview) {
  // No height, no width, and a bottom above the top, whose height is negative rather than zero.
  for (Rect empty : {Rect{100, 200, 100, 500}, Rect{100, 200, 400, 200}, Rect{100, 200, 50, 500}}) {
    record.filterRect = empty;
    // Cleared on each round so that an error left by the previous rectangle cannot pass for this
    // one's.
    result = 0;
    SetupFilterRecordForProxy(&globals);
    EXPECT_NE(result, 0);
    // The counter is not reset between rounds, so zero here means that no round so far asked the
    // host to advance.
    EXPECT_EQ(advanceCalls, 0);
  }
  // Under GIMP an image without pixels likewise.
  record.hostSig = kGimpHostSignature;
  // Under GIMP the rectangle comes from the image size, so the emptiness has to come from there: a
  // height of 0.
  record.imageSize = Point{0, 900};
  result = 0;
  SetupFilterRecordForProxy(&globals);
  EXPECT_NE(result, 0);
  EXPECT_EQ(advanceCalls, 0);
}

}  // namespace
}  // namespace ui_test
