// The stand-in's dialog manager with the module's template: geometry in
// dialog units, tab order, the notifications of focus moves, clicks, keys
// and typing, and the modal loop.
//
// Linux only: the stand-in's dialog manager itself; tests/e2e_dialog runs
// the whole real dialog on Windows.
#include <vector>

#include "ui/dialog_harness.h"

namespace ui_test {
namespace {

// GetWindowRect answers in screen coordinates, so both corners are moved into the dialog's client
// area. The result then depends only on the template and the base units, not on where the dialog
// sits on the screen.
RECT ClientRectOf(HWND dialog, int item) {
  RECT r = {};
  GetWindowRect(GetDlgItem(dialog, item), &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// A dialog unit is a quarter of the base width across and an eighth of the base height down, so x
// becomes x * 6 / 4 and y becomes y * 13 / 8, rounded to the nearest pixel with halves going up.
TEST(DialogManager, ItemsArePlacedWithBaseUnitsOf6By13) {
  DialogHarness harness;
  harness.Run([](HWND dialog) {
    struct Case {
      int item;
      RECT expected;
    };
    // For kDOK, 291 * 6 / 4 = 436.5 gives 437 and 247 * 13 / 8 = 401.4 gives 401; the size 34 x 14
    // becomes 51 x 23, so the far corner is at 488, 424.
    const Case cases[] = {
        {kDProxyItem, {5, 5, 365, 395}},     // 240 x 240 units at 3, 3: 360 x 390
        {kDTaperRatio, {450, 42, 480, 62}},  // 300, 26, 20 x 12
        {kDOK, {437, 401, 488, 424}},        // 291, 247, 34 x 14
    };
    for (const Case& c : cases) {
      const RECT r = ClientRectOf(dialog, c.item);
      EXPECT_EQ(r.left, c.expected.left) << c.item;
      EXPECT_EQ(r.top, c.expected.top) << c.item;
      EXPECT_EQ(r.right, c.expected.right) << c.item;
      EXPECT_EQ(r.bottom, c.expected.bottom) << c.item;
    }
    RECT client = {};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 489);  // 326 units
    EXPECT_EQ(client.bottom, 427);  // 263 units
    // Being hidden does not cost an item its place: this one passed the rectangle check above and
    // is still not visible.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kDProxyItem)));
    EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU, 0);
  });
}

// Twelve presses go round all the stops and end on the starting field; the thirteenth lands on 3
// again, which shows that the order wraps. Radio buttons 7 and 8 are separate stops.
TEST(DialogManager, TabFollowsTheTemplateOrderAndSkipsHiddenItems) {
  DialogHarness harness;
  std::vector<int> visited;
  harness.Run(
      [&](HWND dialog) {
        for (int i = 0; i < 13; ++i) {
          StandinPressKey(dialog, VK_TAB);
          visited.push_back(GetDlgCtrlID(GetFocus()));
        }
      },
      [](HWND dialog) {
        ShowWindow(GetDlgItem(dialog, kDEntireImage), SW_HIDE);
        // The harness's procedure returns FALSE from WM_INITDIALOG, which tells the dialog manager
        // to keep the focus set here instead of choosing the first tab stop.
        SetFocus(GetDlgItem(dialog, kDTaperRatio));
      });
  EXPECT_EQ(visited, (std::vector<int>{3, 10, 19, 20, 21, 22, 2, 1, 7, 8, 9, 12, 3}));
}

TEST(DialogManager, FocusMovesNotifyTheLoserFirstAndAClickFollowsOnlyIfTheFocusStayed) {
  DialogHarness harness;
  harness.Run(
      [&](HWND dialog) {
        // Opening the dialog and setting the first focus may log notifications too; dropping them
        // makes index 0 the first effect of the click.
        harness.notifications.clear();
        StandinClickItem(dialog, kDSphere);
      },
      [](HWND dialog) { SetFocus(GetDlgItem(dialog, kDTaperRatio)); });
  // At least three, not exactly three, because ending the dialog after the step adds entries of
  // its own.
  ASSERT_GE(harness.notifications.size(), 3u);
  EXPECT_EQ(harness.notifications[0].item, kDTaperRatio);
  EXPECT_EQ(harness.notifications[0].code, EN_KILLFOCUS);
  EXPECT_EQ(harness.notifications[1].item, kDSphere);
  EXPECT_EQ(harness.notifications[1].code, BN_SETFOCUS);
  EXPECT_EQ(harness.notifications[2].item, kDSphere);
  EXPECT_EQ(harness.notifications[2].code, BN_CLICKED);

  // A notification that moves the focus away swallows the click.
  harness.onCommand = [](HWND dialog, int item, int code) {
    // This runs inside the BN_SETFOCUS notification, so the focus has already left the button when
    // the click would be due.
    if (item == kDSphere && code == BN_SETFOCUS) SetFocus(GetDlgItem(dialog, kDTaperRatio));
  };
  harness.Run([&](HWND dialog) {
    harness.notifications.clear();
    StandinClickItem(dialog, kDSphere);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kDTaperRatio);
  });
  // Only the absence of the click matters here, so the whole log is searched whatever the order of
  // the focus changes.
  for (const Notification& n : harness.notifications) {
    EXPECT_FALSE(n.item == kDSphere && n.code == BN_CLICKED);
  }
}

// The handler reads the field during each EN_CHANGE, so `seen` holds the text as it stood at every
// notification, not just the final one.
TEST(DialogManager, WritingAFieldNotifiesBeforeTheWriteReturnsAndEachKeystrokeOnce) {
  DialogHarness harness;
  std::vector<std::string> seen;
  harness.onCommand = [&](HWND dialog, int item, int code) {
    // The focus change made further down comes through this handler as well and must not add an
    // entry.
    if (code != EN_CHANGE) return;
    char text[32];
    GetDlgItemTextA(dialog, item, text, sizeof text);
    seen.push_back(text);
  };
  harness.Run([&](HWND dialog) {
    // The parameter is unsigned; the last argument, TRUE, has the bits read as a signed number, so
    // the field gets "-7" and not 4294967289.
    SetDlgItemInt(dialog, kDSubdivide, static_cast<UINT>(-7), TRUE);
    // Checked before any other call, so a notification that was merely queued for the modal loop
    // would fail here.
    EXPECT_EQ(seen.size(), 1u);
    SetFocus(GetDlgItem(dialog, kDSubdivide));
    // Selecting the whole text makes the first typed character replace "-7": "4", then "42", and
    // the backspace leaves "4".
    SendDlgItemMessageA(dialog, kDSubdivide, EM_SETSEL, 0, -1);
    for (char c : std::string("42")) StandinTypeChar(dialog, c);
    StandinPressKey(dialog, VK_BACK);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"-7", "4", "42", "4"}));
}

TEST(DialogManager, EnterAndEscapeCommandWithTheFocusWhereItIs) {
  struct Case {
    int focus;
    UINT key;
    int command;
  };
  const Case cases[] = {
      {kDTaperRatio, VK_RETURN, IDOK},       // the default button
      {kDCancel, VK_RETURN, IDCANCEL},       // a focused push button
      {kDTaperRatio, VK_ESCAPE, IDCANCEL},
  };
  for (const Case& c : cases) {
    DialogHarness harness;
    // The result is the id the harness's procedure passes to EndDialog, which is the command the
    // key was turned into.
    const INT_PTR result = harness.Run(
        [&](HWND dialog) {
          harness.notifications.clear();
          StandinPressKey(dialog, c.key);
        },
        [&](HWND dialog) { SetFocus(GetDlgItem(dialog, c.focus)); });
    EXPECT_EQ(result, c.command);
    ASSERT_FALSE(harness.notifications.empty());
    // No focus change comes first: the key goes to the dialog as it stands.
    EXPECT_EQ(harness.notifications.front().item, c.command);
    EXPECT_EQ(harness.notifications.front().code, BN_CLICKED);
  }
}

// Starting from 22, the four presses follow the order of the tab test above: 2, 1, 7, 8. A push
// button or a checked radio button only takes the focus; an unchecked radio button is clicked as
// well.
TEST(DialogManager, TabbingOntoAnUncheckedRadioButtonClicksIt) {
  DialogHarness harness;
  harness.Run(
      [&](HWND dialog) {
        harness.notifications.clear();
        StandinPressKey(dialog, VK_TAB);  // 22 -> Cancel: no click
        StandinPressKey(dialog, VK_TAB);  // -> OK
        StandinPressKey(dialog, VK_TAB);  // -> 7, checked: no click
        StandinPressKey(dialog, VK_TAB);  // -> 8, unchecked: clicked
      },
      [](HWND dialog) {
        CheckRadioButton(dialog, kDCylinder, kDGlobe, kDCylinder);
        SetFocus(GetDlgItem(dialog, kDWraparound));
      });
  // Each press also logs focus notifications, so only the clicks are kept for the comparison.
  std::vector<int> clicked;
  for (const Notification& n : harness.notifications)
    if (n.code == BN_CLICKED) clicked.push_back(n.item);
  // The last is the Escape that ends the dialog after the test's step.
  EXPECT_EQ(clicked, (std::vector<int>{kDSphere, IDCANCEL}));
}

TEST(DialogManager, InvalidatingPaintsOnceBeforeTheNextAction) {
  DialogHarness harness;
  // Starts at a count that cannot occur, so the check below also fails if the step never ran.
  int paintsBefore = -1;
  harness.Run([&](HWND dialog) {
    paintsBefore = harness.paints;
    RECT r{10, 10, 20, 20};
    // Invalidating only marks the area; the paint comes once the step has returned to the modal
    // loop, which is why the second count is read after Run.
    InvalidateRect(dialog, &r, FALSE);
    InvalidateRect(dialog, &r, FALSE);
  });
  EXPECT_EQ(paintsBefore, 1);   // shown
  EXPECT_EQ(harness.paints, 2);  // one more for both invalidations
}

// The harness has registered the module, so in the first call only the driver is missing, and in
// the second only the name. Each failure therefore has a single cause, and both give -1.
TEST(DialogManager, WithoutADriverNoDialogIsCreated) {
  DialogHarness harness;
  StandinSetDialogDriver(nullptr);
  EXPECT_EQ(DialogBoxParamA(harness.instance(), kParametersDialog.name, nullptr,
                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
            -1);
  // Nor from a name the module lacks.
  StandinDialogDriver driver{nullptr, [](void*, HWND) { return 0; }, nullptr, nullptr};
  StandinSetDialogDriver(&driver);
  EXPECT_EQ(DialogBoxParamA(harness.instance(), "NOSUCHDIALOG", nullptr,
                            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
            -1);
  // The driver is a local of this test, so it is taken out before the test ends and later tests
  // start without one.
  StandinSetDialogDriver(nullptr);
}

}  // namespace
}  // namespace ui_test
