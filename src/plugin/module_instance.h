// The module's instance handle: the address it was loaded at, as Windows
// hands it to the library when it is attached to the process. Resources
// of the module are loaded through it. Process-wide, shared by all uses of
// the module in one host.
#pragma once

#include "platform/win32.h"

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);
