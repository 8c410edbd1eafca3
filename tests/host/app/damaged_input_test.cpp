// Damaged and hostile pictures: a JPEG or TIFF cut short is refused (it
// would bake into grey or black bands), a header claiming far more pixels
// than its data can fill is refused before anything is allocated, and the
// size limits (--max-pixels, the memory the process may use) are named
// with their figures. Every row ends with exit 1, a message naming the
// file, no output and a small peak memory.
#include <string>
#include <vector>

#include "cli_support.h"
#include "fault_runner.h"
#include "support/case_names.h"
#include "support/smoke.h"

namespace {

std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string LE16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string LE32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

std::string PngChunk(const std::string& type, const std::string& data) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : type + data) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return BE32(uint32_t(data.size())) + type + data + BE32(c ^ 0xFFFFFFFFu);
}

// A PNG whose header claims `width` x `height` RGBA with `idat` as its data.
std::string ClaimingPng(uint32_t width, uint32_t height, const std::string& idat) {
  const std::string ihdr = BE32(width) + BE32(height) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
         PngChunk("IEND", "");
}

// An uncompressed gray TIFF claiming `width` x `height` in one strip of
// `stripBytes` bytes (all of them present).
std::string ClaimingTiff(uint32_t width, uint32_t height, uint32_t stripBytes) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const uint32_t entries = 9;
  const uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
  const Entry table[entries] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},
                                {262, 3, 1},     {273, 4, dataOffset}, {277, 3, 1}, {278, 4, height},
                                {279, 4, stripBytes}};
  std::string file = "II" + LE16(42) + LE32(8) + LE16(entries);
  for (const Entry& e : table) {
    file += LE16(e.tag) + LE16(e.type) + LE32(1);
    file += e.type == 3 ? LE16(e.value) + LE16(0) : LE32(e.value);
  }
  file += LE32(0);
  file += std::string(stripBytes, '\x80');
  return file;
}

// `jpeg` with the size in its frame header replaced.
std::string PatchedJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = char(height >> 8);
      jpeg[i + 6] = char(height);
      jpeg[i + 7] = char(width >> 8);
      jpeg[i + 8] = char(width);
      break;
    }
  }
  return jpeg;
}

enum class Source { JpegCut, TiffCut, File };

struct DamagedCase {
  const char* why;
  Source source;
  size_t keepPercent;          // for cuts: how much of the file remains (per mille)
  const char* message;         // part of the error
  std::vector<std::string> extra;
  long long dataLimit = -1;    // RLIMIT_DATA for the run
};

// Peak memory far below what any of the claimed sizes would take.
constexpr long long kPeakLimit = 400ll << 20;

class DamagedInputTest : public CliTest, public ::testing::WithParamInterface<DamagedCase> {
 protected:
  void Check();
};

void DamagedInputTest::Check() {
  const DamagedCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (c.dataLimit >= 0) GTEST_SKIP() << "the sanitizers' shadow memory does not fit a data limit";
#endif
  if (c.source != Source::File && !HavePictureLibrary())
    ORBISFOLD_LINUX_ONLY("JPEG and TIFF files (the picture library)");
  if (c.source == Source::File && NeedsPictureLibrary(c.extra.front()) && !HavePictureLibrary())
    ORBISFOLD_LINUX_ONLY("JPEG and TIFF files (the picture library)");
  if (c.dataLimit >= 0) ORBISFOLD_LINUX_ONLY("the memory limit is set with setrlimit");
  std::string input;
  if (c.source == Source::JpegCut || c.source == Source::TiffCut) {
    const std::string whole = c.source == Source::JpegCut ? "whole.jpg" : "whole.tif";
    WritePicture(Path(whole), PatternPicture(96, 64, 3));
    const std::string bytes = ReadFileBytes(Path(whole));
    size_t keep = bytes.size() * c.keepPercent / 1000;
    if (c.keepPercent >= 1000) keep = bytes.size() - (c.keepPercent - 1000);  // bytes from the end
    input = c.source == Source::JpegCut ? "cut.jpg" : "cut.tif";
    WriteFileBytes(Path(input), bytes.substr(0, keep));
  } else {
    input = c.extra.front();
  }
  std::vector<std::string> arguments = {"bake", input, "-o", "out.png"};
  if (c.source == Source::File) arguments.insert(arguments.end(), c.extra.begin() + 1, c.extra.end());
  ChildLimits limits;
  limits.dataBytes = c.dataLimit;
  long long peak = 0;
  const CliResult result = RunCliLimited(arguments, folder(), limits, &peak);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(input), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_FALSE(FileExists(Path("out.png")));
  EXPECT_LT(peak, kPeakLimit) << "peak memory " << (peak >> 20) << " MiB";
}

TEST_P(DamagedInputTest, RefusedWithExitOneAndNoOutput) { Check(); }

// Cuts: per mille of the file kept, or 1000 + bytes dropped from the end.
const DamagedCase kCuts[] = {
    {"jpeg without its end marker", Source::JpegCut, 1002, "damaged", {}},
    {"jpeg cut 16 bytes before the end", Source::JpegCut, 1016, "damaged", {}},
    {"jpeg cut 100 bytes before the end", Source::JpegCut, 1100, "damaged", {}},
    {"jpeg cut at nine tenths", Source::JpegCut, 900, "damaged", {}},
    {"jpeg cut at half", Source::JpegCut, 500, "damaged", {}},
    {"tiff cut 1 byte before the end", Source::TiffCut, 1001, "cannot read", {}},
    {"tiff cut at nine tenths", Source::TiffCut, 900, "cannot read", {}},
    {"tiff cut at half", Source::TiffCut, 500, "cannot read", {}},
    {"tiff cut at a tenth", Source::TiffCut, 100, "cannot read", {}},
};
INSTANTIATE_TEST_SUITE_P(Cuts, DamagedInputTest, ::testing::ValuesIn(kCuts), NameFromWhy());

class HostileInputTest : public DamagedInputTest {
 protected:
  void SetUp() override {
    DamagedInputTest::SetUp();
    // An empty deflate stream: nowhere near 4 GiB of rows.
    WriteFileBytes(Path("bomb.png"), ClaimingPng(32767, 32767, std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)));
    WriteFileBytes(Path("bomb.tif"), ClaimingTiff(32767, 32767, 16));
    if (HavePictureLibrary()) {
      WritePicture(Path("small.jpg"), PatternPicture(64, 48, 3));
      WriteFileBytes(Path("bomb.jpg"), PatchedJpegSize(ReadFileBytes(Path("small.jpg")), 32000, 32000));
    }
    // Plenty of (meaningless) compressed data for 8192 x 8192 RGBA: only
    // the memory limit stands in its way.
    WriteFileBytes(Path("large.png"), ClaimingPng(8192, 8192, std::string(300 << 10, '\x55')));
    WritePicture(Path("fine.png"), PatternPicture(64, 48, 3));
  }
};

TEST_P(HostileInputTest, RefusedBeforeDecoding) { Check(); }

const DamagedCase kHostile[] = {
    {"png of 69 bytes claiming 32767 x 32767", Source::File, 0, "cannot hold", {"bomb.png"}},
    {"jpeg of a few kilobytes claiming 32000 x 32000", Source::File, 0, "cannot hold", {"bomb.jpg"}},
    {"tiff with a 16 byte strip claiming 32767 x 32767", Source::File, 0, "cannot hold", {"bomb.tif"}},
    {"max pixels below the picture", Source::File, 0, "more than --max-pixels 3071",
     {"fine.png", "--max-pixels", "3071"}},
    {"picture larger than the memory allowed", Source::File, 0, "this machine allows", {"large.png"},
     256ll << 20},
};
INSTANTIATE_TEST_SUITE_P(Hostile, HostileInputTest, ::testing::ValuesIn(kHostile), NameFromWhy());
ORBISFOLD_SMOKE("Hostile/HostileInputTest.RefusedBeforeDecoding/0_*");

class SizeLimitTest : public CliTest {};

TEST_F(SizeLimitTest, ParallelBakesEachCountOnTheirShareOfTheMemory) {
  ORBISFOLD_LINUX_ONLY("the memory limit is set with setrlimit");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit a data limit";
#endif
  // 8192 x 8192 RGBA needs about 512 MiB; under a 1 GiB limit one bake may
  // try, three at once may not.
  const std::string large = ClaimingPng(8192, 8192, std::string(300 << 10, '\x55'));
  for (const char* name : {"a.png", "b.png", "c.png"}) WriteFileBytes(Path(name), large);
  MakeFolder(Path("out"));
  ChildLimits limits;
  limits.dataBytes = 1ll << 30;
  const CliResult three = RunCliLimited({"bake", "a.png", "b.png", "c.png", "-o", "out", "-j", "3"}, folder(), limits);
  EXPECT_EQ(three.exitCode, 1) << three.err;
  EXPECT_NE(three.err.find("for each of 3 bakes at once"), std::string::npos) << three.err;
  const CliResult one = RunCliLimited({"bake", "a.png", "-o", "one.png"}, folder(), limits);
  EXPECT_EQ(one.exitCode, 1) << one.err;  // its data is no picture
  EXPECT_EQ(one.err.find("bakes at once"), std::string::npos) << one.err;
  EXPECT_EQ(one.err.find("this machine allows"), std::string::npos) << one.err;
}

TEST_F(SizeLimitTest, MaxPixelsAtThePictureSizeStillBakes) {
  WritePicture(Path("fine.png"), PatternPicture(64, 48, 3));
  const CliResult result = Run({"bake", "fine.png", "-o", "out.png", "--max-pixels", "3072"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(FileExists(Path("out.png")));
}

}  // namespace
