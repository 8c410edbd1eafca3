// A process limit (a container's pids limit) leaves the command without
// threads: the PNG encoder and the host's copies do their work on the
// calling thread, and the bake gives the same bytes as with threads.
//
// Linux only: the process limit is set with setrlimit.
#include <string>
#include <vector>

#include "cli_support.h"
#include "fault_runner.h"

namespace {

class ThreadLimitTest : public CliTest {};

TEST_F(ThreadLimitTest, NoThreadToBeHadStillBakesTheSameBytes) {
  // RGBA of 16 MiB: the PNG encoder wants several bands in threads, and the
  // host copies the picture in parallel.
  WritePicture(Path("in.png"), PatternPicture(2048, 2048, 4));
  const std::vector<std::string> bake = {"bake", "in.png", "-o", "threads.png", "--type", "globe"};
  ASSERT_EQ(Run(bake).exitCode, 0);

  ChildLimits limits;
  limits.processes = 1;
  // The leak checker at exit needs a thread of its own.
  limits.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  const CliResult result =
      RunCliLimited({"bake", "in.png", "-o", "alone.png", "--type", "globe"}, folder(), limits);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(ReadFileBytes(Path("alone.png")) == ReadFileBytes(Path("threads.png")));
  for (const std::string& name : FolderEntries(folder()))
    EXPECT_EQ(name.find(".orbisfold-"), std::string::npos) << "temporary file left: " << name;
}

}  // namespace
