// A dialog script as the user of the dialogs and message boxes a module
// shows while the session lasts, on this platform.
#pragma once

#include "host/dialog/dialog_driver.h"
#include "host/dialog/dialog_script_runner.h"

// The driver that plays the user on this platform.
DialogDriver* PlatformDialogDriver();

class DialogSession {
 public:
  explicit DialogSession(DialogScriptRunner* runner);
  ~DialogSession();
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

 private:
  DialogScriptRunner* runner_;
};
