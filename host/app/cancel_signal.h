// Signal handling for the command: the first SIGINT (Ctrl-C), SIGTERM
// (timeout, systemd, CI) or SIGHUP (a closed terminal) asks the running
// filter to cancel (the host's abortProc reports it) and is passed on to
// the child processes of a bake of several pictures; a second one gives up
// at once, after removing the temporary output file so nothing partial is
// left behind. A run ended by a signal exits with 128 + its number.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

// Installs the handlers. Safe to call more than once.
void InstallCancelHandler();
// True once one of the signals arrived.
bool CancelRequested();
// The first signal that arrived, 0 for none.
int CancelSignal();
// The exit code of a run ended by that signal: 128 + its number.
int CancelExitCode();
// The temporary file a second signal must delete; empty: none.
void SetPendingTemporaryFile(const std::string& path);

// Child processes the signals are passed on to. Block signals (the
// guard) while a child is started and registered, so none arrives between
// the two.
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
