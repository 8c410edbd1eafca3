// The stand-in's windows: a dialog built from a template and its items,
// shared by the dialog manager, its painting calls and its pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/standin.h"

// Window classes, by the predefined atoms of dialog templates.
enum class StandinClass : uint16_t {
  Plain = 0,  // a dialog, the desktop, a test's owner window
  Button = 0x0080,
  Edit = 0x0081,
  Static = 0x0082,
};

struct StandinWindow {
  StandinWindow* parent = nullptr;  // the dialog of an item; the owner of a dialog
  bool isDialog = false;
  StandinClass windowClass = StandinClass::Plain;
  int id = 0;
  DWORD style = 0;
  std::string text;
  // A dialog or top-level window: its window rectangle on the screen. An
  // item: its rectangle in the dialog's client coordinates.
  RECT rect = {};
  int check = BST_UNCHECKED;
  int selectionStart = 0;  // edit fields; start == end is the caret alone
  int selectionEnd = 0;

  // Dialogs only.
  DLGPROC procedure = nullptr;
  std::vector<std::unique_ptr<StandinWindow>> items;  // template order
  StandinWindow* focus = nullptr;
  StandinWindow* mouseDown = nullptr;  // the item under a pressed mouse button
  int defaultId = IDOK;
  bool ended = false;
  INT_PTR endResult = 0;
  bool hasInvalid = false;
  bool eraseInvalid = false;
  RECT invalid = {};  // client coordinates
  bool painting = false;
  int clientWidth = 0;
  int clientHeight = 0;
  // The client area as 0x00RRGGBB pixels, row after row: what the paint
  // calls of the dialog drew. Items are drawn over it when it is pictured.
  std::vector<uint32_t> framebuffer;
};

// Frame and caption of a dialog, in pixels.
constexpr int kStandinDialogFrame = 3;
constexpr int kStandinCaptionHeight = 18;
// Face colour of dialogs and buttons.
constexpr uint32_t kStandinDialogFace = 0xD4D0C8;

// The window behind a handle, or null when it is not a live window.
StandinWindow* StandinLookUp(HWND window);
// Screen position of a window's client-area origin.
POINT StandinClientOrigin(const StandinWindow* window);
// The dialog an item or a dialog belongs to, or null.
StandinWindow* StandinDialogOf(StandinWindow* window);

// Draws the dialog (frame, caption, items over its framebuffer) with the
// drawing library and writes it as a PNG file. False with a reason when the
// library cannot be loaded or the file cannot be written.
bool StandinRenderDialogPicture(const StandinWindow& dialog, const char* path, std::string* error);
