// Child processes the cancel signals are passed on to (cancel_signal_posix.cpp),
// for the parallel runs of several pictures (parallel_runs_posix.cpp).
#pragma once

#include <signal.h>
#include <sys/types.h>

// Block signals (the guard) while a child is started and registered, so
// none arrives between the two.
void AddSignalledChild(pid_t child);
void RemoveSignalledChild(pid_t child);
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};
