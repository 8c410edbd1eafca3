// The memory budget decides how many bands a picture is baked in, never
// what comes out: a budget small enough for many bands writes the same
// file as the default, which takes the picture whole; --timings says how
// many bands ran.
#include <map>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/timings_text.h"
#include "support/smoke.h"

namespace {

class BandsTest : public CliTest {};

ORBISFOLD_SMOKE("BandsTest.ASmallBudgetWritesTheSameFileAsTheDefault");
TEST_F(BandsTest, ASmallBudgetWritesTheSameFileAsTheDefault) {
  WritePicture(Path("in.png"), PatternPicture(161, 123, 4));
  Picture selection = PatternPicture(161, 123, 1);
  // Turns the pattern into a hard-edged mask: values divisible by 5 become 0, the rest 255. So 10
  // gives 0, and 11 gives 255.
  for (uint8_t& byte : selection.pixels) byte = byte % 5 == 0 ? 0 : 255;
  WritePicture(Path("mask.png"), selection);
  struct Case {
    const char* why;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"sphere, bicubic, wrapped", {"--type", "sphere", "--resample", "bicubic", "--wrap"}},
      {"cone of 3 segments, bilinear, basic host", {"--subdivide", "3", "--taper", "37", "--resample", "bilinear", "--host", "basic"}},
      {"sphere template over a selection", {"--type", "sphere", "--template", "--selection", "mask.png"}},
      {"globe under the GIMP bridge", {"--type", "globe", "--resample", "bilinear", "--host", "gimp"}},
  };
  for (const Case& c : cases) {
    // The loop reuses the same two output names, so from the second case on the bake needs
    // --force.
    std::vector<std::string> whole = {"bake", "in.png", "-o", "whole.png", "--force", "--timings", "--quiet"};
    whole.insert(whole.end(), c.options.begin(), c.options.end());
    const CliResult one = Run(whole);
    ASSERT_EQ(one.exitCode, 0) << c.why << "\n" << one.err;
    EXPECT_EQ(ParseTimings(one.err)["bands"], 1) << c.why << ": " << one.err;

    // The picture alone is 161 x 123 x 4 = 79,212 bytes, about four times this budget. --quiet is
    // left out here, so that the check for warnings below has something to catch.
    std::vector<std::string> banded = {"bake", "in.png", "-o", "banded.png", "--force", "--timings", "--memory", "20KB"};
    banded.insert(banded.end(), c.options.begin(), c.options.end());
    const CliResult many = Run(banded);
    ASSERT_EQ(many.exitCode, 0) << c.why << "\n" << many.err;
    // A lower bound, so that a case may take more bands than another without a change here.
    EXPECT_GE(ParseTimings(many.err)["bands"], 7) << c.why << ": " << many.err;
    EXPECT_EQ(many.err.find("warning"), std::string::npos) << c.why << ": banding is not worth a warning\n"
                                                           << many.err;
    // Compares the encoded files, not just the pixels. EXPECT_TRUE keeps a mismatch from printing
    // two binary files into the log.
    EXPECT_TRUE(ReadFileBytes(Path("banded.png")) == ReadFileBytes(Path("whole.png"))) << c.why;
  }
}

TEST_F(BandsTest, ABudgetBeyondWhatTheRecordHoldsIsItsLargest) {
  WritePicture(Path("in.png"), PatternPicture(40, 30, 3));
  // 3 GB is more than a signed 32-bit number holds (2,147,483,647). The picture needs only 40 x 30
  // x 3 = 3,600 bytes, so a second band would mean that the large budget had turned into a tiny
  // one.
  const CliResult big = Run({"bake", "in.png", "-o", "big.png", "--type", "sphere", "--memory", "3GB", "--timings"});
  ASSERT_EQ(big.exitCode, 0) << big.err;
  EXPECT_EQ(ParseTimings(big.err)["bands"], 1);
  // The reference run names no budget and so uses the default.
  const CliResult plain = Run({"bake", "in.png", "-o", "plain.png", "--type", "sphere"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_TRUE(ReadFileBytes(Path("big.png")) == ReadFileBytes(Path("plain.png")));
}

}  // namespace
