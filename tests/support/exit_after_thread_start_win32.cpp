// Linked into every Windows test program (through gtest_main).
//
// Under wine, a process that ends while another of its threads is still
// starting up can die of a segfault inside wine itself: ending the process
// signals every other thread, and a thread that is still being set up
// faults in wine's own signal handler. A plain Win32 program that starts a
// thread and returns from main at once shows it (about 1 run in 200 on a
// busy machine); Windows itself has no such fault.
//
// Test programs start such a thread late: GoogleTest's thread-local values
// start a watcher thread on Windows when the first test runs, and a test of
// a few milliseconds ends the process while that thread may still be
// starting. So, at exit, this waits until every other thread of the
// process has finished starting, which is when it has been through the
// program's thread notifications (counted by a TLS callback below). The
// wait is bounded, for a thread that never gets a notification.
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>

namespace {

// Threads that have started (their attach notification ran) and not yet
// begun to end, beside the process's first thread.
std::atomic<long> startedThreads{0};
std::atomic<DWORD> firstThread{0};

void NTAPI CountThreads(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_ATTACH) firstThread.store(GetCurrentThreadId());
  if (reason == DLL_THREAD_ATTACH) startedThreads.fetch_add(1);
  if (reason == DLL_THREAD_DETACH) startedThreads.fetch_sub(1);
}

// Threads of this process other than the calling one and the first one;
// -1 when the system cannot list them.
long OtherThreads(DWORD self) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD process = GetCurrentProcessId();
  const DWORD first = firstThread.load();
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  long count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self &&
        entry.th32ThreadID != first)
      ++count;
  }
  CloseHandle(snapshot);
  return count;
}

constexpr int kMaxWaitMilliseconds = 2000;

void WaitForStartingThreads() {
  const DWORD self = GetCurrentThreadId();
  // The calling thread's own attach is counted unless it is the first one.
  const long selfCounted = self != firstThread.load() ? 1 : 0;
  for (int waited = 0; waited < kMaxWaitMilliseconds; ++waited) {
    const long others = OtherThreads(self);
    if (others < 0 || others <= startedThreads.load() - selfCounted) return;
    Sleep(1);
  }
}

[[maybe_unused]] const int registered = std::atexit(WaitForStartingThreads);

// MinGW's start-up code calls every callback placed between .CRT$XLA and
// .CRT$XLZ for each thread's start and end.
__attribute__((section(".CRT$XLF"), used)) PIMAGE_TLS_CALLBACK countThreadsCallback = CountThreads;

}  // namespace
