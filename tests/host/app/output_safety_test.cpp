// Output files are replaced whole or not at all: an existing result is kept
// unless --force, and a failed or cancelled run leaves nothing behind.
#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"
#include "fault_runner.h"
#include "support/smoke.h"

namespace {

ORBISFOLD_SMOKE("OutputSafetyTest.*");
class OutputSafetyTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WritePicture(Path("in.png"), PatternPicture(64, 48, 3));
    input_ = ReadFileBytes(Path("in.png"));
  }
  std::string input_;
};

TEST_F(OutputSafetyTest, ExistingOutputIsKeptWithoutForceAndReplacedWithIt) {
  WriteFileBytes(Path("out.png"), "previous result");
  const CliResult kept = Run({"bake", "in.png", "-o", "out.png", "--type", "sphere"});
  EXPECT_EQ(kept.exitCode, 1);
  EXPECT_NE(kept.err.find("--force"), std::string::npos) << kept.err;
  EXPECT_EQ(ReadFileBytes(Path("out.png")), "previous result");

  const CliResult replaced = Run({"bake", "in.png", "-o", "out.png", "--type", "sphere", "--force"});
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  const Picture result = ReadPicture(Path("out.png"));
  EXPECT_EQ(result.width, 64);
  EXPECT_EQ(result.height, 48);
  EXPECT_EQ(ReadFileBytes(Path("in.png")), input_);
  EXPECT_EQ(FolderEntries(folder()), (std::vector<std::string>{"in.png", "out.png"}));
}

TEST_F(OutputSafetyTest, CancelledRunLeavesNoOutputAndKeepsTheOldOne) {
  const CliResult fresh = Run({"bake", "in.png", "-o", "out.png", "--cancel-after-polls", "100"});
  EXPECT_EQ(fresh.exitCode, 1);
  EXPECT_NE(fresh.err.find("userCanceledErr (-128)"), std::string::npos) << fresh.err;
  EXPECT_EQ(FolderEntries(folder()), (std::vector<std::string>{"in.png"}));

  WriteFileBytes(Path("out.png"), "previous result");
  const CliResult forced =
      Run({"bake", "in.png", "-o", "out.png", "--force", "--type", "globe", "--cancel-after-polls", "1"});
  EXPECT_EQ(forced.exitCode, 1);
  EXPECT_EQ(ReadFileBytes(Path("out.png")), "previous result");
  EXPECT_EQ(FolderEntries(folder()), (std::vector<std::string>{"in.png", "out.png"}));
  EXPECT_EQ(ReadFileBytes(Path("in.png")), input_);
}

TEST_F(OutputSafetyTest, InterruptCancelsTheRunAndLeavesNothing) {
  WritePicture(Path("big.png"), PatternPicture(2000, 2000, 3));
  const pid_t pid = StartCli({"bake", "big.png", "-o", "out.png", "--type", "sphere", "--resample", "bicubic"},
                             folder(), ChildLimits{});
  ASSERT_GT(pid, 0);
  // Interrupt as soon as the command has taken over Ctrl-C (before that,
  // the interrupt would simply end the process). On Windows no process can
  // see another's console handlers; the command installs its handler
  // before it loads the module.
#if defined(_WIN32)
  ASSERT_TRUE(WaitUntilLoaded(pid, std::filesystem::path(ORBISFOLD_MODULE_PATH).filename().string()));
  // A command that ended before the event is seen finished below.
  if (!SendConsoleEvent(pid, ConsoleEvent::CtrlC)) {
    ASSERT_FALSE(Alive(pid));
  }
#else
  ASSERT_TRUE(WaitUntilCatching(pid, SIGINT));
  kill(pid, SIGINT);
#endif
  const CliResult result = FinishCli(pid, folder());
  if (result.exitCode == 0) GTEST_SKIP() << "the bake finished before the interrupt";
  EXPECT_EQ(result.exitCode, 130) << result.err;  // ended by SIGINT, as shells report it
  EXPECT_NE(result.err.find("userCanceledErr (-128)"), std::string::npos) << result.err;
  EXPECT_FALSE(FileExists(Path("out.png")));
  for (const std::string& name : FolderEntries(folder())) EXPECT_EQ(name.find(".out.png"), std::string::npos) << name;
}

#if !defined(_WIN32)
// A replaced file keeps its permissions (a private result stays private, a
// read-only one read-only); a new one gets the usual 0666 less the umask.
TEST_F(OutputSafetyTest, ForceKeepsTheModeOfTheFileItReplaces) {
  const mode_t mask = umask(022);
  for (const mode_t mode : {mode_t(0600), mode_t(0444), mode_t(0640)}) {
    SCOPED_TRACE(mode);
    WriteFileBytes(Path("out.png"), "previous result");
    ASSERT_EQ(chmod(Path("out.png").c_str(), mode), 0);
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--force"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat status;
    ASSERT_EQ(stat(Path("out.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(ReadPicture(Path("out.png")).width, 64);
    ASSERT_EQ(chmod(Path("out.png").c_str(), 0600), 0);
    std::filesystem::remove(Path("out.png"));
  }
  const CliResult fresh = Run({"bake", "in.png", "-o", "new.png"});
  umask(mask);
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
  struct stat status;
  ASSERT_EQ(stat(Path("new.png").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, mode_t(0644));
}
#endif

}  // namespace
