// Output files are replaced whole or not at all: an existing result is kept
// unless --force, and a failed or cancelled run leaves nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_support.h"

extern char** environ;

namespace {

// Whether process `pid` has a handler for SIGINT, from its status file.
bool CatchesInterrupt(pid_t pid) {
  // If the process has already gone, the text is empty and the answer is false.
  std::istringstream status(ReadFileBytes("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      // The mask is hexadecimal, with signal n at bit n - 1. SIGINT is 2, so a mask of 4002
      // shifted right by one ends in a set bit, meaning it is caught.
      return (mask >> (SIGINT - 1)) & 1u;
    }
  }
  return false;
}

class OutputSafetyTest : public CliTest {
 protected:
  // The base class must go first, since Path needs its folder. The bytes of in.png are kept so
  // tests can show that a run did not alter its input.
  void SetUp() override {
    CliTest::SetUp();
    WritePicture(Path("in.png"), PatternPicture(64, 48, 3));
    input_ = ReadFileBytes(Path("in.png"));
  }
  std::string input_;
};

TEST_F(OutputSafetyTest, ExistingOutputIsKeptWithoutForceAndReplacedWithIt) {
  // This text is not a PNG, so ReadPicture succeeding further down proves that the file was really
  // replaced.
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
  // The listing includes hidden names, so a leftover temporary file would make it differ.
  EXPECT_EQ(FolderEntries(folder()), (std::vector<std::string>{"in.png", "out.png"}));
}

TEST_F(OutputSafetyTest, CancelledRunLeavesNoOutputAndKeepsTheOldOne) {
  // The cancel comes at a fixed poll count, so this needs no signal or timing.
  const CliResult fresh = Run({"bake", "in.png", "-o", "out.png", "--cancel-after-polls", "100"});
  EXPECT_EQ(fresh.exitCode, 1);
  EXPECT_NE(fresh.err.find("userCanceledErr (-128)"), std::string::npos) << fresh.err;
  EXPECT_EQ(FolderEntries(folder()), (std::vector<std::string>{"in.png"}));

  WriteFileBytes(Path("out.png"), "previous result");
  // With --force the old file may be replaced, yet a cancelled run must still leave it as it was.
  const CliResult forced =
      Run({"bake", "in.png", "-o", "out.png", "--force", "--type", "globe", "--cancel-after-polls", "1"});
  EXPECT_EQ(forced.exitCode, 1);
  EXPECT_EQ(ReadFileBytes(Path("out.png")), "previous result");
  EXPECT_EQ(FolderEntries(folder()), (std::vector<std::string>{"in.png", "out.png"}));
  EXPECT_EQ(ReadFileBytes(Path("in.png")), input_);
}

TEST_F(OutputSafetyTest, InterruptCancelsTheRunAndLeavesNothing) {
  // A large picture with bicubic sampling keeps the bake busy long enough for the signal to arrive
  // during it.
  WritePicture(Path("big.png"), PatternPicture(2000, 2000, 3));
  const std::string program = ORBISFOLD_CLI_PATH;
  const std::string output = Path("out.png"), errors = Path("err.txt");
  // Run returns only when the command has ended, but this test needs the pid while it works, so it
  // spawns the program directly. The child then does not start in the scratch folder, hence the
  // full paths.
  std::vector<std::string> all = {program, "bake", Path("big.png"), "-o", output, "--type", "sphere",
                                  "--resample", "bicubic"};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Interrupt as soon as the command has taken over Ctrl-C (before that,
  // the interrupt would simply end the process).
  for (int wait = 0; wait < 20000 && !CatchesInterrupt(pid); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait above gives up after 20000 sleeps of at least a millisecond each, and the signal is
  // sent even then.
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  // A process killed outright by the signal fails here; the command has to catch it and exit by
  // itself.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 0) GTEST_SKIP() << "the bake finished before the interrupt";
  EXPECT_EQ(WEXITSTATUS(status), 130);  // ended by SIGINT, as shells report it
  EXPECT_NE(ReadFileBytes(errors).find("userCanceledErr (-128)"), std::string::npos) << ReadFileBytes(errors);
  EXPECT_FALSE(FileExists(output));
  // Other files, such as err.txt, belong here, so only names containing ".out.png" are looked for,
  // a pattern that "out.png" itself does not match.
  for (const std::string& name : FolderEntries(folder())) EXPECT_EQ(name.find(".out.png"), std::string::npos) << name;
}

}  // namespace
