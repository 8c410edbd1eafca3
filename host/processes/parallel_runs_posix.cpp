/*
 * Starts each run with posix_spawn and collects it with waitpid, while ScheduleChildren decides
 * when. A child's pid is kept in a map back to its run index and registered for the signals to be
 * passed on; both entries go once it is collected.
 */
#include "host/processes/parallel_runs.h"

#include <signal.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <thread>

#include "host/processes/child_scheduler.h"
#include "host/processes/signalled_children_posix.h"

extern char** environ;

std::string OwnExecutablePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, size_t(length));
}

namespace {

pid_t Spawn(const std::string& self, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(self.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child starts with no signal blocked (ours are, while it is started
  // and registered for the signals to be passed on).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // Held until the function returns: a signal arriving between the spawn and the registration
  // stays pending, and its handler then finds the new child in the table.
  const SignalBlock block;
  const int failed = posix_spawn(&pid, self.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return -1;
  AddSignalledChild(pid);
  return pid;
}

// Turns a wait status into a shell-style code: exit(3) gives 3, a death by SIGTERM (15) gives 143.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

class Children : public ChildProcesses {
 public:
  Children(const std::string& self, const std::vector<std::vector<std::string>>& runs) : self_(self), runs_(runs) {}

  bool Start(size_t index) override {
    const pid_t pid = Spawn(self_, runs_[index]);
    if (pid < 0) return false;
    running_[pid] = index;
    return true;
  }
  size_t Running() const override { return running_.size(); }
  // The cancel handlers are installed without SA_RESTART, so a signal makes waitpid fail with
  // EINTR, and kAgain lets the schedule ask `stop` again before it starts more.
  Ended WaitForOne() override {
    Ended ended;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      // Ctrl-C interrupts the wait: the children cancel themselves.
      ended.kind = errno == EINTR ? Ended::kAgain : Ended::kBroken;
      return ended;
    }
    const auto found = running_.find(pid);
    // waitpid(-1) collects any child of the process; one not started here is passed over, as
    // `ended` is still kAgain.
    if (found == running_.end()) return ended;
    RemoveSignalledChild(pid);
    ended = {Ended::kChild, found->second, ExitCodeOf(status)};
    running_.erase(found);
    return ended;
  }

 private:
  // References, not copies: the caller's path and argument lists must outlive this object.
  const std::string& self_;
  const std::vector<std::vector<std::string>>& runs_;
  std::map<pid_t, size_t> running_;
};

}  // namespace

int RunInChildren(const std::string& self, const std::vector<std::vector<std::string>>& runs,
                  int jobs, const std::function<bool()>& stop,
                  const std::function<void(size_t index, int exitCode)>& finished) {
  Children children(self, runs);
  return ScheduleChildren(runs.size(), jobs, stop, finished, &children);
}
