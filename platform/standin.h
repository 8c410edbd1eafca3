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
