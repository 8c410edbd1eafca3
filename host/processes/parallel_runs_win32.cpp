// Parallel bakes on Windows: one child process per picture, started with
// CreateProcessA from a command line quoted as the C runtime splits it.
// The children share the console and its process group, so Ctrl-C and
// Ctrl-Break reach them from the console (cancel_signal_win32.cpp), and
// they are held in a job object that ends them when the parent ends, as
// when it gives up on a second Ctrl-C.
#include "host/processes/parallel_runs.h"
#include "host/processes/child_scheduler.h"
#include "host/processes/command_line_win32.h"

#include <windows.h>

#include <csignal>
#include <vector>

namespace {

// The job object that holds the children: ended with the parent.
HANDLE ChildJob() {
  static const HANDLE job = [] {
    HANDLE created = CreateJobObjectA(nullptr, nullptr);
    if (created) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return created;
  }();
  return job;
}

void InheritStandardHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

HANDLE Spawn(const std::string& self, const std::vector<std::string>& arguments) {
  std::string line = WindowsCommandLine(self, arguments);
  std::vector<char> writable(line.begin(), line.end());
  writable.push_back(0);
  InheritStandardHandle(STD_INPUT_HANDLE);
  InheritStandardHandle(STD_OUTPUT_HANDLE);
  InheritStandardHandle(STD_ERROR_HANDLE);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  // Suspended until it is in the job, so nothing of it runs outside.
  if (!CreateProcessA(self.c_str(), writable.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process))
    return nullptr;
  if (const HANDLE job = ChildJob()) AssignProcessToJobObject(job, process.hProcess);  // best effort
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return process.hProcess;
}

// A child's exit status as the POSIX build reports it: its own code, and a
// crash (an exception status) as a run ended by SIGSEGV.
int ExitCodeOf(HANDLE process) {
  DWORD code = 1;
  if (!GetExitCodeProcess(process, &code)) return 1;
  if (code <= 255) return int(code);
  return 128 + SIGSEGV;
}

class Children : public ChildProcesses {
 public:
  Children(const std::string& self, const std::vector<std::vector<std::string>>& runs) : self_(self), runs_(runs) {}

  bool Start(size_t index) override {
    const HANDLE process = Spawn(self_, runs_[index]);
    if (!process) return false;
    running_.push_back(process);
    indices_.push_back(index);
    return true;
  }
  size_t Running() const override { return running_.size(); }
  Ended WaitForOne() override {
    Ended ended;
    // A short wait, so that a cancel stops further starts promptly.
    const DWORD woken = WaitForMultipleObjects(DWORD(running_.size()), running_.data(), FALSE, 100);
    if (woken == WAIT_TIMEOUT) return ended;
    if (woken >= WAIT_OBJECT_0 + running_.size()) {
      ended.kind = Ended::kBroken;
      return ended;
    }
    const size_t slot = woken - WAIT_OBJECT_0;
    ended = {Ended::kChild, indices_[slot], ExitCodeOf(running_[slot])};
    CloseHandle(running_[slot]);
    running_.erase(running_.begin() + long(slot));
    indices_.erase(indices_.begin() + long(slot));
    return ended;
  }

 private:
  const std::string& self_;
  const std::vector<std::vector<std::string>>& runs_;
  std::vector<HANDLE> running_;
  std::vector<size_t> indices_;
};

}  // namespace

std::string OwnExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

int RunInChildren(const std::string& self, const std::vector<std::vector<std::string>>& runs,
                  int jobs, const std::function<bool()>& stop,
                  const std::function<void(size_t index, int exitCode)>& finished) {
  // A wait takes at most MAXIMUM_WAIT_OBJECTS (64) processes.
  if (jobs > MAXIMUM_WAIT_OBJECTS) jobs = MAXIMUM_WAIT_OBJECTS;
  Children children(self, runs);
  return ScheduleChildren(runs.size(), jobs, stop, finished, &children);
}
