/*
 * Turns a parsed script into clicks, keystrokes and checks on a live dialog and keeps the first
 * thing that goes wrong as one error text. Step and OnClosing share the cursor next_: Step moves
 * it on as far as a user action, and once the dialog ends OnClosing plays what is left, so no line
 * runs twice. Both hand their lines to Run, which acts through driver_ and passes checks to
 * Expect. Parameter checks that have to wait for the run's result gather in afterRun_, so
 * CheckAfterRun belongs after OnClosing.
 */
#include "host/dialog/dialog_script_runner.h"

#include <cstdio>
#include <utility>

#include "host/run/run_callbacks.h"
#include "host/scripting/small_text_file.h"

namespace {

// Texts from the script or the dialog, cut short for a message.
std::string Quoted(const std::string& text) { return "\"" + MessageExcerpt(text) + "\""; }

// Whether the dialog has the item: -1, the number of the items nobody
// addresses (group boxes, labels), names none of them.
bool HasItem(HWND dialog, int item) { return item != -1 && GetDlgItem(dialog, item) != nullptr; }

// Reads at most 1023 characters, the buffer less its terminator; a longer text comes back cut. An
// item without text gives an empty string, since the buffer starts zeroed.
std::string ItemText(HWND dialog, int item) {
  char buffer[1024] = {};
  GetDlgItemTextA(dialog, item, buffer, sizeof buffer);
  return buffer;
}

std::string ParamName(DialogParam param) {
  switch (param) {
    case DialogParam::Subdivide: return "subdivide";
    case DialogParam::TaperRatio: return "taperratio";
    case DialogParam::PrimType: return "primtype";
    case DialogParam::Interpolation: return "interpolation";
    case DialogParam::Wraparound: return "wraparound";
    case DialogParam::Template: return "template";
    case DialogParam::EntireImage: return "entireimage";
  }
  return "?";
}

// Spells a value for a failure message. A code without a name here falls out of the switch and is
// shown in hex: an interpolation of 0 reads 0x00000000, although ParamMatches takes it for none.
std::string ParamText(DialogParam param, long long value) {
  switch (param) {
    case DialogParam::Subdivide:
    case DialogParam::TaperRatio:
      return std::to_string(value);
    case DialogParam::PrimType:
      if (value == FourCharCode("moD0")) return "cylinder";
      if (value == FourCharCode("moD1")) return "sphere";
      if (value == FourCharCode("moD2")) return "globe";
      break;
    case DialogParam::Interpolation:
      if (value == FourCharCode("moI0")) return "none";
      if (value == FourCharCode("moI1")) return "bilinear";
      if (value == FourCharCode("moI2")) return "bicubic";
      break;
    default:
      // Flags: 0 is off, 1 is on, and another value such as 2 is shown as the number, so the
      // message tells what was really read.
      return value == 0 ? "off" : value == 1 ? "on" : std::to_string(value);
  }
  char code[16];
  const auto v = static_cast<unsigned long long>(value);
  std::snprintf(code, sizeof code, "0x%08llX", v);
  return code;
}

// Whether the value satisfies the expectation: a flag counts as on when
// it is nonzero, and an interpolation code of 0 (never set) as none.
bool ParamMatches(DialogParam param, long long actual, long long expected) {
  if (param == DialogParam::Wraparound || param == DialogParam::Template ||
      param == DialogParam::EntireImage) {
    // Compared as truth values: an actual 2 satisfies an expected 1, which plain equality would
    // refuse.
    return (actual != 0) == (expected != 0);
  }
  // The leniency goes one way: an actual 0 passes for an expected none, but not for bilinear or
  // bicubic.
  if (param == DialogParam::Interpolation && expected == FourCharCode("moI0")) {
    return actual == expected || actual == 0;
  }
  return actual == expected;
}

}  // namespace

// The driver is borrowed and never deleted here, so it has to outlive the runner.
DialogScriptRunner::DialogScriptRunner(DialogScript script, DialogDriver* driver,
                                       DialogParamReader liveRecord, std::string finalPicture)
    : script_(std::move(script)),
      driver_(driver),
      liveRecord_(std::move(liveRecord)),
      finalPicture_(std::move(finalPicture)) {}

// The first failure wins, as later ones are often only its consequences. A step adds its line, as
// in "name:12: reason"; a null step leaves the number out. The text is never empty, even for an
// empty reason, and that is what failed() relies on.
void DialogScriptRunner::Fail(const DialogStep* step, const std::string& reason) {
  if (!error_.empty()) return;
  error_ = script_.name + (step ? ":" + std::to_string(step->line) : "") + ": " + reason;
}

void DialogScriptRunner::Abort(const std::string& reason) { Fail(nullptr, reason); }

bool DialogScriptRunner::Step(HWND dialog) {
  dialogShown_ = true;
  if (failed()) return false;
  while (next_ < script_.steps.size()) {
    // The cursor moves on before the line runs, because the line may close the dialog and
    // OnClosing then goes on from next_. Advancing afterwards would play the closing line again.
    const DialogStep& step = script_.steps[next_++];
    if (!Run(dialog, step)) {
      // The error is already recorded, so if this Escape closes the dialog, OnClosing finds
      // failed() true and plays no further lines.
      driver_->PressKey(dialog, DialogKey::Escape);
      return false;
    }
    if (step.IsAction()) return true;
  }
  Fail(nullptr,
       "the script ended with the dialog still open (end it with key ENTER, key ESCAPE, click 1 "
       "or click 2); the dialog was cancelled");
  driver_->PressKey(dialog, DialogKey::Escape);
  return false;
}

void DialogScriptRunner::OnOpening(HWND) {
  dialogShown_ = true;
  SetRunDialogOpen(true);
}

void DialogScriptRunner::OnAlert(const std::string& text) {
  // Only the latest text is kept: of two alerts in a row, an expectation can match just the
  // second, while alertsShown_ counts both.
  lastAlert_ = text;
  haveAlert_ = true;
  ++alertsShown_;
}

void DialogScriptRunner::OnClosing(HWND dialog) {
  SetRunDialogOpen(false);
  // Set before the remaining lines run, since Expect puts off parameter checks only once the
  // dialog counts as closed.
  closed_ = true;
  while (!failed() && next_ < script_.steps.size()) {
    const DialogStep& step = script_.steps[next_++];
    // A click or key left over has no dialog to go to, so it fails the script instead of being
    // skipped.
    if (step.IsAction()) {
      Fail(&step, "the dialog has already closed");
      break;
    }
    if (!Run(dialog, step)) break;
  }
  // Saved even after a failed line, to show the state the dialog ended in. If saving fails too,
  // Fail keeps the earlier error.
  if (!finalPicture_.empty()) {
    std::string reason;
    if (!driver_->SavePicture(dialog, finalPicture_, &reason)) Fail(nullptr, reason);
  }
}

bool DialogScriptRunner::Run(HWND dialog, const DialogStep& step) {
  switch (step.kind) {
    case DialogStep::Kind::Type: {
      if (!HasItem(dialog, step.item)) {
        Fail(&step, "the dialog has no item " + std::to_string(step.item));
        return false;
      }
      // The click is there to move the focus. If the focus ends up elsewhere, nothing is typed and
      // the line still passes.
      driver_->Click(dialog, step.item);
      if (DialogFocus(dialog) == GetDlgItem(dialog, step.item)) {
        // Selects the whole text, so the first character typed replaces it: typing 5 over 12
        // leaves 5, not 125.
        SendDlgItemMessageA(dialog, step.item, EM_SETSEL, 0, -1);
        // With no character to replace the selection, Delete has to clear the field.
        if (step.text.empty()) {
          driver_->PressKey(dialog, DialogKey::Delete);
        }
        for (char c : step.text) {
          // A keystroke goes wherever the focus is; a notification may move it.
          driver_->TypeChar(dialog, c);
        }
      }
      return true;
    }
    case DialogStep::Kind::Key:
      driver_->PressKey(dialog, step.key);
      return true;
    case DialogStep::Kind::Click:
      if (!HasItem(dialog, step.item)) {
        Fail(&step, "the dialog has no item " + std::to_string(step.item));
        return false;
      }
      driver_->Click(dialog, step.item);
      return true;
    case DialogStep::Kind::Snapshot: {
      std::string reason;
      if (!driver_->SavePicture(dialog, step.text, &reason)) {
        Fail(&step, reason);
        return false;
      }
      return true;
    }
    case DialogStep::Kind::Expect:
      return Expect(dialog, step);
  }
  return true;
}

bool DialogScriptRunner::Expect(HWND dialog, const DialogStep& step) {
  const std::string item = "item " + std::to_string(step.item);
  // These four do without the up-front item check: three do not look at an item, and Focus reports
  // a missing one through its own message.
  const bool needsItem = step.expectation != DialogExpectation::Alert &&
                         step.expectation != DialogExpectation::NoAlert &&
                         step.expectation != DialogExpectation::Param &&
                         step.expectation != DialogExpectation::Focus;
  if (needsItem && !HasItem(dialog, step.item)) {
    Fail(&step, "the dialog has no " + item);
    return false;
  }
  switch (step.expectation) {
    case DialogExpectation::Text: {
      const std::string actual = ItemText(dialog, step.item);
      if (actual == step.text) return true;
      Fail(&step, "expected " + item + " to read " + Quoted(step.text) + ", it reads " + Quoted(actual));
      return false;
    }
    case DialogExpectation::Checked:
    case DialogExpectation::Unchecked: {
      // A three-state box in its indeterminate state is not BST_CHECKED, so it counts as
      // unchecked.
      const bool checked = IsDlgButtonChecked(dialog, step.item) == BST_CHECKED;
      const bool wanted = step.expectation == DialogExpectation::Checked;
      if (checked == wanted) return true;
      Fail(&step, "expected " + item + " to be " + (wanted ? "checked" : "unchecked") + ", it is " +
                      (checked ? "checked" : "unchecked"));
      return false;
    }
    case DialogExpectation::Focus: {
      HWND focus = DialogFocus(dialog);
      const int focused = focus ? GetDlgCtrlID(focus) : 0;
      // The null test matters: with no focus and no such item, both handles are null and would
      // compare equal.
      if (focus != nullptr && focus == GetDlgItem(dialog, step.item)) return true;
      Fail(&step, "expected the focus on " + item + ", it is " +
                      (focus ? "on item " + std::to_string(focused) : std::string("nowhere")));
      return false;
    }
    case DialogExpectation::Visible:
    case DialogExpectation::Hidden: {
      // IsWindowVisible also takes the parents into account, so it is false for the items of a
      // hidden dialog; the item's own WS_VISIBLE bit is not affected by that.
      const bool visible = IsWindowVisible(GetDlgItem(dialog, step.item)) != FALSE;
      const bool wanted = step.expectation == DialogExpectation::Visible;
      // A closed dialog is no longer visible; its items count as they were.
      const bool own = (GetWindowLongA(GetDlgItem(dialog, step.item), GWL_STYLE) & WS_VISIBLE) != 0;
      if ((IsWindowVisible(dialog) ? visible : own) == wanted) return true;
      Fail(&step, "expected " + item + " to be " + (wanted ? "visible" : "hidden") + ", it is " +
                      (wanted ? "hidden" : "visible"));
      return false;
    }
    case DialogExpectation::Alert: {
      const bool had = haveAlert_;
      const std::string alert = lastAlert_;
      // An alert is used up by the check, whether it matches or not: a second expectation of the
      // same alert fails unless another box was shown in between.
      haveAlert_ = false;
      if (had && alert == step.text) return true;
      Fail(&step, "expected the alert " + Quoted(step.text) + ", " +
                      (had ? "the last alert was " + Quoted(alert) : std::string("there was none")));
      return false;
    }
    case DialogExpectation::NoAlert:
      if (!haveAlert_) return true;
      Fail(&step, "expected no alert, there was " + Quoted(lastAlert_));
      haveAlert_ = false;
      return false;
    case DialogExpectation::Param:
      if (liveRecord_) return ExpectParam(step, liveRecord_);
      // Passing here only means the check was put off; the verdict comes from CheckAfterRun, which
      // reads the copy kept in afterRun_.
      if (closed_) {
        afterRun_.push_back(step);
        return true;
      }
      Fail(&step, "this host cannot look into the module's parameters while its dialog is open; "
                  "put expect param after the line that closes the dialog");
      return false;
  }
  return true;
}

// Shared by the live check and the one after the run; only the reader differs. An unreadable
// parameter is a failure, not a mismatch to be ignored.
bool DialogScriptRunner::ExpectParam(const DialogStep& step, const DialogParamReader& reader) {
  long long actual = 0;
  if (!reader(step.param, &actual)) {
    Fail(&step, "the module's " + ParamName(step.param) + " cannot be read");
    return false;
  }
  if (ParamMatches(step.param, actual, step.number)) return true;
  Fail(&step, "expected " + ParamName(step.param) + " " + ParamText(step.param, step.number) +
                  ", the module holds " + ParamText(step.param, actual));
  return false;
}

// Stops at the first failure and then empties the list, so a second call checks nothing twice. The
// result covers the whole script: an earlier failure makes it false even when no check was
// waiting.
bool DialogScriptRunner::CheckAfterRun(const DialogParamReader& recorded) {
  for (const DialogStep& step : afterRun_) {
    if (failed()) break;
    ExpectParam(step, recorded);
  }
  afterRun_.clear();
  return !failed();
}
