// Stands in for the host library's Windows dialog session while it has
// none (cmake/windows_build.cmake leaves this file out once
// host/dialog/dialog_session_win32.cpp exists): no driver, so a dialog
// script is refused before the run (dialog_run.cpp).
#include "host/dialog/dialog_session.h"

DialogDriver* PlatformDialogDriver() { return nullptr; }

DialogSession::DialogSession(DialogScriptRunner* runner) : runner_(runner) {}
DialogSession::~DialogSession() = default;
