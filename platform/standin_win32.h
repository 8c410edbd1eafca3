// Declarations of the stand-in for the Win32 subset, for systems without
// Win32. Names, argument order and meaning follow the Win32 functions they
// stand for; only the behaviour the module and host rely on is provided.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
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
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_DIALOG MAKEINTRESOURCEA(5)

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

STANDIN_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
STANDIN_API LPVOID GlobalLock(HGLOBAL memory);
STANDIN_API BOOL GlobalUnlock(HGLOBAL memory);
STANDIN_API HGLOBAL GlobalFree(HGLOBAL memory);  // null on success
STANDIN_API SIZE_T GlobalSize(HGLOBAL memory);

// Modules and resources.
STANDIN_API HMODULE GetModuleHandleA(LPCSTR moduleName);  // by path or file name; null: the program
STANDIN_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
STANDIN_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
STANDIN_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
STANDIN_API LPVOID LockResource(HGLOBAL resourceData);
STANDIN_API DWORD SizeofResource(HMODULE module, HRSRC resource);

#include "platform/standin_win32_files.h"
#include "platform/standin_win32_version.h"

// Message boxes.
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define IDOK 1
#define IDCANCEL 2

STANDIN_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
