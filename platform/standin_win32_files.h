// Files, folders and the environment in the stand-in for the Win32 subset:
// environment expansion of "%Name%" texts, folder creation, whole-file
// reads and writes, replacing a file by another, and the path of a loaded
// module. Paths may use "\" or "/"; every "\" becomes "/" where a path
// reaches the file system. Included by standin_win32.h.
#pragma once

#define MAX_PATH 260

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_WRITE_FAULT 29
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_ALREADY_EXISTS 183
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;
using LPDWORD = DWORD*;
using LPCVOID = const void*;

// The error of the calling thread's last failed call.
STANDIN_API DWORD GetLastError();
STANDIN_API void SetLastError(DWORD error);

// Replaces every "%Name%" whose variable is set by its value; others stay
// as they are. Names compare without regard to case. "%UserProfile%" is the
// host's user profile folder (StandinSetUserProfileFolder), else the
// variable USERPROFILE, else HOME. Returns the characters the whole result
// needs including its terminating zero; the result is written only when
// that fits in `size`. 0 on failure.
STANDIN_API DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);

// Creates one folder (its parent must exist). FALSE with ERROR_ALREADY_EXISTS
// when it exists; security attributes are ignored.
STANDIN_API BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);

// Opens a file for GENERIC_READ or GENERIC_WRITE with CREATE_NEW,
// CREATE_ALWAYS or OPEN_EXISTING. INVALID_HANDLE_VALUE on failure.
STANDIN_API HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode,
                               LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                               HANDLE templateFile);
// Synchronous reads and writes only (overlapped must be null). A read of a
// regular file delivers what there is, up to `count` bytes.
STANDIN_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done,
                          LPOVERLAPPED overlapped);
STANDIN_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done,
                           LPOVERLAPPED overlapped);
STANDIN_API BOOL FlushFileBuffers(HANDLE file);
STANDIN_API BOOL CloseHandle(HANDLE object);
// With MOVEFILE_REPLACE_EXISTING an existing target is replaced in one
// step: a reader sees the old file or the new one, never a mix.
STANDIN_API BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
STANDIN_API BOOL DeleteFileA(LPCSTR path);

// The file a module was loaded from; null: the running program. Copies at
// most size - 1 characters and a zero, and returns the number copied
// (size when the path was cut, with ERROR_INSUFFICIENT_BUFFER); 0 on failure.
STANDIN_API DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
