// The module's global memory blocks, with the test's veto and the count of
// live blocks.
#include "plugin/global_memory.h"

#include <atomic>

namespace {

std::atomic<ModuleAllocationVeto> gVeto{nullptr};
std::atomic<long> gLiveBlocks{0};

}  // namespace

HGLOBAL ModuleGlobalAlloc(UINT flags, SIZE_T bytes) {
  // A vetoed request looks like a failed GlobalAlloc and leaves the count alone.
  if (ModuleAllocationVetoed(bytes)) return nullptr;
  HGLOBAL memory = GlobalAlloc(flags, bytes);
  if (memory) gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

HGLOBAL ModuleGlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  HGLOBAL kept = GlobalFree(memory);
  // GlobalFree returns null on success and the handle on failure, so a block that was not freed
  // stays counted.
  if (!kept) gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  return kept;
}

void SetModuleAllocationVeto(ModuleAllocationVeto veto) { gVeto.store(veto); }

bool ModuleAllocationVetoed(std::size_t bytes) {
  // One load serves both the test and the call, so a veto cleared in between cannot become a call
  // through null.
  const ModuleAllocationVeto veto = gVeto.load(std::memory_order_acquire);
  return veto != nullptr && veto(bytes);
}

long ModuleLiveGlobalBlocks() { return gLiveBlocks.load(std::memory_order_relaxed); }
