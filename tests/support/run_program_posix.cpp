/*
 * Starts the child with its standard streams redirected, waits for it, and turns its wait status
 * into one exit code. Captured output passes through two fixed file names, so captures sharing a
 * folder must not overlap.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/run_program.h"

extern char** environ;

namespace {

// A file that cannot be opened reads as empty. The inner scope closes the stream before the file
// is removed.
std::string ReadAndRemove(const std::string& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  unlink(path.c_str());
  return bytes;
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  std::string outPath = run.standardOutput, errPath = run.standardError;
  if (run.capture) {
    const std::string folder = run.folder.empty() ? "." : run.folder;
    outPath = folder + "/.cli_stdout";
    errPath = folder + "/.cli_stderr";
  }
  // Returns a pointer into the given string, which must outlive the use.
  auto file = [](const std::string& path) { return path.empty() ? "/dev/null" : path.c_str(); };
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file(run.standardInput), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, file(outPath), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, file(errPath), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A program that runs in a folder of its own is started through /bin/sh,
  // which changes into the folder first, so relative names stay there.
  std::vector<std::string> all;
  // The folder becomes $0 and the program with its arguments "$@", so spaces survive. exec
  // replaces the shell, so the status waited for is the program's own.
  if (!run.folder.empty()) all = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", run.folder};
  all.push_back(run.program);
  all.insert(all.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `all`, which must not change from here on.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramResult result;
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    result.failure = std::string("cannot start ") + argv[0] + ": " + std::strerror(failed);
  } else {
    int status = 0;
    // A child ended by signal 11 gives 128 + 11 = 139.
    if (waitpid(pid, &status, 0) == pid)
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Also runs after a failed start, which may leave the files behind.
  if (run.capture) {
    result.out = ReadAndRemove(outPath);
    result.err = ReadAndRemove(errPath);
  }
  return result;
}
