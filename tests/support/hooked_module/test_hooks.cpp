// A test-only build of the Windows module, ORBISFOLD_HOOKED.8bf, which is
// never installed or shipped: the whole module as in ORBISFOLD.8bf, plus
// an operator new of its own and two exports under test-only names.
//
// The shipped DLL links its own C++ runtime, so a test program's
// replacement of operator new does not reach the module's allocations, as
// it does on Linux where the module shares the process's runtime. This
// build gives a test that reach: the module's operator new and its global
// memory blocks both ask the veto the test hands over.
#include <cstdlib>
#include <new>

#include "plugin/global_memory.h"

bool AllocationVetoed(std::size_t size) { return ModuleAllocationVetoed(size); }

#include "../vetoed_operator_new.inc"

// The veto for every later allocation of this module (null: none). A
// module that is unloaded and loaded again starts without one.
extern "C" void OrbisfoldTestSetAllocationVeto(ModuleAllocationVeto veto) {
  SetModuleAllocationVeto(veto);
}

// The module's global memory blocks still alive.
extern "C" long OrbisfoldTestLiveGlobalBlocks() { return ModuleLiveGlobalBlocks(); }
