#include "host/processes/cancel_signal.h"
#include "host/processes/signalled_children_posix.h"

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
  if (gFirstSignal == 0) gFirstSignal = signal;
  gCount = gCount + 1;
  for (int i = 0; i < kMaxChildren; ++i)
    if (gChildren[i] > 0) kill(gChildren[i], signal);
  if (gCount >= 2) {
    if (gPendingSet) unlink(gPendingPath);
    _exit(128 + gFirstSignal);
  }
}

// A fault ends the process (an abort from std::terminate, a bad memory
// access inside a library): the temporary output goes first, so that only
// SIGKILL, which nothing can catch, leaves one behind for a later run to
// remove. Sanitizer builds leave the faults to the sanitizer's report.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kFatalSignals[] = {SIGABRT};
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kFatalSignals[] = {SIGABRT};
#else
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#endif
#else
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#endif

extern "C" void OnFatalSignal(int signal) {
  if (gPendingSet) unlink(gPendingPath);
  // The handler was reset to the default as it ran: raised again, the
  // signal ends the process as it would have.
  raise(signal);
}

}  // namespace

void InstallCancelHandler() {
  struct sigaction fatal;
  std::memset(&fatal, 0, sizeof fatal);
  fatal.sa_handler = OnFatalSignal;
  fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&fatal.sa_mask);
  for (int signal : kFatalSignals) sigaction(signal, &fatal, nullptr);

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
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

SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
