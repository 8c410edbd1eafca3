// The picture library (OpenImageIO behind orbisfold_pictures.so) is opened
// only when a file needs it. A copy of the command in a folder without the
// library shows it: everything that touches only PNG files works and gives
// the same bytes as the full build, and a file that needs the library
// fails as a run (exit 1, nothing written) with a message that names it.
//
// Linux only: the picture library itself (OpenImageIO has no MinGW build).
#include <sys/stat.h>

#include <filesystem>

#include "cli_support.h"

namespace {

class PictureLibraryTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    std::filesystem::create_directory(Path("bin"));
    lone_ = Path("bin/orbisfold");
    std::filesystem::copy_file(ORBISFOLD_CLI_PATH, lone_);
    chmod(lone_.c_str(), 0755);
  }
  CliResult RunLone(std::vector<std::string> arguments) const { return RunProgram(lone_, arguments, folder()); }

  std::string lone_;
};

TEST_F(PictureLibraryTest, PngRunsNeedNoLibraryAndGiveTheSameBytes) {
  WritePicture(Path("in.png"), PatternPicture(40, 24, 4));
  Picture mask = PatternPicture(40, 24, 1);
  for (size_t i = 0; i < mask.pixels.size(); ++i) mask.pixels[i] = (i % 40) < 30 ? 255 : 0;
  WritePicture(Path("mask.png"), mask);

  EXPECT_EQ(RunLone({"--version"}).exitCode, 0);
  const CliResult info = RunLone({"info", ORBISFOLD_MODULE_PATH});
  EXPECT_EQ(info.exitCode, 0) << info.err;

  const std::vector<std::string> bake = {"bake", "in.png", "--module", ORBISFOLD_MODULE_PATH, "--type", "sphere",
                                         "--resample", "bilinear", "--selection", "mask.png", "-q"};
  std::vector<std::string> lone = bake, full = bake;
  lone.insert(lone.end(), {"-o", "lone.png"});
  full.insert(full.end(), {"-o", "full.png"});
  const CliResult loneRun = RunLone(lone);
  ASSERT_EQ(loneRun.exitCode, 0) << loneRun.err;
  const CliResult fullRun = Run(full);
  ASSERT_EQ(fullRun.exitCode, 0) << fullRun.err;
  EXPECT_EQ(ReadFileBytes(Path("lone.png")), ReadFileBytes(Path("full.png")));
}

TEST_F(PictureLibraryTest, FilesThatNeedTheLibraryFailAsARunAndSayWhy) {
  WritePicture(Path("in.tif"), PatternPicture(16, 8, 3));
  WritePicture(Path("in.png"), PatternPicture(16, 8, 3));
  struct Case {
    const char* reason;
    std::vector<std::string> arguments;
    const char* output;
  };
  const Case cases[] = {
      {"TIFF in", {"bake", "in.tif", "-o", "a.png"}, "a.png"},
      {"TIFF out", {"bake", "in.png", "-o", "b.tif"}, "b.tif"},
      {"PNG out at a chosen compression", {"bake", "in.png", "-o", "c.png", "--compression", "6"}, "c.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--module", ORBISFOLD_MODULE_PATH, "-q"});
    const CliResult result = RunLone(arguments);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("the picture library"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("orbisfold_pictures.so"), std::string::npos) << result.err;
    EXPECT_FALSE(FileExists(Path(c.output)));
  }
}

}  // namespace
