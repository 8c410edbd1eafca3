// --threads narrows the processors the run may use, which --timings
// reports; the baked pixels do not depend on it.
#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

#include "cli_support.h"
#include "support/timings_text.h"
#include "support/smoke.h"

namespace {

// Runs the bake command with various --threads values and reads the thread count back from the
// figures ParseTimings finds in its error output. The expected count comes from
// ProcessorsOfThisProcess, so the test adapts to the machine. The first run's picture is the
// reference for the later ones. A second test checks that bad values end with exit 2 and no output
// file.
class ThreadsOptionTest : public CliTest {};

int ProcessorsOfThisProcess() {
#if defined(_WIN32)
  DWORD_PTR mine = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system)) return 1;
  int count = 0;
  // Each step clears the lowest set bit, so the loop runs once per usable processor: 1011 becomes
  // 1010, 1000, 0, which counts 3.
  for (; mine != 0; mine &= mine - 1) ++count;
  return count;
#else
  cpu_set_t mask;
  CPU_ZERO(&mask);
  return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1;
#endif
}

TEST_F(ThreadsOptionTest, TimingsReportTheThreadsAndThePixelsStayTheSame) {
  WritePicture(Path("in.png"), PatternPicture(300, 200, 4));
  const int all = ProcessorsOfThisProcess();
  struct Case {
    const char* reason;
    std::vector<std::string> extra;
    int threads;
    bool warns;
  };
  // With one processor, "--threads 2" expects 1 thread and a warning; with eight, 2 threads and
  // none.
  const Case cases[] = {
      {"default: every processor", {}, all, false},
      {"one", {"--threads", "1"}, 1, false},
      {"two, or all when fewer", {"--threads", "2"}, all < 2 ? all : 2, all < 2},
      {"more than there are", {"--threads", "1024"}, all, true},
  };
  Picture first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> arguments = {"bake",   "in.png", "-o",       "out.png",  "--force",
                                          "--type", "sphere", "--resample", "bicubic", "--timings"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CliResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto timings = ParseTimings(result.err);
    ASSERT_EQ(timings.count("threads"), 1u) << result.err;
    EXPECT_EQ(int(timings.at("threads")), c.threads) << result.err;
    EXPECT_EQ(result.err.find("warning: --threads") != std::string::npos, c.warns) << result.err;
    const Picture baked = ReadPicture(Path("out.png"));
    // Empty pixels mean no run has been kept yet, so the default run becomes the reference.
    if (first.pixels.empty())
      first = baked;
    else
      EXPECT_TRUE(baked.pixels == first.pixels);
  }
}

ORBISFOLD_SMOKE("ThreadsOptionTest.ZeroOrWordsAreRefused");
TEST_F(ThreadsOptionTest, ZeroOrWordsAreRefused) {
  WritePicture(Path("in.png"), PatternPicture(8, 8, 3));
  for (const char* value : {"0", "-1", "many"}) {
    SCOPED_TRACE(value);
    const CliResult result = Run({"bake", "in.png", "-o", "out.png", "--threads", value});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_FALSE(FileExists(Path("out.png")));
  }
}

}  // namespace
