// The processors the process may run on, from its affinity mask.
#include <sched.h>

#include <thread>

#include "bake/engine_threads.h"

int32_t ProcessorsOfProcess() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return count;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : int32_t(cores);
}
