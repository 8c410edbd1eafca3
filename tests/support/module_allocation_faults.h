// Failing the module's global memory allocations from a test, through the
// module's own veto: the same on every platform.
#pragma once

#include <mutex>

#include "plugin/global_memory.h"

namespace module_faults {

struct Plan {
  std::mutex mutex;
  int skip = 0;
  int fail = 0;
};

inline Plan& ThePlan() {
  static Plan plan;
  return plan;
}

inline bool Veto(std::size_t) {
  Plan& plan = ThePlan();
  std::lock_guard<std::mutex> lock(plan.mutex);
  if (plan.fail == 0) return false;
  if (plan.skip > 0) {
    --plan.skip;
    return false;
  }
  --plan.fail;
  return true;
}

}  // namespace module_faults

// Lets `skip` of the module's global memory allocations succeed, then makes
// `count` fail; a count of 0 ends a pending plan.
inline void FailModuleAllocationsAfter(int skip, int count) {
  module_faults::Plan& plan = module_faults::ThePlan();
  {
    std::lock_guard<std::mutex> lock(plan.mutex);
    plan.skip = skip > 0 ? skip : 0;
    plan.fail = count > 0 ? count : 0;
  }
  SetModuleAllocationVeto(count > 0 ? module_faults::Veto : nullptr);
}

inline void FailNextModuleAllocations(int count) { FailModuleAllocationsAfter(0, count); }
