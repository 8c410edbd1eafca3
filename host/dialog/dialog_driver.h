// What a user does to an open dialog, for a dialog script to drive it.
// One implementation plays the user on the platform stand-in; a Windows
// build drives real dialogs with its own. What the user sees (texts, check
// states, focus, visibility) is read through the ordinary window calls.
#pragma once

#include <string>

#include "host/dialog/dialog_script.h"
#include "platform/win32.h"

// The virtual-key code of a key a script presses.
inline UINT VirtualKeyOf(DialogKey key) {
  switch (key) {
    case DialogKey::Tab: return VK_TAB;
    case DialogKey::Enter: return VK_RETURN;
    case DialogKey::Escape: return VK_ESCAPE;
    case DialogKey::Backspace: return VK_BACK;
    case DialogKey::Delete: return VK_DELETE;
  }
  return VK_TAB;
}

class DialogDriver {
 public:
  virtual ~DialogDriver() = default;
  // A mouse click on an item: the focus moves to it, then it is clicked
  // unless the focus was moved away meanwhile.
  virtual void Click(HWND dialog, int item) = 0;
  // A key press with the focus where it is.
  virtual void PressKey(HWND dialog, DialogKey key) = 0;
  // A character typed into the focused item.
  virtual void TypeChar(HWND dialog, char character) = 0;
  // Saves the dialog as it looks as a PNG picture.
  virtual bool SavePicture(HWND dialog, const std::string& path, std::string* error) = 0;
};

// The window with the keyboard focus in the thread that runs `dialog`
// (on Windows a driver plays the user from another thread, where
// GetFocus would answer for that thread), or null.
HWND DialogFocus(HWND dialog);
// The colour of a pixel of the dialog's client area as it is drawn now,
// as 0xRRGGBB.
DWORD DialogPixel(HWND dialog, int x, int y);
