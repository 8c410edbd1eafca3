/*
 * Runs the command-line program as a child process under chosen resource limits and collects what
 * it printed. StartCli forks, sends the child's output to two files in the scratch folder, applies
 * the limits and executes the program; FinishCli reaps the child, then reads and removes those
 * files. Both must be given the same folder, and two children running in one folder would write
 * over each other's output. Between the two calls, the helpers that read /proc or send signals
 * look at the child without reaping it.
 */
#include "fault_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::string OutPath(const std::string& folder) { return folder + "/.cli_stdout"; }
std::string ErrPath(const std::string& folder) { return folder + "/.cli_stderr"; }

// A negative value keeps the inherited limit, while 0 is a real limit. The hard limit is lowered
// with the soft one, so an unprivileged child cannot raise it again.
void Limit(int resource, long long value) {
  if (value < 0) return;
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = rlim_t(value);
  setrlimit(resource, &limit);
}

}  // namespace

pid_t StartCli(const std::vector<std::string>& arguments, const std::string& folder, const ChildLimits& limits) {
  std::vector<std::string> all = {ORBISFOLD_CLI_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // The pointers refer into the strings of `all`, so they are taken only once it has stopped
  // growing. All this is built before the fork, because the child must not allocate memory.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.insert(env.end(), limits.environment.begin(), limits.environment.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Linux does not hold root to RLIMIT_NPROC, so a process limit means something only under
  // another user.
  const bool dropRoot = limits.processes >= 0 && limits.dropRootForProcessLimit && geteuid() == 0;
  if (dropRoot) {
    chmod(folder.c_str(), 0777);
    // The output files must be the lower user's to write.
    for (const std::string& path : {OutPath(folder), ErrPath(folder)}) {
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd >= 0) {
        fchown(fd, 65534, 65534);
        close(fd);
      }
    }
  }
  const std::string out = OutPath(folder), err = ErrPath(folder);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls from here on.
  if (chdir(folder.c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || o < 0 || e < 0) _exit(126);
  dup2(in, 0);
  dup2(o, 1);
  dup2(e, 2);
  // A write beyond the size limit then fails with EFBIG, as on a full disk,
  // instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  // The size limit covers the redirected output files too. The ignored SIGXFSZ stays ignored
  // across execve.
  Limit(RLIMIT_FSIZE, limits.fileSizeBytes);
  Limit(RLIMIT_DATA, limits.dataBytes);
  if (dropRoot) {
    // The group goes first: after setuid the process would no longer have the right to change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
  }
  Limit(RLIMIT_NPROC, limits.processes);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

CliResult FinishCli(pid_t pid, const std::string& folder, long long* peakBytes) {
  CliResult result;
  int status = 0;
  struct rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (peakBytes) *peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137. The child's own 126 and
  // 127 mean that the set-up or execve failed.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFileBytes(OutPath(folder));
  result.err = ReadFileBytes(ErrPath(folder));
  unlink(OutPath(folder).c_str());
  unlink(ErrPath(folder).c_str());
  return result;
}

// Looks about once a millisecond, so 3 seconds are 3000 looks. A child still running after the
// last one is killed and `*hung` stays true; with 0 seconds that happens at once.
CliResult FinishCliWithin(pid_t pid, const std::string& folder, int seconds, bool* hung) {
  *hung = true;
  for (int wait = 0; wait < seconds * 1000; ++wait) {
    // Zeroed because waitid also returns 0 while the child still runs; only si_pid tells the two
    // apart.
    siginfo_t info = {};
    // Looks without reaping: FinishCli collects the status.
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      *hung = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (*hung) kill(pid, SIGKILL);
  return FinishCli(pid, folder);
}

CliResult RunCliLimited(const std::vector<std::string>& arguments, const std::string& folder,
                        const ChildLimits& limits, long long* peakBytes) {
  return FinishCli(StartCli(arguments, folder, limits), folder, peakBytes);
}

bool CatchesSignal(pid_t pid, int signal) {
  std::istringstream status(ReadFileBytes("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is bit 14, 0x4000.
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1u;
    }
  }
  return false;
}

// Gives the child at least 20 seconds to install its handler; a signal sent earlier would have its
// default effect.
bool WaitUntilCatching(pid_t pid, int signal) {
  for (int wait = 0; wait < 20000; ++wait) {
    if (CatchesSignal(pid, signal)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Signal 0 only checks that the process can be signalled. An ended child still counts as alive
// until it is reaped.
bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// Linux lists children under the thread that created them, so the lists of all threads are joined.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!tasks) return children;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::istringstream list(ReadFileBytes("/proc/" + std::to_string(pid) + "/task/" + task->d_name + "/children"));
    pid_t child = 0;
    while (list >> child) children.push_back(child);
  }
  closedir(tasks);
  return children;
}

bool MountSmallDisk(const std::string& folder, long long bytes) {
  if (geteuid() != 0) return false;
  const std::string options = "size=" + std::to_string(bytes);
  return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// MNT_DETACH takes the disk out of the folder tree even while a process still has files open on
// it.
void UnmountSmallDisk(const std::string& folder) { umount2(folder.c_str(), MNT_DETACH); }
