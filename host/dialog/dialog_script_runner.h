// Plays a dialog script against an open dialog, step by step, as the
// platform's modal loop asks for input.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/dialog/dialog_driver.h"
#include "host/dialog/dialog_script.h"
#include "plugin/bake_parameters.h"

class DialogScriptRunner {
 public:
  // `record` gives the parameters record of the running filter (or null)
  // for `expect param`. `finalPicture`, when not empty, is where the
  // dialog is saved as it closes.
  DialogScriptRunner(DialogScript script, DialogDriver* driver,
                     std::function<const BakeParameters*()> record, std::string finalPicture = "");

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

  bool failed() const { return !error_.empty(); }
  // "NAME:LINE: what went wrong", or empty.
  const std::string& error() const { return error_; }
  int alertsShown() const { return alertsShown_; }
  bool dialogShown() const { return dialogShown_; }

 private:
  // Runs one line; false with error_ set when it fails.
  bool Run(HWND dialog, const DialogStep& step);
  bool Expect(HWND dialog, const DialogStep& step);
  void Fail(const DialogStep* step, const std::string& reason);

  DialogScript script_;
  DialogDriver* driver_;
  std::function<const BakeParameters*()> record_;
  std::string finalPicture_;
  size_t next_ = 0;
  std::string error_;
  std::string lastAlert_;
  bool haveAlert_ = false;
  int alertsShown_ = 0;
  bool dialogShown_ = false;
};
