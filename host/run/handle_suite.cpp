// The host's handle suite: zero-filled blocks behind a master pointer, with
// a table of live handles so that foreign or stale handles are refused and
// leaks can be counted. Safe to use from several threads.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "host/loading/module_loader.h"

namespace {

struct HostHandleBlock {
  char* data;  // first member: the master pointer the handle points at
  int32_t size;
  int lockCount;
};

std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<Handle>& LiveHandles() {
  static std::unordered_set<Handle> live;
  return live;
}

std::atomic<int> gFailingNewHandles{0};

bool TakeInjectedFailure() {
  int pending = gFailingNewHandles.load();
  while (pending > 0) {
    if (gFailingNewHandles.compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

HostHandleBlock* BlockOf(Handle handle) { return reinterpret_cast<HostHandleBlock*>(handle); }

// Whether `handle` is one of ours and still alive; the caller holds LiveMutex.
bool IsLive(Handle handle) { return handle && LiveHandles().count(handle) != 0; }

Handle PI_CALL NewHandle(int32_t size) {
  if (size < 0 || TakeInjectedFailure()) return nullptr;
  auto* block = new (std::nothrow) HostHandleBlock{nullptr, size, 0};
  if (!block) return nullptr;
  block->data = static_cast<char*>(std::calloc(size > 0 ? size_t(size) : 1, 1));
  if (!block->data) {
    delete block;
    return nullptr;
  }
  Handle handle = &block->data;
  // The registry may fail to grow: no exception crosses into the module,
  // and nothing is left behind.
  try {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveHandles().insert(handle);
  } catch (...) {
    std::free(block->data);
    delete block;
    return nullptr;
  }
  return handle;
}

void PI_CALL DisposeHandle(Handle handle) {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    if (!IsLive(handle)) return;
    LiveHandles().erase(handle);
  }
  std::free(BlockOf(handle)->data);
  delete BlockOf(handle);
}

int32_t PI_CALL GetHandleSize(Handle handle) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return IsLive(handle) ? BlockOf(handle)->size : 0;
}

// Grows or shrinks the block; new bytes are zero. The master pointer may
// change, as it may in any host.
OSErr PI_CALL SetHandleSize(Handle handle, int32_t newSize) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  if (!IsLive(handle) || newSize < 0) return filterBadParameters;
  HostHandleBlock* block = BlockOf(handle);
  if (block->lockCount > 0) return memFullErr;  // a locked block cannot move
  auto* data = static_cast<char*>(std::realloc(block->data, newSize > 0 ? size_t(newSize) : 1));
  if (!data) return memFullErr;
  if (newSize > block->size) std::memset(data + block->size, 0, size_t(newSize - block->size));
  block->data = data;
  block->size = newSize;
  return noErr;
}

char* PI_CALL LockHandle(Handle handle, Boolean) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  if (!IsLive(handle)) return nullptr;
  ++BlockOf(handle)->lockCount;
  return BlockOf(handle)->data;
}

void PI_CALL UnlockHandle(Handle handle) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  if (IsLive(handle) && BlockOf(handle)->lockCount > 0) --BlockOf(handle)->lockCount;
}

// Nothing is cached on the host's side, so there is nothing to recover.
void PI_CALL RecoverSpace(int32_t) {}

HandleProcs MakeSuite(int16_t version, int16_t count) {
  // Every handle of this host comes from the suite, so a "regular" handle
  // is disposed of as any other.
  return HandleProcs{version,       count,      NewHandle,    DisposeHandle, GetHandleSize,
                     SetHandleSize, LockHandle, UnlockHandle, RecoverSpace,  DisposeHandle};
}

}  // namespace

HandleProcs* HostHandleSuite(HandleSuiteOffer offer) {
  // The module may write to the suite it is given; each kind is one static
  // record that nobody else changes.
  static HandleProcs standard = MakeSuite(kCurrentHandleProcsVersion, kCurrentHandleProcsCount);
  static HandleProcs version2 = MakeSuite(2, kCurrentHandleProcsCount);
  static HandleProcs shortSuite = MakeSuite(kCurrentHandleProcsVersion, 6);
  switch (offer) {
    case HandleSuiteOffer::Standard:
      return &standard;
    case HandleSuiteOffer::Version2:
      return &version2;
    case HandleSuiteOffer::Short:
      return &shortSuite;
    case HandleSuiteOffer::None:
      break;
  }
  return nullptr;
}

int LiveHostHandles() {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return int(LiveHandles().size());
}

bool HostOwnsHandle(Handle handle) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return IsLive(handle);
}

void HostDisposeOwnedHandle(Handle handle) { DisposeHandle(handle); }

void HostFailNextHandleAllocations(int count) { gFailingNewHandles.store(count > 0 ? count : 0); }
