/*
 * Keeps up to `jobs` runs going: each round reports the runs a stop holds back, fills the free
 * places, then waits for one child to end.
 */
#include "host/processes/parallel_runs.h"

#include "host/processes/child_scheduler.h"

#include "host/processes/processor_count.h"

int DefaultJobCount(int cap) {
  const int jobs = ProcessorsOfProcess();
  return jobs < cap ? jobs : cap;
}

int ScheduleChildren(size_t runs, int jobs, const std::function<bool()>& stop,
                     const std::function<void(size_t index, int exitCode)>& finished, ChildProcesses* children) {
  // With zero places the loop below would spin forever without starting a run.
  if (jobs < 1) jobs = 1;
  size_t next = 0;
  int failures = 0;
  while (next < runs || children->Running() > 0) {
    while (next < runs && stop()) {
      ++failures;
      finished(next++, -1);
    }
    while (next < runs && children->Running() < size_t(jobs)) {
      if (!children->Start(next)) {
        ++failures;
        finished(next, 127);
      }
      ++next;
    }
    // Nothing is running only when `next` has reached `runs`, so this ends the loop.
    if (children->Running() == 0) continue;
    const ChildProcesses::Ended ended = children->WaitForOne();
    if (ended.kind == ChildProcesses::Ended::kAgain) continue;
    if (ended.kind == ChildProcesses::Ended::kBroken) break;
    if (ended.exitCode != 0) ++failures;
    finished(ended.index, ended.exitCode);
  }
  return failures;
}
