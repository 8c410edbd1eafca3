// The console's control events as the command's cancel signals. Windows
// runs the handler on a thread of its own, so unlike a POSIX signal
// handler it may call anything; the state it shares with the bake is
// atomic.
//
// Children of a bake of several pictures share the console and its
// process group, so a Ctrl-C or Ctrl-Break reaches each of them from the
// console itself, just as a terminal's Ctrl-C reaches a POSIX process
// group; nothing is passed on by hand (that would count as a second event
// in each child). The children are also in a job object of the parent's
// that ends them when the parent ends (parallel_runs_win32.cpp).
#include "host/processes/cancel_signal.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace {

std::atomic<int> gCount{0};
std::atomic<int> gFirstSignal{0};
std::mutex gPendingMutex;
std::string gPendingPath;

// The signal number each event stands for, as the exit code tells it.
int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;  // the console closing, logging off, shutting down
  }
}

// Removes the temporary output file. The bake may be writing it at this
// moment (the file is then shared without delete access): the removal is
// tried again for a moment, while the bake's own write finishes.
void RemovePendingFile() {
  std::lock_guard<std::mutex> lock(gPendingMutex);
  if (gPendingPath.empty()) return;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (DeleteFileA(gPendingPath.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) break;
    Sleep(50);
  }
  gPendingPath.clear();
}

BOOL WINAPI OnControlEvent(DWORD event) {
  int none = 0;
  gFirstSignal.compare_exchange_strong(none, SignalOf(event));
  const int count = ++gCount;
  // Closing the console, logging off and shutting down end the process as
  // soon as the handler returns: they give up at once, like a second event.
  const bool ending = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
  if (count >= 2 || ending) {
    RemovePendingFile();
    ExitProcess(UINT(128 + gFirstSignal.load()));
  }
  return TRUE;
}

// std::terminate and abort end the process through SIGABRT: the temporary
// output goes first (unless the abort came while it was being set).
extern "C" void OnAbort(int) {
  std::unique_lock<std::mutex> lock(gPendingMutex, std::try_to_lock);
  if (lock.owns_lock() && !gPendingPath.empty()) DeleteFileA(gPendingPath.c_str());
}

}  // namespace

void InstallCancelHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    std::signal(SIGABRT, OnAbort);
    // A program started with Ctrl-C ignored (a new process group) takes it again.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
  });
}

bool CancelRequested() { return gCount.load() > 0; }
int CancelSignal() { return gFirstSignal.load(); }
int CancelExitCode() {
  const int signal = gFirstSignal.load();
  return 128 + (signal != 0 ? signal : SIGINT);
}

const char kCancelExitCodes[] =
    "  130 after Ctrl-C, 149 after Ctrl-Break, 143 when the console closed (128 + the signal's number)";

std::string CancelName() {
  switch (gFirstSignal.load()) {
    case SIGINT: return "Ctrl-C";
    case SIGBREAK: return "Ctrl-Break";
    default: return "the console closing";
  }
}

void SetPendingTemporaryFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(gPendingMutex);
  gPendingPath = path;
}
