// Running the command under the faults of a real machine: a file size
// limit (what a full disk looks like to the writer), a process limit, a
// signal while it works, a lower user. On Windows: a console control event
// (Ctrl-C, Ctrl-Break) while it works; the limits are Linux's.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "cli_support.h"

struct ChildLimits {
  // Linux only (setrlimit and setuid); a Windows run that sets them fails.
  long long fileSizeBytes = -1;  // RLIMIT_FSIZE (writes beyond fail with EFBIG); -1: none
  long long dataBytes = -1;      // RLIMIT_DATA (the heap); -1: none
  long long processes = -1;      // RLIMIT_NPROC (no further thread or process); -1: none
  // With a process limit, root is not held by it: the child then runs as
  // this user (nobody) instead.
  bool dropRootForProcessLimit = true;
  std::vector<std::string> environment;  // extra "NAME=value" entries
};

// Starts the command in `folder` (stdin /dev/null, stdout and stderr to
// files in the folder) and returns its process number.
pid_t StartCli(const std::vector<std::string>& arguments, const std::string& folder, const ChildLimits& limits);
// Waits for a started command and collects its exit code and output
// (128 + n when a signal ended it).
// `peakBytes`, when given, receives the child's peak resident memory.
CliResult FinishCli(pid_t pid, const std::string& folder, long long* peakBytes = nullptr);
// Like FinishCli, but kills the command (and reports `*hung`) when it has
// not ended within `seconds`.
CliResult FinishCliWithin(pid_t pid, const std::string& folder, int seconds, bool* hung);
// Both at once.
CliResult RunCliLimited(const std::vector<std::string>& arguments, const std::string& folder,
                        const ChildLimits& limits, long long* peakBytes = nullptr);

#if !defined(_WIN32)
// Whether the process has a handler installed for `signal`.
bool CatchesSignal(pid_t pid, int signal);
// Waits (at most about 20 s) until the process catches `signal`.
bool WaitUntilCatching(pid_t pid, int signal);
#endif
// The process numbers of `pid`'s children.
std::vector<pid_t> ChildrenOf(pid_t pid);
// Whether process `pid` still runs.
bool Alive(pid_t pid);

#if defined(_WIN32)
// The events a console sends its programs: Ctrl-C and Ctrl-Break. A
// command started by StartCli has a console of its own (shared with the
// processes it starts), as in a terminal window; the event goes to every
// program of that console.
enum class ConsoleEvent { CtrlC, CtrlBreak };
bool SendConsoleEvent(pid_t pid, ConsoleEvent event);
// Waits (at most about 20 s) until the process has loaded the program file
// named `name` (a DLL or module, without folder; any case).
bool WaitUntilLoaded(pid_t pid, const std::string& name);
#else

// A tmpfs of `bytes` mounted on `folder` (root only); false when it cannot
// be had. UnmountSmallDisk undoes it.
bool MountSmallDisk(const std::string& folder, long long bytes);
void UnmountSmallDisk(const std::string& folder);
#endif
