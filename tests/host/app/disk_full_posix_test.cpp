// A write that does not reach the disk fails the run: exit 1, the old
// output kept as it was, no temporary file left. Each writer is tried on a
// small tmpfs (when the test runs as root and may mount) and under a file
// size limit, which fails the writes the same way on any machine.
//
// Linux only: tmpfs and setrlimit.
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "cli_support.h"
#include "fault_runner.h"

namespace {

struct WriterCase {
  const char* name;
  const char* output;
  std::vector<std::string> extra;
};

const WriterCase kWriters[] = {
    {"png_fast_writer", "out.png", {}},
    {"png_through_library", "out.png", {"--compression", "1"}},
    {"jpeg2000", "out.jp2", {}},
    {"sgi_checked_by_reading_back", "out.sgi", {}},
    {"tiff", "out.tif", {}},
    {"jpeg", "out.jpg", {}},
    {"bmp", "out.bmp", {}},
};

// Noise does not compress, so every output is far larger than the room.
Picture NoisePicture(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = 3;
  picture.pixels.resize(size_t(width) * height * 3);
  std::mt19937 random(7);
  for (uint8_t& byte : picture.pixels) byte = uint8_t(random());
  return picture;
}

class DiskFullTest : public CliTest, public ::testing::WithParamInterface<WriterCase> {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WritePicture(Path("noise.png"), NoisePicture(512, 512));
  }
  void TearDown() override {
    if (mounted_) UnmountSmallDisk(Path("disk"));
    CliTest::TearDown();
  }
  bool mounted_ = false;

  void ExpectOldOutputKept(const CliResult& result, const std::string& folder, const std::string& output) {
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find(GetParam().output), std::string::npos) << result.err;
    EXPECT_TRUE(ReadFileBytes(folder + "/" + output) == "previous result") << "the old output was replaced";
    for (const std::string& name : FolderEntries(folder))
      EXPECT_EQ(name.find(".orbisfold-"), std::string::npos) << "temporary file left: " << name;
  }
};

TEST_P(DiskFullTest, FileSizeLimitFailsTheRunAndKeepsTheOldOutput) {
  const WriterCase& c = GetParam();
  WriteFileBytes(Path(c.output), "previous result");
  std::vector<std::string> arguments = {"bake", "noise.png", "-o", c.output, "--type", "globe", "--force"};
  arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
  ChildLimits limits;
  limits.fileSizeBytes = 64 << 10;
  const CliResult result = RunCliLimited(arguments, folder(), limits);
  ExpectOldOutputKept(result, folder(), c.output);

  // The same run with room to write succeeds: the limit was the only fault.
  const CliResult roomy = Run(arguments);
  EXPECT_EQ(roomy.exitCode, 0) << roomy.err;
  EXPECT_FALSE(ReadFileBytes(Path(c.output)) == "previous result");
  // And what it wrote reads back whole.
  const Picture written = ReadPicture(Path(c.output));
  EXPECT_EQ(written.width, 512);
  EXPECT_EQ(written.height, 512);
}

TEST_P(DiskFullTest, FullDiskFailsTheRunAndKeepsTheOldOutput) {
  const WriterCase& c = GetParam();
  const std::string disk = Path("disk");
  mkdir(disk.c_str(), 0755);
  mounted_ = MountSmallDisk(disk, 64 << 10);
  if (!mounted_) GTEST_SKIP() << "no tmpfs to be had (not root, or no mount rights)";
  WriteFileBytes(disk + "/" + c.output, "previous result");
  std::vector<std::string> arguments = {"bake", "noise.png", "-o", std::string("disk/") + c.output,
                                        "--type", "globe", "--force"};
  arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
  const CliResult result = Run(arguments);
  ExpectOldOutputKept(result, disk, c.output);
}

INSTANTIATE_TEST_SUITE_P(Writers, DiskFullTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
