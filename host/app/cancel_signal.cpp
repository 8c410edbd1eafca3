/*
 * Counts SIGINTs for the running bake to poll: the first only raises the count, the second removes
 * the registered temporary output and exits with 130.
 */
#include "host/app/cancel_signal.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t gInterrupts = 0;
// A fixed buffer, because the handler may only use async-signal-safe calls.
char gPendingPath[4096] = {0};
volatile std::sig_atomic_t gPendingSet = 0;

extern "C" void OnInterrupt(int) {
  gInterrupts = gInterrupts + 1;
  if (gInterrupts >= 2) {
    if (gPendingSet) unlink(gPendingPath);
    _exit(130);
  }
}

}  // namespace

void InstallCancelHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool CancelRequested() { return gInterrupts > 0; }

// The flag drops before the path changes and rises after it, so an interrupt during the copy never
// unlinks a half-written name.
void SetPendingTemporaryFile(const std::string& path) {
  gPendingSet = 0;
  if (path.empty() || path.size() >= sizeof gPendingPath) return;
  std::memcpy(gPendingPath, path.c_str(), path.size() + 1);
  gPendingSet = 1;
}
