// Services of the stand-in that have no Win32 counterpart: how a module
// registers its resources when it is loaded, and how a host drives what a
// user would do on a desktop.
#pragma once

#include "platform/standin_environment.h"
#include "platform/standin_win32.h"

// One resource of a module: type and name are text or MAKEINTRESOURCEA.
struct StandinResource {
  LPCSTR type;
  LPCSTR name;
  const void* data;
  DWORD size;
};

// One string of the module's string table.
struct StandinString {
  UINT id;
  LPCSTR text;  // ANSI text
};

struct StandinModuleResources {
  const StandinString* strings;
  size_t stringCount;
  const StandinResource* resources;
  size_t resourceCount;
};

// Called by a module when it is attached to the process; `path` is the file
// it was loaded from. The tables must outlive the registration.
STANDIN_API void StandinRegisterModule(HINSTANCE instance, LPCSTR path,
                                       const StandinModuleResources* resources);
STANDIN_API void StandinUnregisterModule(HINSTANCE instance);

// A host's stand-in for the user in front of a message box: receives every
// box and returns the button pressed. Without a driver the box is written
// to standard error and answered with IDOK.
using StandinMessageBoxDriver = int (*)(void* context, HWND owner, LPCSTR text, LPCSTR caption,
                                        UINT type);
STANDIN_API void StandinSetMessageBoxDriver(StandinMessageBoxDriver driver, void* context);

// Makes the next `count` calls of GlobalAlloc fail, as when memory runs
// out; 0 ends a pending injection. For tests of the failure paths.
STANDIN_API void StandinFailNextAllocations(int count);
// Lets `skip` calls of GlobalAlloc succeed, then makes `count` fail.
STANDIN_API void StandinFailAllocationsAfter(int skip, int count);
// Global memory blocks currently allocated (for leak tests).
STANDIN_API size_t StandinLiveGlobalBlocks();

// ---------------------------------------------------------------------------
// The user in front of a dialog.
//
// Without a driver no dialog can be created, as on a system without a
// display: DialogBoxParamA returns -1 at once. With one, the modal loop of
// DialogBoxParamA paints what is due and then calls `step` whenever the
// dialog waits for input; `step` performs one action with the Standin*
// input calls below (or reads the dialog's state) and returns nonzero to go
// on, 0 when it has nothing more to do. A dialog still open then is
// cancelled as by the Escape key. `closing`, when set, is called once the
// dialog has ended, after a last paint, while it can still be read and
// pictured.
struct StandinDialogDriver {
  // Called once the dialog is built, before its procedure sees
  // WM_INITDIALOG; may be null.
  void (*opening)(void* context, HWND dialog);
  int (*step)(void* context, HWND dialog);
  void (*closing)(void* context, HWND dialog, INT_PTR result);
  void* context;
};
STANDIN_API void StandinSetDialogDriver(const StandinDialogDriver* driver);  // null: none

// A mouse click on an item: the focus moves to it first, as the button
// goes down; the click counts only if the item still has the focus when it
// comes up (a notification in between may have moved the focus away).
STANDIN_API void StandinClickItem(HWND dialog, int item);
// A key press with the focus where it is: VK_TAB, VK_RETURN, VK_ESCAPE,
// VK_BACK, VK_DELETE.
STANDIN_API void StandinPressKey(HWND dialog, UINT virtualKey);
// A typed character, delivered to the focused edit field.
STANDIN_API void StandinTypeChar(HWND dialog, char character);
// Saves the dialog as it looks now (frame, caption, items, what the dialog
// painted) as a PNG file. False, with a reason in `error` (may be null),
// when the drawing library cannot be loaded or the file cannot be written.
STANDIN_API BOOL StandinSaveDialogPicture(HWND dialog, LPCSTR pngPath, char* error,
                                          int errorMax);
// The active (topmost open) dialog, or null.
STANDIN_API HWND StandinActiveDialog();
// Calls of MessageBeep so far, and the type of the last one.
STANDIN_API int StandinMessageBeepCount(UINT* lastType);
// A plain top-level window at a screen rectangle, to own a dialog in tests;
// StandinDestroyWindow removes it.
STANDIN_API HWND StandinCreateWindow(const RECT* screenRect);
STANDIN_API void StandinDestroyWindow(HWND window);
// A pixel of what the dialog painted in its client area, 0x00RRGGBB, or
// 0xFFFFFFFF outside it (for tests of painting).
STANDIN_API DWORD StandinDialogPixel(HWND dialog, int x, int y);
// The item a mouse click at (x, y) of the dialog's picture (as
// StandinSaveDialogPicture draws it, frame and caption included) would
// reach: a visible, enabled button or edit field; 0 for none.
STANDIN_API int StandinItemAtPicturePoint(HWND dialog, int x, int y);
