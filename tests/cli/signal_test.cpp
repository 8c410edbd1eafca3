// SIGINT, SIGTERM and SIGHUP end a bake the same way: the run cancels, the
// temporary output is removed, the child processes of a bake of several
// pictures get the signal too and are waited for, and the command exits
// with 128 + the signal's number. A later run removes a temporary file
// that a killed process left behind.
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_support.h"
#include "cli/fault_runner.h"
#include "case_names.h"

namespace {

struct SignalCase {
  const char* why;
  int signal;
  int pictures;
};

const SignalCase kSignals[] = {
    {"interrupt one picture", SIGINT, 1},   {"terminate one picture", SIGTERM, 1},
    {"hangup one picture", SIGHUP, 1},      {"interrupt three pictures", SIGINT, 3},
    {"terminate three pictures", SIGTERM, 3}, {"hangup three pictures", SIGHUP, 3},
};

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

class SignalTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, EndsWith128PlusTheSignalAndLeavesNoTemporaryFileOrChild) {
  const SignalCase& c = GetParam();
  std::vector<std::string> arguments = {"bake"};
  for (int i = 0; i < c.pictures; ++i) {
    const std::string name = "in" + std::to_string(i) + ".png";
    WritePicture(Path(name), PatternPicture(1600, 1600, 3));
    arguments.push_back(name);
  }
  mkdir(Path("out").c_str(), 0755);
  arguments.insert(arguments.end(), {"-o", "out", "--type", "sphere", "--resample", "bicubic", "-j", "3"});
  const pid_t pid = StartCli(arguments, folder(), ChildLimits{});
  ASSERT_TRUE(WaitUntilCatching(pid, c.signal));
  std::vector<pid_t> children;
  if (c.pictures > 1) {
    // Every child has taken over the signal, so it cancels rather than dies.
    for (int wait = 0; wait < 20000 && children.size() < size_t(c.pictures); ++wait) {
      children = ChildrenOf(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(children.empty());
    for (pid_t child : children) WaitUntilCatching(child, c.signal);
  }
  kill(pid, c.signal);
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

class StaleTemporaryTest : public CliTest {};

TEST_F(StaleTemporaryTest, ALaterRunRemovesOnlyOldFilesOfProcessesThatAreGone) {
  // A process number that is surely gone: a child that has been reaped.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = ".orbisfold-" + std::to_string(gone) + "-abcdef.png";
  const std::string fresh = ".orbisfold-" + std::to_string(gone) + "-ghijkl.png";
  const std::string live = ".orbisfold-" + std::to_string(getpid()) + "-mnopqr.png";
  for (const std::string& name : {stale, fresh, live}) WriteFileBytes(Path(name), "left behind");
  const struct timeval old[2] = {{time(nullptr) - 2 * 3600, 0}, {time(nullptr) - 2 * 3600, 0}};
  utimes(Path(stale).c_str(), old);
  utimes(Path(live).c_str(), old);
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
  const CliResult result = Run({"bake", "in.png", "-o", "out.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(FileExists(Path(stale)));
  EXPECT_TRUE(FileExists(Path(fresh))) << "a recent file may belong to a process elsewhere";
  EXPECT_TRUE(FileExists(Path(live))) << "its owner still runs";
}

}  // namespace
