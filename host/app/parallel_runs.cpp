/*
 * Takes the smaller of the usable processor count and the caller's cap.
 */
#include "host/app/parallel_runs.h"

#include "host/app/processor_count.h"

int DefaultJobCount(int cap) {
  const int jobs = UsableProcessors();
  return jobs < cap ? jobs : cap;
}
