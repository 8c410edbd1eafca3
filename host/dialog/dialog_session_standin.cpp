// Dialog sessions on the platform stand-in: the script runner is the
// stand-in's dialog driver and answers its message boxes.
#include "host/dialog/dialog_session.h"

#include "platform/standin.h"

namespace {

// Holds no state, so the one static instance below can serve session after session.
class StandinDriver : public DialogDriver {
 public:
  void Click(HWND dialog, int item) override { StandinClickItem(dialog, item); }
  void PressKey(HWND dialog, DialogKey key) override { StandinPressKey(dialog, VirtualKeyOf(key)); }
  void TypeChar(HWND dialog, char character) override { StandinTypeChar(dialog, character); }
  bool SavePicture(HWND dialog, const std::string& path, std::string* error) override {
    // Zeroed so that *error gets a valid, if empty, string when the call fails without writing a
    // reason.
    char reason[512] = {};
    if (StandinSaveDialogPicture(dialog, path.c_str(), reason, sizeof reason)) return true;
    *error = reason;
    return false;
  }
};

void Opening(void* context, HWND dialog) {
  static_cast<DialogScriptRunner*>(context)->OnOpening(dialog);
}

int Step(void* context, HWND dialog) {
  return static_cast<DialogScriptRunner*>(context)->Step(dialog) ? 1 : 0;
}

void Closing(void* context, HWND dialog, INT_PTR) {
  static_cast<DialogScriptRunner*>(context)->OnClosing(dialog);
}

// Answers OK at once, so no message box waits for a user. A null text reaches the runner as an
// empty string.
int Alert(void* context, HWND, LPCSTR text, LPCSTR, UINT) {
  static_cast<DialogScriptRunner*>(context)->OnAlert(text ? text : "");
  return IDOK;
}

}  // namespace

HWND DialogFocus(HWND) { return GetFocus(); }

DWORD DialogPixel(HWND dialog, int x, int y) { return StandinDialogPixel(dialog, x, y); }

DialogDriver* PlatformDialogDriver() {
  static StandinDriver driver;
  return &driver;
}

// The runner travels as the context pointer of both registrations, so it must outlive the session.
// The patience is ignored because nothing here waits.
DialogSession::DialogSession(DialogScriptRunner* runner, int) : runner_(runner) {
  const StandinDialogDriver driver{Opening, Step, Closing, runner_};
  StandinSetDialogDriver(&driver);
  StandinSetMessageBoxDriver(Alert, runner_);
}

// Clears both registrations instead of restoring earlier ones, so sessions must follow one
// another, not nest.
DialogSession::~DialogSession() {
  StandinSetDialogDriver(nullptr);
  StandinSetMessageBoxDriver(nullptr, nullptr);
}
