// The `bake` command's part in running the module's dialog: the script
// that plays the user, and the pictures of the dialog and its preview.
#pragma once

#include <memory>
#include <string>

#include "host/dialog/dialog_session.h"
#include "host/run/filter_run.h"

struct DialogRunOptions {
  bool dialog = false;         // the dialog is asked for
  std::string script;          // --dialog-script; empty: none
  std::string previewOut;      // --preview-out
  std::string snapshot;        // --dialog-snapshot
  bool force = false;          // replace existing picture files
  bool noticeShown = false;    // the "no dialog here" notice was already given
  std::string input;           // the picture baked and the result: the pictures
  std::string output;          // of the dialog may be neither
};

class DialogRun {
 public:
  // Reads and checks the script (before any module is loaded). A bad
  // line is refused with its line number: false with the message.
  bool Prepare(const DialogRunOptions& options, std::string* error);
  // Makes the script the user of the module's dialog while the returned
  // session lives (null without a script).
  std::unique_ptr<DialogSession> Begin();
  // After the run: a failed script line, or a preview that cannot be
  // saved, gives false with the message.
  bool Finish(const RunResult& result, std::string* error);

 private:
  DialogRunOptions options_;
  std::unique_ptr<DialogDriver> snapshots_;  // saves the dialog's pictures safely
  std::unique_ptr<DialogScriptRunner> runner_;
};
