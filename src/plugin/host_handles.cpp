// The host's handle suite, and handles of the module's own for hosts whose
// suite cannot be trusted.
//
// A module-made handle has the shape of a host handle: the handle points to
// a small holder block whose first member points to the data block. Both
// blocks are moveable global memory, locked from creation to disposal, so
// the data pointer in the holder stays valid for the handle's whole life.
#include "platform/win32.h"
#include "plugin/global_memory.h"
#include "plugin/plugin_globals.h"

namespace {

struct FallbackHolder {
  char* data;  // first member: what the handle points at
  HGLOBAL dataMemory;
  HGLOBAL holderMemory;
};

Handle NewFallbackHandle(int32_t size) {
  if (size < 0) return nullptr;
  HGLOBAL holderMemory = ModuleGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FallbackHolder));
  if (!holderMemory) return nullptr;
  auto* holder = static_cast<FallbackHolder*>(GlobalLock(holderMemory));
  if (!holder) {
    ModuleGlobalFree(holderMemory);
    return nullptr;
  }
  // At least one byte: a moveable block of size zero has no address.
  HGLOBAL dataMemory = ModuleGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size > 0 ? SIZE_T(size) : 1);
  char* data = dataMemory ? static_cast<char*>(GlobalLock(dataMemory)) : nullptr;
  if (!data) {
    if (dataMemory) ModuleGlobalFree(dataMemory);
    GlobalUnlock(holderMemory);
    ModuleGlobalFree(holderMemory);
    return nullptr;
  }
  holder->data = data;
  holder->dataMemory = dataMemory;
  holder->holderMemory = holderMemory;
  return &holder->data;
}

void DisposeFallbackHandle(Handle handle) {
  if (!handle) return;
  auto* holder = reinterpret_cast<FallbackHolder*>(handle);
  if (holder->dataMemory) {
    GlobalUnlock(holder->dataMemory);
    ModuleGlobalFree(holder->dataMemory);
  }
  HGLOBAL holderMemory = holder->holderMemory;
  GlobalUnlock(holderMemory);
  ModuleGlobalFree(holderMemory);
}

}  // namespace

bool HostHandleProcsUsable(const HandleProcs* procs) {
  return procs != nullptr && procs->handleProcsVersion == kCurrentHandleProcsVersion &&
         procs->numHandleProcs >= kMinimumHandleProcsCount && procs->newProc != nullptr &&
         procs->disposeProc != nullptr && procs->getSizeProc != nullptr &&
         procs->setSizeProc != nullptr;
}

Handle HostNewHandle(HandleProcs* procs, int32_t size) {
  if (HostHandleProcsUsable(procs)) return procs->newProc(size);
  return NewFallbackHandle(size);
}

void HostDisposeHandle(HandleProcs* procs, Handle handle) {
  if (HostHandleProcsUsable(procs)) {
    procs->disposeProc(handle);
  } else {
    DisposeFallbackHandle(handle);
  }
}

// A usable suite need not carry lock procedures; a host handle then still
// has its block behind the master pointer, which is what locking gives.
char* HostLockHandle(HandleProcs* procs, Handle handle, Boolean moveHigh) {
  if (HostHandleProcsUsable(procs) && procs->lockProc) return procs->lockProc(handle, moveHigh);
  return handle ? *handle : nullptr;
}

void HostUnlockHandle(HandleProcs* procs, Handle handle) {
  if (HostHandleProcsUsable(procs) && procs->unlockProc) procs->unlockProc(handle);
}
