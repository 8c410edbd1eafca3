// The processors this process may run on, from its affinity mask: the one
// count that sizes the filter's engine threads and every pool of threads
// and child processes the host starts. Both sides compile it beside the
// Win32 header, as each asks its own system.
#pragma once

#include <cstdint>
#include <thread>

#ifdef _WIN32
#include "platform/win32.h"
#else
#include <sched.h>
#endif

// Processors in the process's affinity mask; the machine's cores when the
// mask cannot be read; at least 1. A 32-bit Windows process sees at most 32
// processors of its processor group.
inline int32_t ProcessorsOfProcess() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    int32_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    if (count > 0) return count;
  }
#else
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : int32_t(cores);
}
