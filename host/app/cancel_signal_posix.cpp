/*
 * Turns SIGINT, SIGTERM and SIGHUP into a cancel request that ordinary code polls, and hands each
 * of them on to the registered child processes. The handler shares a counter, the first signal's
 * number, a path buffer and a table of child pids with that code, all of it static storage because
 * a handler may neither allocate nor lock.
 */
#include "host/app/cancel_signal.h"
#include "host/app/signalled_children_posix.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gCount = 0;
volatile std::sig_atomic_t gFirstSignal = 0;
// Fixed buffers, because the handler may only use async-signal-safe calls.
char gPendingPath[4096] = {0};
volatile std::sig_atomic_t gPendingSet = 0;
constexpr int kMaxChildren = 1024;
volatile pid_t gChildren[kMaxChildren] = {};

extern "C" void OnSignal(int signal) {
  // Later signals leave this alone: SIGTERM followed by SIGINT still exits with 143.
  if (gFirstSignal == 0) gFirstSignal = signal;
  gCount = gCount + 1;
  for (int i = 0; i < kMaxChildren; ++i)
    if (gChildren[i] > 0) kill(gChildren[i], signal);
  if (gCount >= 2) {
    if (gPendingSet) unlink(gPendingPath);
    _exit(128 + gFirstSignal);
  }
}

}  // namespace

void InstallCancelHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Each handled signal is masked while the handler runs, so two different ones cannot interleave
  // their counting.
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

bool CancelRequested() { return gCount > 0; }
int CancelSignal() { return gFirstSignal; }
int CancelExitCode() { return 128 + (gFirstSignal != 0 ? int(gFirstSignal) : SIGINT); }

const char kCancelExitCodes[] =
    "  128 + the signal's number when SIGINT (130), SIGTERM (143) or SIGHUP (129) ended it";

std::string CancelName() {
  switch (gFirstSignal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(int(gFirstSignal));
  }
}

void SetPendingTemporaryFile(const std::string& path) {
  gPendingSet = 0;
  if (path.empty() || path.size() >= sizeof gPendingPath) return;
  std::memcpy(gPendingPath, path.c_str(), path.size() + 1);
  gPendingSet = 1;
}

void AddSignalledChild(pid_t child) {
  for (int i = 0; i < kMaxChildren; ++i) {
    if (gChildren[i] == 0) {
      gChildren[i] = child;
      return;
    }
  }
}

// Zero marks the slot free for the next child and keeps later signals from going to this pid.
void RemoveSignalledChild(pid_t child) {
  for (int i = 0; i < kMaxChildren; ++i)
    if (gChildren[i] == child) gChildren[i] = 0;
}

SignalBlock::SignalBlock() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : kSignals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

// Restoring the saved mask, instead of unblocking, lets blocks nest.
SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
