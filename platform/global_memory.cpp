// Global memory of the stand-in: GlobalAlloc and friends.
//
// A fixed block is its own handle. A moveable block is reached through a
// separate handle object and has to be locked to get its address; the lock
// count is kept as Win32 keeps it. Every live handle is held in one table,
// so an unknown or already freed handle is refused instead of touched.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/standin.h"

namespace {

struct GlobalBlock {
  void* data = nullptr;
  SIZE_T size = 0;
  UINT flags = 0;
  int lockCount = 0;
};

// The handle object of a moveable block; only its address matters.
struct MoveableHandle {
  char tag;
};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: blocks may still be freed while the process exits, by
// libraries whose own teardown runs after ours.
std::unordered_map<HGLOBAL, GlobalBlock>& Table() {
  static auto* table = new std::unordered_map<HGLOBAL, GlobalBlock>();
  return *table;
}

// Injected failures: allocations still to let through, then allocations
// to refuse.
struct FailurePlan {
  int skip = 0;
  int fail = 0;
};

std::mutex& PlanMutex() {
  static std::mutex mutex;
  return mutex;
}

FailurePlan gFailurePlan;

bool TakeInjectedFailure() {
  std::lock_guard<std::mutex> lock(PlanMutex());
  if (gFailurePlan.fail == 0) return false;
  if (gFailurePlan.skip > 0) {
    --gFailurePlan.skip;
    return false;
  }
  --gFailurePlan.fail;
  return true;
}

GlobalBlock* Find(HGLOBAL memory) {
  auto found = Table().find(memory);
  return found == Table().end() ? nullptr : &found->second;
}

}  // namespace

STANDIN_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (TakeInjectedFailure()) return nullptr;
  // One byte at least, so that a zero-sized block still has an address.
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                       : std::malloc(bytes ? bytes : 1);
  if (!data) return nullptr;
  HGLOBAL handle = data;
  if (flags & GMEM_MOVEABLE) {
    handle = new (std::nothrow) MoveableHandle{};
    if (!handle) {
      std::free(data);
      return nullptr;
    }
  }
  // As the system's GlobalAlloc: a failure is a null handle, never an
  // exception, and nothing is left behind.
  try {
    std::lock_guard<std::mutex> lock(TableMutex());
    Table()[handle] = GlobalBlock{data, bytes, flags, 0};
  } catch (...) {
    if (handle != data) delete static_cast<MoveableHandle*>(handle);
    std::free(data);
    return nullptr;
  }
  return handle;
}

STANDIN_API LPVOID GlobalLock(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(TableMutex());
  GlobalBlock* block = Find(memory);
  if (!block) return nullptr;
  if (block->flags & GMEM_MOVEABLE) ++block->lockCount;
  return block->data;
}

// Nonzero while the block stays locked; zero once it is unlocked, for a
// fixed block, and for an unknown handle.
STANDIN_API BOOL GlobalUnlock(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(TableMutex());
  GlobalBlock* block = Find(memory);
  if (!block || !(block->flags & GMEM_MOVEABLE) || block->lockCount == 0) return FALSE;
  --block->lockCount;
  return block->lockCount > 0 ? TRUE : FALSE;
}

// Null on success; the handle itself when it is not a live block.
STANDIN_API HGLOBAL GlobalFree(HGLOBAL memory) {
  GlobalBlock block;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    GlobalBlock* found = Find(memory);
    if (!found) return memory;
    block = *found;
    Table().erase(memory);
  }
  std::free(block.data);
  if (block.flags & GMEM_MOVEABLE) delete static_cast<MoveableHandle*>(memory);
  return nullptr;
}

STANDIN_API SIZE_T GlobalSize(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(TableMutex());
  GlobalBlock* block = Find(memory);
  return block ? block->size : 0;
}

STANDIN_API void StandinFailAllocationsAfter(int skip, int count) {
  std::lock_guard<std::mutex> lock(PlanMutex());
  gFailurePlan.skip = skip > 0 ? skip : 0;
  gFailurePlan.fail = count > 0 ? count : 0;
}

STANDIN_API void StandinFailNextAllocations(int count) { StandinFailAllocationsAfter(0, count); }

STANDIN_API size_t StandinLiveGlobalBlocks() {
  std::lock_guard<std::mutex> lock(TableMutex());
  return Table().size();
}
