// A real Win32 dialog of the module's template, with a procedure of the
// test's own, played by a dialog session (Windows suites only).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/dialog/dialog_session.h"
#include "resources/dialog_template.h"

namespace ui_test {

constexpr UINT kRunBody = WM_APP + 1;

// Shows the module's dialog template with a procedure of its own and runs
// `body`, when given, once the dialog's loop runs, then cancels the
// dialog; a dialog session plays `runner` meanwhile, and answers message
// boxes with OK, their texts recorded in `runner`.
class RealDialog {
 public:
  RealDialog() : strings_(LoadLibraryA(ORBISFOLD_MODULE_PATH)) {}
  ~RealDialog() {
    if (strings_) FreeLibrary(strings_);
  }
  HINSTANCE strings() const { return strings_; }

  // Returns the dialog's result.
  INT_PTR Run(std::function<void(HWND)> body, int patienceMs = 20000) {
    body_ = std::move(body);
    current_ = this;
    const DialogTemplateBytes bytes = ParametersDialogResource();
    DialogSession session(&runner, patienceMs);
    const INT_PTR result = DialogBoxIndirectParamA(
        GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data), nullptr,
        Procedure, 0);
    current_ = nullptr;
    return result;
  }

  // The script the session plays; none by default (then it only answers
  // message boxes).
  DialogScriptRunner runner{DialogScript{"real dialog", {}}, PlatformDialogDriver(), nullptr};
  // What the dialog does with a WM_COMMAND; by default nothing.
  std::function<void(HWND, int item, int code)> onCommand;

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
      PostMessageA(dialog, kRunBody, 0, 0);
      return FALSE;
    }
    if (current_ == nullptr) return FALSE;
    if (message == kRunBody) {
      if (current_->body_) {
        current_->body_(dialog);
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    }
    if (message == WM_COMMAND && current_->onCommand) {
      current_->onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    }
    return FALSE;
  }

  static inline RealDialog* current_ = nullptr;
  HINSTANCE strings_;
  std::function<void(HWND)> body_;
};

}  // namespace ui_test
