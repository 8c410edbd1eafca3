/*
 * Binds a child's three standard streams to files or the null device, starts it and blocks until
 * it ends, with one implementation for Windows and one for POSIX. Output files are created or
 * emptied at each run.
 */
#include "run_program.h"

#ifdef _WIN32

#include <windows.h>

#include "host/processes/command_line_win32.h"

namespace {

// A child can use these handles only if they are marked inheritable, which the TRUE in the
// attributes does.
HANDLE OpenInheritable(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.empty() ? "NUL" : path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProgram(const ProgramRun& run) {
  std::string line = WindowsCommandLine(run.program, run.arguments);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = OpenInheritable(run.standardInput, false);
  startup.hStdOutput = OpenInheritable(run.standardOutput, true);
  startup.hStdError = OpenInheritable(run.standardError, true);
  PROCESS_INFORMATION process = {};
  const bool started = CreateProcessA(run.program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  // The child holds its own inherited copies, so the parent's are closed whether or not the start
  // succeeded.
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!started) return -1;
  // The exit code is final only after this wait; before it, a running process reports
  // STILL_ACTIVE.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return int(code);
}

#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int RunProgram(const ProgramRun& run) {
  // The pointers refer to strings owned by run, which outlives the call; the closing null marks
  // the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  auto file = [](const std::string& path) { return path.empty() ? "/dev/null" : path.c_str(); };
  // These opens take place in the child, so the test's own streams stay as they are.
  posix_spawn_file_actions_addopen(&actions, 0, file(run.standardInput), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, file(run.standardOutput), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, file(run.standardError), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal gives 128 plus its number, so signal 11 returns 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif
