/*
 * Narrows the calling thread to the lowest-numbered processors among those it may already use, so
 * the new mask never adds one from outside the current mask.
 */
#include "host/processes/processor_count.h"

#include <sched.h>

#include <cerrno>
#include <cstring>

bool RestrictProcessors(int count, std::string* error) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) {
    *error = std::string("cannot read the processors this process may use: ") + std::strerror(errno);
    return false;
  }
  cpu_set_t narrowed;
  CPU_ZERO(&narrowed);
  int kept = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) {
      CPU_SET(cpu, &narrowed);
      ++kept;
    }
  }
  // A count of zero or below leaves this mask empty, which the system refuses with EINVAL.
  if (sched_setaffinity(0, sizeof narrowed, &narrowed) != 0) {
    *error = std::string("cannot restrict the process to ") + std::to_string(count) +
             " processors: " + std::strerror(errno);
    return false;
  }
  return true;
}
