// A dialog script as the user of the dialogs and message boxes a module
// shows while the session lasts, on this platform.
#pragma once

#include "host/dialog/dialog_driver.h"
#include "host/dialog/dialog_script_runner.h"

// The driver that plays the user on this platform.
DialogDriver* PlatformDialogDriver();

// Where a session cannot play its script (no dialog answers in time),
// the runner is aborted with the reason and the dialog is cancelled; a
// session never waits for ever.
class DialogSession {
 public:
  // `patienceMs`: how long the session waits for the dialog to handle an
  // input, to open or to close (the stand-in plays synchronously and never
  // waits).
  explicit DialogSession(DialogScriptRunner* runner, int patienceMs = 20000);
  ~DialogSession();
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // On Windows: the thread that plays the user, and the hooks that tell it
  // what the module opens (dialog_session_win32.cpp); unused elsewhere.
  class Watcher;

 private:
  DialogScriptRunner* runner_;
  Watcher* watcher_ = nullptr;
};
