// The module's global memory blocks. Every block the module allocates with
// GlobalAlloc goes through these two calls, so that a test can make the
// allocations fail and can count the blocks that are still alive, on every
// platform and without reaching into the system's allocator.
#pragma once

#include <cstddef>

#include "platform/win32.h"

// GlobalAlloc, unless the test's veto refuses the allocation (a null
// handle, as when memory runs out). Counts the block while it lives.
HGLOBAL ModuleGlobalAlloc(UINT flags, SIZE_T bytes);
// GlobalFree: null on success, the handle itself when it was not freed.
HGLOBAL ModuleGlobalFree(HGLOBAL memory);

// For tests. A veto is asked before each allocation of the module that can
// be refused and returns true to refuse it; it may be called from any
// thread. Null (the start) refuses nothing.
using ModuleAllocationVeto = bool (*)(std::size_t bytes);
void SetModuleAllocationVeto(ModuleAllocationVeto veto);
// Asks the veto (false when none is set).
bool ModuleAllocationVetoed(std::size_t bytes);
// Global memory blocks the module has allocated and not yet freed.
long ModuleLiveGlobalBlocks();
