// SIGINT, SIGTERM and SIGHUP end a bake the same way: the run cancels, the
// temporary output is removed, the child processes of a bake of several
// pictures get the signal too and are waited for, and the command exits
// with 128 + the signal's number. On Windows the same holds for Ctrl-C in
// the command's console. A later run removes a temporary file that a
// killed process left behind.
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"
#include "fault_runner.h"
#include "support/case_names.h"
#include "support/smoke.h"

namespace {

struct SignalCase {
  const char* why;
  int signal;  // on Windows: the exit code that the command's cancel gives
  int pictures;
};

#if defined(_WIN32)
// wine delivers no Ctrl-Break (GenerateConsoleCtrlEvent fails for it), and
// Windows has no SIGTERM or SIGHUP for a console program: Ctrl-C is what
// there is to send. A cancelled run ends as one ended by SIGINT.
const SignalCase kSignals[] = {
    {"ctrl c one picture", 2, 1},
    {"ctrl c three pictures", 2, 3},
};
#else
const SignalCase kSignals[] = {
    {"interrupt one picture", SIGINT, 1},   {"terminate one picture", SIGTERM, 1},
    {"hangup one picture", SIGHUP, 1},      {"interrupt three pictures", SIGINT, 3},
    {"terminate three pictures", SIGTERM, 3}, {"hangup three pictures", SIGHUP, 3},
};
#endif

// Waits until `pid` has taken over the cancel (before that, the signal or
// event would simply end it). On Windows, where no process can look at
// another's console handlers, loading the module marks the point: the
// command installs its handler before that.
bool WaitUntilCancelable(pid_t pid, int signal) {
#if defined(_WIN32)
  (void)signal;
  return WaitUntilLoaded(pid, std::filesystem::path(ORBISFOLD_MODULE_PATH).filename().string());
#else
  return WaitUntilCatching(pid, signal);
#endif
}

class SignalTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, EndsWith128PlusTheSignalAndLeavesNoTemporaryFileOrChild) {
  const SignalCase& c = GetParam();
  std::vector<std::string> arguments = {"bake"};
  for (int i = 0; i < c.pictures; ++i) {
    const std::string name = "in" + std::to_string(i) + ".png";
    WritePicture(Path(name), PatternPicture(1600, 1600, 3));
    arguments.push_back(name);
  }
  MakeFolder(Path("out"));
  arguments.insert(arguments.end(), {"-o", "out", "--type", "sphere", "--resample", "bicubic", "-j", "3"});
  const pid_t pid = StartCli(arguments, folder(), ChildLimits{});
  ASSERT_GT(pid, 0);
  std::vector<pid_t> children;
  if (c.pictures == 1) {
    ASSERT_TRUE(WaitUntilCancelable(pid, c.signal));
  } else {
#if !defined(_WIN32)
    ASSERT_TRUE(WaitUntilCatching(pid, c.signal));
#endif
    // Every child has taken over the signal, so it cancels rather than dies.
    for (int wait = 0; wait < 20000 && children.size() < size_t(c.pictures); ++wait) {
      children = ChildrenOf(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(children.empty());
    for (pid_t child : children) WaitUntilCancelable(child, c.signal);
  }
#if defined(_WIN32)
  // A command that ended before the event is seen finished below.
  if (!SendConsoleEvent(pid, ConsoleEvent::CtrlC)) {
    ASSERT_FALSE(Alive(pid));
  }
#else
  kill(pid, c.signal);
#endif
  const CliResult result = FinishCli(pid, folder());
  if (result.exitCode == 0) GTEST_SKIP() << "the bake finished before the signal";
  EXPECT_EQ(result.exitCode, 128 + c.signal) << result.err;
  EXPECT_NE(result.err.find("userCanceledErr (-128)"), std::string::npos) << result.err;
  for (pid_t child : children) {
    for (int wait = 0; wait < 2000 && Alive(child); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(Alive(child)) << "child " << child << " outlived the command";
  }
  for (const std::string& name : FolderEntries(Path("out")))
    EXPECT_EQ(name.find(".orbisfold-"), std::string::npos) << "temporary file left: " << name;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::ValuesIn(kSignals), NameFromWhy());
ORBISFOLD_SMOKE("Signals/SignalTest.*");

ORBISFOLD_SMOKE("StaleTemporaryTest.*");
class StaleTemporaryTest : public CliTest {};

TEST_F(StaleTemporaryTest, ALaterRunRemovesOnlyOldFilesOfProcessesThatAreGone) {
  // A process number that is surely gone: a child that has been collected.
  const pid_t gone = StartCli({"--version"}, folder(), ChildLimits{});
  ASSERT_GT(gone, 0);
  FinishCli(gone, folder());
#if defined(_WIN32)
  const long long self = GetCurrentProcessId();
#else
  const long long self = getpid();
#endif
  const std::string stale = ".orbisfold-" + std::to_string(gone) + "-abcdef.png";
  const std::string fresh = ".orbisfold-" + std::to_string(gone) + "-ghijkl.png";
  const std::string live = ".orbisfold-" + std::to_string(self) + "-mnopqr.png";
  for (const std::string& name : {stale, fresh, live}) WriteFileBytes(Path(name), "left behind");
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  std::filesystem::last_write_time(Path(stale), old);
  std::filesystem::last_write_time(Path(live), old);
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
  const CliResult result = Run({"bake", "in.png", "-o", "out.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(FileExists(Path(stale)));
  EXPECT_TRUE(FileExists(Path(fresh))) << "a recent file may belong to a process elsewhere";
  EXPECT_TRUE(FileExists(Path(live))) << "its owner still runs";
}

#if !defined(_WIN32)
// A fault that ends the command while its result is being written (an
// abort, a bad access inside the picture library) takes the temporary file
// with it: only SIGKILL leaves one for a later run.
TEST_F(StaleTemporaryTest, AFaultWhileTheResultIsWrittenLeavesNoTemporaryFile) {
  std::vector<int> faults = {SIGABRT};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  faults.push_back(SIGSEGV);
#endif
  WritePicture(Path("in.png"), PatternPicture(1600, 1600, 3));
  for (const int fault : faults) {
    SCOPED_TRACE(fault);
    const pid_t pid = StartCli({"bake", "in.png", "-o", "out.tif", "--compression", "9"}, folder(), ChildLimits{});
    ASSERT_GT(pid, 0);
    bool writing = false;
    for (int wait = 0; wait < 20000 && !writing && Alive(pid); ++wait) {
      for (const std::string& name : FolderEntries(folder()))
        writing = writing || name.rfind(".orbisfold-", 0) == 0;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (writing) kill(pid, fault);
    const CliResult result = FinishCli(pid, folder());
    if (!writing || result.exitCode == 0) GTEST_SKIP() << "the bake finished before the fault";
    EXPECT_EQ(result.exitCode, 128 + fault) << result.err;
    for (const std::string& name : FolderEntries(folder()))
      EXPECT_EQ(name.rfind(".orbisfold-", 0), std::string::npos) << "temporary file left: " << name;
    EXPECT_FALSE(FileExists(Path("out.tif")));
  }
}
#endif

}  // namespace
