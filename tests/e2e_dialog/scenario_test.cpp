// The parameters dialog as a user meets it: deferred validation of the
// number fields, alerts, blocked clicks, Cancel and OK, the entire-image
// box, each a short dialog script against the built module.
#include <vector>

#include "e2e_dialog/dialog_fixture.h"

namespace e2e {
namespace {

constexpr const char* kTaperAlert = "An integer is required between 0 and 100.";
constexpr const char* kSubdivideAlert = "An integer is required between 1 and 24.";

// Each test gets its own module load and a 60 x 40 picture without a selection. Runs within one
// test share both, so parameters that an earlier run left in the module's record are what the next
// dialog opens with.
class DialogScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadModule();
    ASSERT_NE(module, nullptr);
  }
  DialogOutcome Run(const std::string& script, RunOptions options = RunOptions{},
                    DialogDriver* driver = nullptr) {
    return RunWithDialog(*module, picture, script, options, driver);
  }
  std::unique_ptr<LoadedModule> module;
  Document picture = Picture(60, 40);
};

TEST_F(DialogScenario, TypingIntoTheEmptiedTaperFieldStoresEachValidPrefixAndOkPutsTheRestRight) {
  // Each keystroke is one change notification: "1" and "15" are stored,
  // "150" is out of range and is not. OK then checks the taper field too:
  // it is put right to 100 with the range alert, and the dialog stays open.
  WatchingDriver driver;
  std::vector<int> stored;
  driver.afterKeystroke = [&](HWND) { stored.push_back(ModuleRecord(*module)->gTaperRatio); };
  const DialogOutcome outcome = Run(R"(
expect focus 12
key DELETE
expect text 12 ""
expect param taperratio 100
type 12 150
expect text 12 150
expect alert none
key ENTER
expect alert An integer is required between 0 and 100.
expect text 12 100
expect param taperratio 100
expect focus 12
key ENTER
)",
                                    RunOptions{}, &driver);
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(stored, (std::vector<int>{1, 15, 15}));
  EXPECT_EQ(outcome.result.result, noErr);
  EXPECT_EQ(ModuleRecord(*module)->gTaperRatio, 100);
  EXPECT_EQ(outcome.alerts, 1);
}

// A taper put right by OK is typed again; the bake is the one of that taper.
TEST_F(DialogScenario, OkWithABadTaperStaysOpenAndTheRunBakesTheTaperTypedNext) {
  const DialogOutcome outcome = Run(R"(
type 12 150
key ENTER
expect alert An integer is required between 0 and 100.
type 12 40
key ENTER
expect param taperratio 40
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, noErr);
  EXPECT_EQ(outcome.alerts, 1);
  Params taper40;
  taper40.taper = 40;
  Document expected = Picture(60, 40);
  ASSERT_EQ(Bake(expected, taper40).result, noErr);
  EXPECT_EQ(picture.pixels, expected.pixels);
}

// Typing 12 stores 12; erasing the 2 leaves "1", which is valid and is stored at once, without
// leaving the field.
TEST_F(DialogScenario, BackspaceErasesTheCharacterBeforeTheCaretAndTheFieldStoresWhatIsLeft) {
  const DialogOutcome outcome = Run(R"(
type 3 12
expect param subdivide 12
key BACKSPACE
expect text 3 1
expect param subdivide 1
expect focus 3
key ESCAPE
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, userCanceledErr);
}

// Validation happens when the focus moves to another field, not while typing. The alert comes with
// a corrected value that is also stored, and the focus returns to the bad field. In the case of
// 30, the prefix 3 is stored, 30 is refused, and TAB then makes it 24.
TEST_F(DialogScenario, LeavingABadFieldResetsItToABoundWithTheAlert) {
  struct Case {
    const char* why;
    const char* script;
  };
  // Every script ends in Cancel, by ESCAPE or by clicking item 2, which is why the last one needs
  // no key. In the letters case the move to Subdivide is refused, so the 2 typed for it never
  // arrives and the field still shows 1.
  const Case cases[] = {
      {"an emptied taper field becomes the upper bound", R"(
type 12 ""
key TAB
expect alert An integer is required between 0 and 100.
expect text 12 100
expect param taperratio 100
expect focus 12
key ESCAPE
)"},
      {"an emptied Subdivide field becomes the lower bound", R"(
type 3 ""
key TAB
expect alert An integer is required between 1 and 24.
expect text 3 1
expect param subdivide 1
expect focus 3
key ESCAPE
)"},
      {"a number above the bounds is not stored, then becomes the upper bound", R"(
type 3 30
expect param subdivide 3
key TAB
expect alert An integer is required between 1 and 24.
expect text 3 24
expect param subdivide 24
key ESCAPE
)"},
      {"zero in Subdivide becomes 1", R"(
type 3 0
click 12
expect alert An integer is required between 1 and 24.
expect text 3 1
expect focus 3
key ESCAPE
)"},
      {"letters in the taper field become the upper bound", R"(
type 12 abc
type 3 2
expect alert An integer is required between 0 and 100.
expect text 12 100
expect text 3 1
expect focus 12
key ESCAPE
)"},
      {"moving to Cancel validates nothing", R"(
type 12 abc
click 2
expect alert none
expect text 12 abc
)"},
  };
  // The cases share one module and rely on Cancel putting the numbers back: a case that leaves
  // Subdivide at 24 must not change the 1 that a later case expects.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const DialogOutcome outcome = Run(c.script);
    EXPECT_EQ(outcome.scriptError, "");
    EXPECT_EQ(outcome.result.result, userCanceledErr);
  }
}

// The click that leaves a bad field is used up by the alert: the button keeps its state and the
// field becomes 100. Since 100 is valid, the second click on item 9 goes through and selects the
// globe.
TEST_F(DialogScenario, ABadFieldBlocksAClickOnARadioButtonOrCheckBox) {
  const DialogOutcome outcome = Run(R"(
type 12 150
click 9
expect alert An integer is required between 0 and 100.
expect checked 7
expect unchecked 9
expect param primtype cylinder
expect text 12 100
expect focus 12
type 12 abc
click 10
expect alert An integer is required between 0 and 100.
expect unchecked 10
expect param template off
click 9
expect checked 9
expect param primtype globe
expect alert none
key ENTER
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, noErr);
}

TEST_F(DialogScenario, CancelRestoresEveryParameterForTheNextRun) {
  picture.selection.assign(size_t(picture.width) * size_t(picture.height), 255);
  // What a run with the record as it stands bakes, before the dialog.
  Document before = picture;
  ASSERT_EQ(RunFilter(*module, before, RunOptions{}).result, noErr);
  const BakeParameters opening = *ModuleRecord(*module);

  const DialogOutcome outcome = Run(R"(
click 8
type 3 5
type 12 40
click 10
click 11
click 21
click 22
expect param primtype sphere
expect param subdivide 5
expect param taperratio 40
expect param template on
expect param entireimage on
expect param interpolation bicubic
expect param wraparound on
key ESCAPE
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, userCanceledErr);
  ExpectUserParametersAsOpened(ModuleRecord(*module), opening);
  // Nothing was baked.
  EXPECT_EQ(picture.pixels, Picture(60, 40).pixels);

  // A repeat run with the same record and no dialog bakes as before it.
  Document again = picture;
  ASSERT_EQ(RunFilter(*module, again, RunOptions{}).result, noErr);
  EXPECT_EQ(again.pixels, before.pixels);
}

// Three runs in a fixed order on one module: no selection, a full selection with the box ticked,
// then no selection again. The last depends on the value stored by the second.
TEST_F(DialogScenario, EntireImageIsShownOnlyWithASelectionAndKeepsItsValue) {
  const DialogOutcome without = Run(R"(
expect hidden 11
expect visible 10
key ENTER
)");
  EXPECT_EQ(without.scriptError, "");

  picture.selection.assign(size_t(picture.width) * size_t(picture.height), 255);
  const DialogOutcome with = Run(R"(
expect visible 11
expect unchecked 11
click 11
expect checked 11
key ENTER
)");
  EXPECT_EQ(with.scriptError, "");
  EXPECT_EQ(ModuleRecord(*module)->gIgnoreSelection, 1);

  // Hidden again, with the value the last run left.
  picture.selection.clear();
  const DialogOutcome again = Run(R"(
expect hidden 11
expect checked 11
expect param entireimage on
key ENTER
)");
  EXPECT_EQ(again.scriptError, "");
}

// Typing 99 stores 9 and then refuses 99. The first ENTER only raises the alert and sets the field
// to 24; the second finds a valid number and closes the dialog with OK.
TEST_F(DialogScenario, OkWithABadSubdivideStaysOpen) {
  const DialogOutcome outcome = Run(R"(
type 3 99
key ENTER
expect alert An integer is required between 1 and 24.
expect text 3 24
expect param subdivide 24
expect focus 3
key ENTER
expect param subdivide 24
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, noErr);
}

TEST_F(DialogScenario, AFailingLineCancelsTheDialogAndNamesItsLine) {
  const DialogOutcome outcome = Run("click 8\nexpect checked 7\nkey ENTER\n");
  EXPECT_EQ(outcome.scriptError, "script:2: expected item 7 to be checked, it is unchecked");
  EXPECT_EQ(outcome.result.result, userCanceledErr);

  // A script that runs out before closing the dialog is an error too, and also ends in a cancel
  // instead of hanging.
  const DialogOutcome unfinished = Run("click 8\n");
  EXPECT_NE(unfinished.scriptError.find("ended with the dialog still open"), std::string::npos)
      << unfinished.scriptError;
  EXPECT_EQ(unfinished.result.result, userCanceledErr);
}

TEST_F(DialogScenario, WithoutAScriptNoDialogIsShownAndTheRunGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows shows the real dialog whether or not a script plays it; only the "
                  "stand-in has no display without a script";
#endif
  // RunFilter is called directly because RunWithDialog would install a script session and fail the
  // test when no dialog appears.
  RunOptions options;
  options.askParameters = true;
  options.playInfo = plugInDialogDisplay;
  Document expected = Picture(60, 40);
  // The baseline run asks for no parameters. Equal pixels afterwards show that the run that did
  // ask went on with the same settings.
  const RunResult plain = RunFilter(*module, expected, RunOptions{});
  ASSERT_EQ(plain.result, noErr);
  const RunResult result = RunFilter(*module, picture, options);
  EXPECT_EQ(result.result, noErr);
  EXPECT_EQ(result.displayPixelsCalls, 0);
  EXPECT_EQ(picture.pixels, expected.pixels);
}

}  // namespace
}  // namespace e2e
