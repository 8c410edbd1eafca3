// Several pictures into a folder: each is baked in a process of its own,
// and each result is exactly what a single run gives.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

// Runs the command on several pictures with one output folder, and judges it by exit code, error
// text and the exact list of files left there. Exit code 1 is expected when a picture fails, 2
// when the arguments themselves are refused.
class ParallelTest : public CliTest {};

ORBISFOLD_SMOKE("ParallelTest.BatchResultsMatchSingleRuns");
TEST_F(ParallelTest, BatchResultsMatchSingleRuns) {
  MakeFolder(Path("batch"));
  MakeFolder(Path("single"));
  std::vector<std::string> arguments = {"bake"};
  const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png"};
  for (size_t i = 0; i < names.size(); ++i) {
    // Sizes and channels differ, from 30 x 20 with 3 channels (i = 0) to 51 x 29 with 4 (i = 3),
    // so results swapped between names fail the byte comparison.
    WritePicture(Path(names[i]), PatternPicture(30 + int(i) * 7, 20 + int(i) * 3, i % 2 ? 4 : 3));
    arguments.push_back(names[i]);
  }
  // Both kinds of run take these same options; otherwise the bytes could differ for reasons other
  // than batching.
  const std::vector<std::string> options = {"--type", "sphere", "--resample", "bilinear", "--subdivide", "2"};
  arguments.insert(arguments.end(), {"-o", "batch", "-j", "3"});
  arguments.insert(arguments.end(), options.begin(), options.end());
  const CliResult batch = Run(arguments);
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(FolderEntries(Path("batch")), names);
  for (const std::string& name : names) {
    std::vector<std::string> single = {"bake", name, "-o", "single/" + name};
    single.insert(single.end(), options.begin(), options.end());
    ASSERT_EQ(Run(single).exitCode, 0) << name;
    EXPECT_EQ(ReadFileBytes(Path("batch/" + name)), ReadFileBytes(Path("single/" + name))) << name;
  }
}

TEST_F(ParallelTest, OneBadPictureFailsTheBatchButNotTheOthers) {
  MakeFolder(Path("out"));
  WritePicture(Path("good.png"), PatternPicture(20, 20, 3));
  WriteFileBytes(Path("bad.png"), "not a picture");
  const CliResult result = Run({"bake", "good.png", "bad.png", "-o", "out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("1 of 2"), std::string::npos) << result.err;
  // The whole list is compared, so an output left under bad.png fails the test too.
  EXPECT_EQ(FolderEntries(Path("out")), (std::vector<std::string>{"good.png"}));
}

TEST_F(ParallelTest, BatchNeedsAnExistingFolderAndDistinctNames) {
  WritePicture(Path("a.png"), PatternPicture(20, 20, 3));
  WritePicture(Path("b.png"), PatternPicture(20, 20, 3));
  EXPECT_EQ(Run({"bake", "a.png", "b.png", "-o", "missing"}).exitCode, 2);
  MakeFolder(Path("sub"));
  MakeFolder(Path("out"));
  WritePicture(Path("sub/a.png"), PatternPicture(20, 20, 3));
  // Different paths, but both inputs would end up as out/a.png.
  const CliResult clash = Run({"bake", "a.png", "sub/a.png", "-o", "out"});
  EXPECT_EQ(clash.exitCode, 2);
  EXPECT_NE(clash.err.find("collide"), std::string::npos) << clash.err;
  // The folder exists and the names differ here, which leaves --record as the reason for the
  // refusal.
  EXPECT_EQ(Run({"bake", "a.png", "b.png", "-o", "out", "--record", "r.json"}).exitCode, 2);
}

}  // namespace
