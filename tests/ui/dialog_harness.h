// A dialog of the module's template on the platform stand-in, with a
// procedure and a driver of the test's own: the test's code runs inside the
// modal loop with the dialog open.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/standin.h"
#include "resources/dialog_template.h"
#include "resources/string_table.h"

namespace ui_test {

struct Notification {
  int item;
  int code;
};

class DialogHarness {
 public:
  DialogHarness() {
    const DialogTemplateBytes dialog = ParametersDialogResource();
    resources_[0] = StandinResource{RT_DIALOG, kParametersDialog.name, dialog.data,
                                    static_cast<DWORD>(dialog.size)};
    for (size_t i = 0; i < kStringTableCount; ++i) {
      strings_.push_back(StandinString{kStringTable[i].id, kStringTable[i].text});
    }
    tables_ = StandinModuleResources{strings_.data(), strings_.size(), resources_, 1};
    StandinRegisterModule(instance(), "/test/dialog_harness.8bf", &tables_);
  }
  ~DialogHarness() { StandinUnregisterModule(instance()); }

  HINSTANCE instance() { return reinterpret_cast<HINSTANCE>(&anchor_); }

  // Runs the dialog: `init` inside WM_INITDIALOG, then `body` as the
  // driver's one step; the dialog is then cancelled. Returns the dialog's
  // result. Every WM_COMMAND is logged in `notifications`.
  INT_PTR Run(std::function<void(HWND)> body, std::function<void(HWND)> init = nullptr,
              HWND owner = nullptr) {
    current_ = this;
    body_ = std::move(body);
    init_ = std::move(init);
    notifications.clear();
    paints = 0;
    StandinDialogDriver driver{nullptr, Step, nullptr, this};
    StandinSetDialogDriver(&driver);
    const INT_PTR result = DialogBoxParamA(instance(), kParametersDialog.name, owner, Procedure, 0);
    StandinSetDialogDriver(nullptr);
    current_ = nullptr;
    return result;
  }

  std::vector<Notification> notifications;
  int paints = 0;
  std::function<void(HWND, int item, int code)> onCommand;

 private:
  static int Step(void* context, HWND dialog) {
    auto* self = static_cast<DialogHarness*>(context);
    if (self->body_) {
      auto body = std::move(self->body_);
      self->body_ = nullptr;
      body(dialog);
      return 1;
    }
    return 0;
  }
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    DialogHarness* self = current_;
    switch (message) {
      case WM_INITDIALOG:
        if (self->init_) self->init_(dialog);
        return FALSE;
      case WM_COMMAND:
        self->notifications.push_back({LOWORD(wParam), HIWORD(wParam)});
        if (self->onCommand) self->onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
          EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
      case WM_PAINT:
        ++self->paints;
        return FALSE;
      default:
        return FALSE;
    }
  }

  static inline DialogHarness* current_ = nullptr;
  char anchor_ = 0;
  std::vector<StandinString> strings_;
  StandinResource resources_[1] = {};
  StandinModuleResources tables_ = {};
  std::function<void(HWND)> body_;
  std::function<void(HWND)> init_;
};

}  // namespace ui_test
