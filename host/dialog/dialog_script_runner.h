// Plays a dialog script against an open dialog, step by step, as the
// platform's modal loop asks for input.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/dialog/dialog_driver.h"
#include "host/dialog/dialog_script.h"
#include <vector>

// Reads one parameter of the module: false when it cannot be read. Codes
// are the terminology's four-character codes; flags 0 or 1.
using DialogParamReader = std::function<bool(DialogParam param, long long* value)>;

class DialogScriptRunner {
 public:
  // `liveRecord` reads the module's parameters while its dialog is open;
  // a host that cannot look into the module's record passes none, and
  // then `expect param` may only follow the line that closes the dialog:
  // such lines are checked after the run with CheckAfterRun.
  // `finalPicture`, when not empty, is where the dialog is saved as it
  // closes.
  DialogScriptRunner(DialogScript script, DialogDriver* driver, DialogParamReader liveRecord,
                     std::string finalPicture = "");

  // Runs the script's lines up to and including the next user action.
  // False when there is nothing more to do: the script has ended or a line
  // failed (the dialog is then cancelled).
  bool Step(HWND dialog);
  // The dialog is about to open: what the module asks the host for from
  // now on is for its preview.
  void OnOpening(HWND dialog);
  // A message box was shown; it is answered with OK.
  void OnAlert(const std::string& text);
  // The dialog has ended (the run goes on with its real work): the remaining `expect` and `snapshot` lines run,
  // and the final picture is saved.
  void OnClosing(HWND dialog);

  // The platform could not play the script (a dialog that does not answer,
  // say): the run counts as failed with this reason, unless a line failed
  // first.
  void Abort(const std::string& reason);

  // Checks the `expect param` lines left for after the run against the
  // parameters the run ended with (what the module recorded).
  bool CheckAfterRun(const DialogParamReader& recorded);

  bool failed() const { return !error_.empty(); }
  // "NAME:LINE: what went wrong", or empty.
  const std::string& error() const { return error_; }
  int alertsShown() const { return alertsShown_; }
  // The text of the last message box shown, or empty.
  const std::string& lastAlert() const { return lastAlert_; }
  bool dialogShown() const { return dialogShown_; }
  // A file the module could not write while its dialog was open (its
  // settings, say): the module tells nobody, so the host may tell the
  // user. Empty: none.
  void NoteUnwrittenFile(const std::string& what) { unwrittenFile_ = what; }
  const std::string& unwrittenFile() const { return unwrittenFile_; }

 private:
  // Runs one line; false with error_ set when it fails.
  bool Run(HWND dialog, const DialogStep& step);
  bool Expect(HWND dialog, const DialogStep& step);
  bool ExpectParam(const DialogStep& step, const DialogParamReader& reader);
  void Fail(const DialogStep* step, const std::string& reason);

  DialogScript script_;
  DialogDriver* driver_;
  DialogParamReader liveRecord_;
  bool closed_ = false;
  std::vector<DialogStep> afterRun_;
  std::string finalPicture_;
  size_t next_ = 0;
  std::string error_;
  std::string lastAlert_;
  bool haveAlert_ = false;
  int alertsShown_ = 0;
  bool dialogShown_ = false;
  std::string unwrittenFile_;
};
