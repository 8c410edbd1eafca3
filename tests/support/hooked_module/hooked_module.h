// The test-only exports of ORBISFOLD_HOOKED.8bf (Windows suites only), found
// in the loaded module: the veto for its allocations and the count of its
// live global memory blocks.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace hooked {

using Veto = bool (*)(std::size_t bytes);

struct Exports {
  void (*setVeto)(Veto veto) = nullptr;
  long (*liveGlobalBlocks)() = nullptr;
};

// The exports of the loaded ORBISFOLD_HOOKED.8bf; null members while it is
// not loaded. A module loaded again starts without a veto.
inline Exports Find() {
  Exports exports;
  HMODULE module = GetModuleHandleA("ORBISFOLD_HOOKED.8bf");
  if (!module) return exports;
  exports.setVeto = reinterpret_cast<void (*)(Veto)>(
      reinterpret_cast<void*>(GetProcAddress(module, "OrbisfoldTestSetAllocationVeto")));
  exports.liveGlobalBlocks = reinterpret_cast<long (*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "OrbisfoldTestLiveGlobalBlocks")));
  return exports;
}

}  // namespace hooked
