// Several pictures into a folder: --name patterns (whose extension picks
// the format), result lines in the order of the inputs, and --verbose.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

// The tests bake several pictures into one folder and check three things: the names the files get,
// the order of the result lines, and what --verbose adds. Results are judged by folder listings,
// by pixels against single bakes, and by searching the error stream, where the command writes its
// progress.
class BatchNamesTest : public CliTest {
 protected:
  // The leading colons reach the free function of the same name; without them the call would find
  // this method again and never end.
  void MakeFolder(const std::string& name) { ::MakeFolder(Path(name)); }
};

ORBISFOLD_SMOKE("BatchNamesTest.NamePatternNamesEachResultAndItsExtensionPicksTheFormat");
TEST_F(BatchNamesTest, NamePatternNamesEachResultAndItsExtensionPicksTheFormat) {
  WritePicture(Path("can.png"), PatternPicture(40, 30, 3));
  WritePicture(Path("jar.png"), PatternPicture(30, 20, 3));
  // The single bakes are the references. Pixels are compared below, not file bytes, since the
  // batch may write TIFF where these are PNG.
  ASSERT_EQ(Run({"bake", "can.png", "-o", "can_single.png", "--type", "sphere"}).exitCode, 0);
  ASSERT_EQ(Run({"bake", "jar.png", "-o", "jar_single.png", "--type", "sphere"}).exitCode, 0);
  MakeFolder("out");
  // Where the picture library is, the pattern's extension gives TIFF files.
  const std::string extension = HavePictureLibrary() ? ".tif" : ".png";
  // The index counts from 1 in the order of the inputs and the stem drops the extension, so
  // can.png becomes 1_can_texture and jar.png 2_jar_texture.
  const CliResult result = Run({"bake", "can.png", "jar.png", "-o", "out", "--type", "sphere", "--name",
                                "{index}_{stem}_texture" + extension});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Comparing the whole listing also catches a file that should not be there.
  EXPECT_EQ(FolderEntries(Path("out")),
            (std::vector<std::string>{"1_can_texture" + extension, "2_jar_texture" + extension}));
  EXPECT_EQ(ReadPicture(Path("out/1_can_texture" + extension)).pixels, ReadPicture(Path("can_single.png")).pixels);
  EXPECT_EQ(ReadPicture(Path("out/2_jar_texture" + extension)).pixels, ReadPicture(Path("jar_single.png")).pixels);
  // {ext} keeps each input's format; one picture into a folder takes the pattern too.
  MakeFolder("kept");
  ASSERT_EQ(Run({"bake", "can.png", "-o", "kept", "--name", "{stem}_flat.{ext}"}).exitCode, 0);
  EXPECT_EQ(FolderEntries(Path("kept")), (std::vector<std::string>{"can_flat.png"}));
}

TEST_F(BatchNamesTest, BadPatternsAreRefusedBeforeAnyBake) {
  WritePicture(Path("a.png"), PatternPicture(20, 10, 3));
  MakeFolder("sub");
  // The same file name in another folder: the two inputs differ only in a part of the path that
  // the output name does not keep.
  WritePicture(Path("sub/a.png"), PatternPicture(20, 10, 3));
  MakeFolder("out");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The first row has no pattern and clashes as well, because the result then takes the file name
  // of its input.
  const std::vector<Case> cases = {
      {{"a.png", "sub/a.png", "-o", "out"}, "two pictures get the name 'a.png'"},
      {{"a.png", "sub/a.png", "-o", "out", "--name", "{stem}.png"}, "two pictures get the name 'a.png'"},
      {{"a.png", "sub/a.png", "-o", "out", "--name", "{size}.png"}, "{size} is not one of"},
      {{"a.png", "sub/a.png", "-o", "out", "--name", "{index}/x.png"}, "without a '/'"},
      {{"a.png", "sub/a.png", "-o", "out", "--name", "{stem"}, "is not closed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliResult result = Run(arguments);
    // A wrong pattern gives 2, the code for a bad command line here, while a picture that fails
    // during the batch gives 1, as in the next test.
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // Checked once after the loop, since the cases share the folder: not even the first of the two
  // pictures may have been written.
  EXPECT_TRUE(FolderEntries(Path("out")).empty());
}

// The first picture is much larger, so with three jobs the others end
// first; the lines still come in the order the pictures were given.
TEST_F(BatchNamesTest, ResultLinesComeInInputOrder) {
  // 2,560,000 pixels against the 256 of small.png.
  WritePicture(Path("big.png"), PatternPicture(1600, 1600, 3));
  WritePicture(Path("small.png"), PatternPicture(16, 16, 3));
  WriteFileBytes(Path("broken.png"), "not a picture");
  MakeFolder("out");
  const CliResult result = Run({"bake", "big.png", "broken.png", "small.png", "-o", "out", "-j", "3", "--type",
                                "sphere", "--resample", "bicubic"});
  // One failed picture makes the exit code 1, but the picture after it is still baked.
  EXPECT_EQ(result.exitCode, 1);
  const size_t big = result.err.find("[1/3] baked 'big.png'");
  const size_t broken = result.err.find("[2/3] failed 'broken.png'");
  const size_t small = result.err.find("[3/3] baked 'small.png'");
  // A missing line has to stop the test here: npos is the largest size_t, so a missing last line
  // would pass the order checks below.
  ASSERT_NE(big, std::string::npos) << result.err;
  ASSERT_NE(broken, std::string::npos) << result.err;
  ASSERT_NE(small, std::string::npos) << result.err;
  EXPECT_LT(big, broken);
  EXPECT_LT(broken, small);
}

TEST_F(BatchNamesTest, VerboseTellsTheParametersAndTheBandPlan) {
  WritePicture(Path("in.png"), PatternPicture(60, 90, 3));
  const CliResult whole = Run({"bake", "in.png", "-o", "out.png", "-v", "--type", "sphere", "--resample", "bilinear"});
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_NE(whole.err.find("ran with: sphere: primtype=sphere (moD1)"), std::string::npos) << whole.err;
  EXPECT_NE(whole.err.find("interpolation image=Linear (moI1)"), std::string::npos) << whole.err;
  // The picture has 90 rows, so a single band runs from row 0 to row 89.
  EXPECT_NE(whole.err.find("band plan: 1 band: rows 0-89"), std::string::npos) << whole.err;
  // The pixels take 60 x 90 x 3 = 16200 bytes, far over a budget of 4096, so the bake has to be
  // split into bands.
  const CliResult banded = Run({"bake", "in.png", "-o", "banded.png", "--verbose", "--memory", "4KB"});
  ASSERT_EQ(banded.exitCode, 0) << banded.err;
  EXPECT_NE(banded.err.find(" bands of up to "), std::string::npos) << banded.err;
  EXPECT_NE(banded.err.find("memory budget 4096 bytes"), std::string::npos) << banded.err;
  // Without it, none of this.
  const CliResult quiet = Run({"bake", "in.png", "-o", "plain.png"});
  EXPECT_EQ(quiet.err.find("ran with"), std::string::npos) << quiet.err;
}

}  // namespace
