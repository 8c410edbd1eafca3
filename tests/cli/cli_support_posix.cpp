// Running a program as a child with posix_spawn, through /bin/sh only to
// change into the scratch folder first.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_support.h"

// Runs a program to its end and returns its exit code with everything it wrote. Output goes to two
// files in the scratch folder, so the child never waits for a reader; they are read after waitpid
// and then removed.
extern char** environ;

CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder) {
  const std::string outPath = folder + "/.cli_stdout", errPath = folder + "/.cli_stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The command runs in the scratch folder, so relative names stay there.
  std::vector<std::string> all = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder, program};
  // The shell gets the folder as $0 and the program with its arguments as "$@", so spaces and
  // quotes in them are not parsed again. exec keeps the process id, so the status waited for is
  // the program's own.
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  CliResult result;
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code; it gets the shell's form instead, so SIGSEGV
    // (11) gives 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return result;
}
