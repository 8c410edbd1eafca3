// Version information in the stand-in for the Win32 subset: the version
// resource of a PE file (or the block the host declared for the running
// program), and queries of its values. Included by standin_win32.h.
#pragma once

using PUINT = UINT*;

// The root value of a version block (VerQueryValueA with "\").
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VOS_UNKNOWN 0x00000000u
#define VOS_NT 0x00040000u
#define VOS__WINDOWS16 0x00000001u
#define VOS__WINDOWS32 0x00000004u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_APP 0x00000001u

// Size of the buffer GetFileVersionInfoA needs for the file's version
// information, 0 when it has none (or is no PE file). `handle` is set to 0.
STANDIN_API DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
// Copies the version information into `data` (at most `size` bytes);
// VerQueryValueA then reads from that copy.
STANDIN_API BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// "\": the VS_FIXEDFILEINFO; "\VarFileInfo\Translation": the pairs of
// 16-bit language and code page; "\StringFileInfo\<key>\<name>": the
// string as ANSI text, `length` its characters including the zero. The
// value points into `block`. FALSE when the value is not there.
STANDIN_API BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, PUINT length);
