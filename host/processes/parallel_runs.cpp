#include "host/processes/parallel_runs.h"

#include "host/processes/processor_count.h"

int DefaultJobCount(int cap) {
  const int jobs = ProcessorsOfProcess();
  return jobs < cap ? jobs : cap;
}
