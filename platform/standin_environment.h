// What a host declares about the system its modules run in, where a
// Windows machine would hold it: the user's profile folder and the version
// information of the running program. Also write faults for tests of the
// file paths. Included by standin.h.
#pragma once

#include "platform/standin_win32.h"

// The folder that "%UserProfile%" expands to. Null or empty: the variable
// USERPROFILE, else HOME.
STANDIN_API void StandinSetUserProfileFolder(LPCSTR folder);

// Declares the version block of the running program (the binary layout of
// a version resource, as a PE file holds it), so that GetFileVersionInfoA on
// the program's own path answers with it. The block is copied. Null or a
// size of 0: the program has no version information again.
STANDIN_API void StandinDeclareProgramVersionBlock(const void* block, DWORD size);

// Lets `bytes` more bytes of WriteFile through, then makes every write fail
// after writing what remained of the allowance (as a full disk would). A
// negative value ends the injection.
STANDIN_API void StandinFailFileWritesAfter(long long bytes);

// The last file a module could not write (its creation, a write, its flush
// or its move into place failed), for a host to tell the user what the
// module itself tells nobody: copies its path (at most size - 1 characters
// and a zero) and returns the error, then forgets it. 0 when no write
// failed since the last call.
STANDIN_API DWORD StandinTakeFailedWrite(LPSTR path, DWORD size);
