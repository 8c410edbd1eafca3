// The command's own PNG reader and writer: every row filter a PNG may use
// reads back to the same pixels, a file only the library accepts is still
// read, and a damaged file is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

class PngPathsTest : public CliTest {};

// Every sample independent of its neighbours, so that each filter's
// predictor takes every one of its choices.
Picture NoisePicture(int width, int height, int channels) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  picture.pixels.resize(size_t(width) * height * channels);
  uint32_t state = 2463534242u;
  for (uint8_t& sample : picture.pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    sample = uint8_t(state >> 24);
  }
  return picture;
}

TEST_F(PngPathsTest, EveryRowFilterReadsBackTheSamePixels) {
  for (int channels = 1; channels <= 4; ++channels) {
    // A smooth pattern, and noise of an odd width (whole vectors and a
    // remainder in every row).
    for (const Picture& source : {PatternPicture(53, 29, channels), NoisePicture(203, 17, channels)}) {
      std::string reference;
      for (int filter = 0; filter <= 4; ++filter) {
        const std::string input = "f" + std::to_string(filter) + ".png";
        WritePngWithFilter(Path(input), source, filter);
        // The same pixels bake to the same bytes, whichever filter stored them.
        const CliResult result = Run({"bake", input, "-o", "out.png", "--force", "--type", "globe"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string bytes = ReadFileBytes(Path("out.png"));
        if (reference.empty()) reference = bytes;
        EXPECT_EQ(bytes, reference) << channels << " channels, " << source.width << " wide, filter " << filter;
      }
    }
  }
}

ORBISFOLD_SMOKE("PngPathsTest.WrittenFileReadsBackExactlyAndKeepsItsChannels");
TEST_F(PngPathsTest, WrittenFileReadsBackExactlyAndKeepsItsChannels) {
  // The fast default writer and the library's writer (asked for with a
  // compression level) must store the same pixels: in one band, and (the
  // last picture, over 4 MB of rows) in several bands deflated apart and
  // joined into one stream.
  const std::vector<Picture> pictures = {PatternPicture(300, 200, 1), PatternPicture(300, 200, 2),
                                         PatternPicture(300, 200, 3), PatternPicture(300, 200, 4),
                                         NoisePicture(1200, 1000, 4)};
  for (const Picture& picture : pictures) {
    const int channels = picture.channels;
    WritePicture(Path("in.png"), picture);
    ASSERT_EQ(Run({"bake", "in.png", "-o", "fast.png", "--force", "--type", "sphere"}).exitCode, 0);
    const Picture fast = ReadPicture(Path("fast.png"));
    EXPECT_EQ(fast.channels, channels);
    ASSERT_EQ(Run({"bake", "in.png", "-o", "small.png", "--force", "--type", "sphere", "--compression", "9"})
                  .exitCode, 0);
    const Picture small = ReadPicture(Path("small.png"));
    EXPECT_EQ(fast.pixels, small.pixels) << picture.width << " x " << picture.height << ", " << channels
                                         << " channels";
  }
}

ORBISFOLD_SMOKE("PngPathsTest.DamagedDataIsRefused");
TEST_F(PngPathsTest, DamagedDataIsRefused) {
  WritePicture(Path("in.png"), PatternPicture(64, 64, 3));
  std::string bytes = ReadFileBytes(Path("in.png"));
  bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
  WriteFileBytes(Path("damaged.png"), bytes);
  const CliResult result = Run({"bake", "damaged.png", "-o", "out.png"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("damaged.png"), std::string::npos) << result.err;
  EXPECT_FALSE(FileExists(Path("out.png")));
}

// Files the library reads although the fast reader refuses them: they must
// bake to the pixels of the same picture stored plainly. The seeds come from the fuzz
// corpus, whose first byte picks the fuzzer's mode.
TEST_F(PngPathsTest, FilesTheFastReaderRefusesStillReadThroughTheLibrary) {
  if (!HavePictureLibrary()) ORBISFOLD_LINUX_ONLY("the general reader is the picture library's");
  for (const char* seed : {"file_damaged_text_chunk",  // an optional chunk with a bad checksum
                           "file_extra_image_data"}) {  // compressed data past the last row
    const std::string corpus =
        ReadFileBytes(std::string(ORBISFOLD_SOURCE_DIR) + "/fuzz/corpus/fast_png/" + seed);
    ASSERT_GT(corpus.size(), 1u) << seed;
    WriteFileBytes(Path("odd.png"), corpus.substr(1));
    WritePicture(Path("plain.png"), ReadPicture(Path("odd.png")));

    const CliResult odd = Run({"bake", "odd.png", "-o", "odd_out.png", "--force", "--type", "sphere"});
    ASSERT_EQ(odd.exitCode, 0) << seed << ": " << odd.err;
    ASSERT_EQ(Run({"bake", "plain.png", "-o", "plain_out.png", "--force", "--type", "sphere"}).exitCode, 0);
    // The pixels: the odd file's text chunks (its software, its history)
    // are kept in its result, which the plain copy does not have.
    EXPECT_EQ(ReadPicture(Path("odd_out.png")).pixels, ReadPicture(Path("plain_out.png")).pixels) << seed;
  }
}

}  // namespace
