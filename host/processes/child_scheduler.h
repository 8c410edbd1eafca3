// The order in which parallel runs start and end, shared by the POSIX and
// the Windows children (parallel_runs_posix.cpp, parallel_runs_win32.cpp):
// each platform only starts a child and waits for one to end.
#pragma once

#include <cstddef>
#include <functional>

// A platform's children, as the schedule drives them.
class ChildProcesses {
 public:
  // How a wait for a child ended.
  struct Ended {
    enum Kind { kChild, kAgain, kBroken } kind = kAgain;
    size_t index = 0;  // with kChild: the run's index, and its exit code
    int exitCode = 0;
  };

  virtual ~ChildProcesses() = default;
  // Starts run `index`; false when it could not be started.
  virtual bool Start(size_t index) = 0;
  // How many started children have not been seen to end.
  virtual size_t Running() const = 0;
  // Waits for a child to end: kChild with it, kAgain to look again (a
  // signal, a time-out), kBroken when waiting no longer works.
  virtual Ended WaitForOne() = 0;
};

// Runs `runs` runs through `children`, as RunInChildren says
// (parallel_runs.h).
int ScheduleChildren(size_t runs, int jobs, const std::function<bool()>& stop,
                     const std::function<void(size_t index, int exitCode)>& finished, ChildProcesses* children);
