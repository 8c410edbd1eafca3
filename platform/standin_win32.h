// Declarations of the stand-in for the Win32 subset, for systems without
// Win32. Names, argument order and meaning follow the Win32 functions they
// stand for; only the behaviour the module and host rely on is provided.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
// C linkage keeps each exported name unmangled, so a function declared with it can't be
// overloaded. Default visibility keeps the name reachable from other binaries even where a library
// is built with hidden symbols.
#define STANDIN_API extern "C" __attribute__((visibility("default")))

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using SIZE_T = size_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using HANDLE = void*;
using HWND = struct StandinWindow*;
using HINSTANCE = struct StandinModule*;  // the module's load address, as on Windows
using HMODULE = HINSTANCE;
using HGLOBAL = void*;
using HRSRC = struct StandinResourceEntry*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Resource names and types are either text or small integers.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
// Test this before reading a name or type as text: a small integer is no address that can be read.
// RT_DIALOG is the pointer value 5, and 5 >> 16 is 0, so it counts as an integer; so does a null
// pointer.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_DIALOG MAKEINTRESOURCEA(5)

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// The result must be checked for null, which StandinFailNextAllocations can force. With
// GMEM_MOVEABLE the handle is not the address of the bytes; GlobalLock gives that, and a
// GlobalUnlock should balance it.
STANDIN_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
STANDIN_API LPVOID GlobalLock(HGLOBAL memory);
STANDIN_API BOOL GlobalUnlock(HGLOBAL memory);
STANDIN_API HGLOBAL GlobalFree(HGLOBAL memory);  // null on success
STANDIN_API SIZE_T GlobalSize(HGLOBAL memory);

// Modules and resources.
STANDIN_API HMODULE GetModuleHandleA(LPCSTR moduleName);  // by path or file name; null: the program
STANDIN_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
// The name comes before the type here, the reverse of the field order in StandinResource. Both are
// LPCSTR, so swapped arguments still compile.
STANDIN_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The second step of three: FindResourceA gives the HRSRC, this turns it into a handle, and
// LockResource turns that into the data's address. SizeofResource takes the HRSRC again, not this
// handle. The result is not a block for GlobalFree.
STANDIN_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
STANDIN_API LPVOID LockResource(HGLOBAL resourceData);
STANDIN_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#include "platform/standin_win32_files.h"
#include "platform/standin_win32_version.h"

// Message boxes.
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
// The icons are values of one field, not separate bits: 0x30 is also 0x10 | 0x20. Mask with 0xF0
// and compare; testing MB_ICONHAND with a plain AND would match a warning too.
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define IDOK 1
#define IDCANCEL 2

// With no driver set the answer is IDOK even for MB_OKCANCEL, so the caller continues as if the
// user had agreed.
STANDIN_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---------------------------------------------------------------------------
// Windows, dialogs and painting.

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using INT_PTR = intptr_t;
using HDC = struct StandinDeviceContext*;
using HGDIOBJ = void*;
using HBRUSH = struct StandinBrush*;

#define CALLBACK
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
  LONG x;
  LONG y;
};

// The right and bottom edges lie just outside the rectangle, so left 10 and right 15 make a width
// of 5.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF))
// Packs WM_COMMAND's item and notification code: item 1 with EN_CHANGE gives 0x03000001, from
// which LOWORD takes 1 and HIWORD takes 0x0300.
#define MAKEWPARAM(l, h) \
  (static_cast<WPARAM>(static_cast<DWORD>(static_cast<WORD>(l)) | (static_cast<DWORD>(static_cast<WORD>(h)) << 16)))
// Each half is cut to 16 bits, so a coordinate of -1 is stored as 0xFFFF and must be read back as
// a signed 16-bit value.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKEWPARAM(l, h))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

// Messages.
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_KEYDOWN 0x0100
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5

// Notification codes of WM_COMMAND.
#define BN_CLICKED 0
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Styles.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
// Two bits, one of which is WS_BORDER. A window has a caption when style & WS_CAPTION equals
// WS_CAPTION; a nonzero result may mean just a border.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80
#define BS_PUSHBUTTON 0x0
#define BS_DEFPUSHBUTTON 0x1
#define BS_CHECKBOX 0x2
#define BS_AUTOCHECKBOX 0x3
#define BS_RADIOBUTTON 0x4
#define BS_GROUPBOX 0x7
#define BS_AUTORADIOBUTTON 0x9
// Button types are numbers within these four bits. A style of 0x4009 masks to 9,
// BS_AUTORADIOBUTTON, although it also shares a bit with BS_DEFPUSHBUTTON.
#define BS_TYPEMASK 0xF
#define BS_NOTIFY 0x4000
#define SS_LEFT 0x0
#define SS_CENTER 0x1
#define SS_RIGHT 0x2
#define GWL_STYLE (-16)

#define SW_HIDE 0
#define SW_SHOW 5

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXSIZE 30

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_DELETE 0x2E

// Device-independent bitmaps, as SetDIBitsToDevice takes them.
#define BI_RGB 0
#define DIB_RGB_COLORS 0

// biSize holds the size of this header, 40 bytes. Pixel rows are padded to a multiple of 4 bytes:
// 5 pixels of 24 bits take 15 bytes, stored as 16.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows from the top down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

STANDIN_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                    DLGPROC dialogProc, LPARAM initParam);
STANDIN_API BOOL EndDialog(HWND dialog, INT_PTR result);
STANDIN_API HWND GetDlgItem(HWND dialog, int item);
STANDIN_API int GetDlgCtrlID(HWND window);
STANDIN_API BOOL SetDlgItemInt(HWND dialog, int item, UINT value, BOOL isSigned);
STANDIN_API BOOL SetDlgItemTextA(HWND dialog, int item, LPCSTR text);
STANDIN_API UINT GetDlgItemTextA(HWND dialog, int item, LPSTR buffer, int bufferMax);
STANDIN_API BOOL CheckRadioButton(HWND dialog, int firstItem, int lastItem, int checkItem);
STANDIN_API BOOL CheckDlgButton(HWND dialog, int item, UINT check);
STANDIN_API UINT IsDlgButtonChecked(HWND dialog, int item);
STANDIN_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
STANDIN_API LRESULT SendDlgItemMessageA(HWND dialog, int item, UINT message, WPARAM wParam,
                                        LPARAM lParam);
STANDIN_API HWND SetFocus(HWND window);
STANDIN_API HWND GetFocus();
STANDIN_API BOOL ShowWindow(HWND window, int command);
STANDIN_API BOOL IsWindowVisible(HWND window);
STANDIN_API BOOL IsWindow(HWND window);
STANDIN_API BOOL GetWindowRect(HWND window, LPRECT rect);
STANDIN_API BOOL GetClientRect(HWND window, LPRECT rect);
STANDIN_API BOOL ScreenToClient(HWND window, POINT* point);
STANDIN_API BOOL ClientToScreen(HWND window, POINT* point);
STANDIN_API HWND GetParent(HWND window);
STANDIN_API HWND GetDesktopWindow();
STANDIN_API int GetSystemMetrics(int index);
STANDIN_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags);
STANDIN_API LONG GetWindowLongA(HWND window, int index);
STANDIN_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
STANDIN_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
STANDIN_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
STANDIN_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
STANDIN_API HGDIOBJ GetStockObject(int object);
STANDIN_API int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height,
                                  int xSrc, int ySrc, UINT startScan, UINT scanLines,
                                  const void* bits, const BITMAPINFO* info, UINT colorUse);
STANDIN_API BOOL MessageBeep(UINT type);
