// Dialog sessions on the platform stand-in: the script runner is the
// stand-in's dialog driver and answers its message boxes.
#include "host/dialog/dialog_session.h"

#include <string>

#include "platform/standin.h"

namespace {

// Holds no state, so the one static instance below can serve one session after another.
class StandinDriver : public DialogDriver {
 public:
  void Click(HWND dialog, int item) override { StandinClickItem(dialog, item); }
  void PressKey(HWND dialog, DialogKey key) override { StandinPressKey(dialog, VirtualKeyOf(key)); }
  void TypeChar(HWND dialog, char character) override { StandinTypeChar(dialog, character); }
  bool SavePicture(HWND dialog, const std::string& path, std::string* error) override {
    char reason[512] = {};
    // The error text is written only on failure, and the caller has to pass a place for it.
    if (StandinSaveDialogPicture(dialog, path.c_str(), reason, sizeof reason)) return true;
    *error = reason;
    return false;
  }
};

void Opening(void* context, HWND dialog) {
  static_cast<DialogScriptRunner*>(context)->OnOpening(dialog);
}

// Hands the runner's answer on as 1 while the script may have more to do, and 0 once it has ended
// or failed.
int Step(void* context, HWND dialog) {
  return static_cast<DialogScriptRunner*>(context)->Step(dialog) ? 1 : 0;
}

// The module writes its settings as the dialog closes with OK.
void NoteFailedWrite(DialogScriptRunner* runner) {
  char path[1024] = {};
  const DWORD error = StandinTakeFailedWrite(path, sizeof path);
  // Zero means no write failed, and whatever was noted earlier stays.
  if (error == 0) return;
  const std::string reason = error == ERROR_ACCESS_DENIED      ? "access denied"
                             : error == ERROR_PATH_NOT_FOUND   ? "its folder is missing"
                             : error == ERROR_WRITE_FAULT      ? "a write failed"
                                                               : "error " + std::to_string(error);
  runner->NoteUnwrittenFile("'" + std::string(path) + "' (" + reason + ")");
}

// The dialog's result is ignored: OK and Cancel take the same path.
void Closing(void* context, HWND dialog, INT_PTR) {
  auto* runner = static_cast<DialogScriptRunner*>(context);
  NoteFailedWrite(runner);
  runner->OnClosing(dialog);
}

int Alert(void* context, HWND, LPCSTR text, LPCSTR, UINT) {
  // A null text becomes an empty one, since a std::string cannot be built from null.
  static_cast<DialogScriptRunner*>(context)->OnAlert(text ? text : "");
  return IDOK;
}

}  // namespace

// The dialog is not needed here: GetFocus answers for the calling thread.
HWND DialogFocus(HWND) { return GetFocus(); }

DWORD DialogPixel(HWND dialog, int x, int y) { return StandinDialogPixel(dialog, x, y); }

DialogDriver* PlatformDialogDriver() {
  static StandinDriver driver;
  return &driver;
}

DialogSession::DialogSession(DialogScriptRunner* runner, int) : runner_(runner) {
  StandinTakeFailedWrite(nullptr, 0);  // only what fails from now on
  // Each callback casts its context back to DialogScriptRunner, so runner_ must be passed here and
  // must outlive the session.
  const StandinDialogDriver driver{Opening, Step, Closing, runner_};
  StandinSetDialogDriver(&driver);
  StandinSetMessageBoxDriver(Alert, runner_);
}

// Both callbacks go, as their context may not live on. No earlier driver is put back, so sessions
// must not overlap.
DialogSession::~DialogSession() {
  StandinSetDialogDriver(nullptr);
  StandinSetMessageBoxDriver(nullptr, nullptr);
}
