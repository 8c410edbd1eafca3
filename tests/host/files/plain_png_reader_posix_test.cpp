// The command's PNG reader on files made here from filtered rows: every
// filter on every pixel size gives the pixels the plain byte-wise loops
// give (pictures narrower than they are tall, whose rows the reader's
// wide loads and stores reach past; a picture of several megabytes, which
// the reader inflates in pieces while it unfilters), and a damaged stream
// or an unknown filter is refused with the reason.
//
// Linux only: the picture library (OpenImageIO has no MinGW build) and the
// command's readers in one process; tests/e2e_command tests the PNG code
// over zlib under wine.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_file.h"
#include "host/files/png_reader.h"

namespace {

void Append32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(value >> shift));
}

void AppendChunk(std::string* out, const char* type, const std::string& data) {
  Append32(out, uint32_t(data.size()));
  const size_t at = out->size();
  out->append(type, 4);
  *out += data;
  Append32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out->data() + at), uInt(data.size() + 4))));
}

std::string Compressed(const std::string& bytes, int level) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            uLong(bytes.size()), level);
  out.resize(size);
  return out;
}

// A file of `stream` (zlib data) in IDAT chunks of 64 KiB.
std::string PngFile(int width, int height, int channels, const std::string& stream) {
  static const char kColorType[5] = {0, 0, 4, 2, 6};
  std::string header;
  Append32(&header, uint32_t(width));
  Append32(&header, uint32_t(height));
  header += {char(8), kColorType[channels], 0, 0, 0};
  std::string file = "\x89PNG\r\n\x1a\n";
  AppendChunk(&file, "IHDR", header);
  for (size_t at = 0; at < stream.size(); at += 65536) AppendChunk(&file, "IDAT", stream.substr(at, 65536));
  AppendChunk(&file, "IEND", "");
  return file;
}

// Filtered rows of noise, the filter of row y being filterOf(y).
std::string FilteredRows(int width, int height, int channels, int (*filterOf)(int)) {
  std::string rows;
  uint32_t state = 2463534242u;
  for (int y = 0; y < height; ++y) {
    rows.push_back(char(filterOf(y)));
    for (int i = 0; i < width * channels; ++i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      rows.push_back(char(state >> 24));
    }
  }
  return rows;
}

// The filters undone byte by byte, as the format defines them.
std::vector<uint8_t> Unfiltered(const std::string& rows, int width, int height, int channels) {
  const size_t rowBytes = size_t(width) * size_t(channels);
  std::vector<uint8_t> out(rowBytes * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = reinterpret_cast<const uint8_t*>(rows.data()) + size_t(y) * (rowBytes + 1);
    uint8_t* row = &out[size_t(y) * rowBytes];
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= size_t(channels) ? row[i - channels] : 0;
      const int b = y > 0 ? row[i - rowBytes] : 0;
      const int c = y > 0 && i >= size_t(channels) ? row[i - rowBytes - channels] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int predicted[5] = {0, a, b, (a + b) / 2, (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c};
      row[i] = uint8_t(line[1 + i] + predicted[line[0]]);
    }
  }
  return out;
}

std::string ScratchFile(const std::string& bytes) { return ScratchPngFile(bytes); }

FastPngResult Read(const std::string& bytes, PlainPng* png, std::string* error) {
  const std::string path = ScratchFile(bytes);
  const FastPngResult result = ReadPlainPng(path, png, error);
  std::remove(path.c_str());
  return result;
}

int EveryFilter(int y) { return y % 5; }
int SubThenPaeth(int y) { return y % 2 ? 4 : 1; }

TEST(PlainPngReaderTest, EveryFilterGivesThePlainLoopsPixels) {
  struct Shape {
    int width, height;
  };
  for (int channels = 1; channels <= 4; ++channels) {
    for (const Shape shape : {Shape{1, 300}, Shape{2, 300}, Shape{3, 101}, Shape{37, 40}}) {
      SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(shape.width) + " x " +
                   std::to_string(shape.height));
      const std::string rows = FilteredRows(shape.width, shape.height, channels, EveryFilter);
      PlainPng png;
      std::string error;
      ASSERT_EQ(Read(PngFile(shape.width, shape.height, channels, Compressed(rows, 6)), &png, &error),
                FastPngResult::Read)
          << error;
      const std::vector<uint8_t> expected = Unfiltered(rows, shape.width, shape.height, channels);
      EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), expected.begin(), expected.end()));
    }
  }
}

TEST(PlainPngReaderTest, APictureOfSeveralMegabytesReadsWhole) {
  // Over six megabytes of filtered rows: inflated in several pieces, and
  // rows that straddle the pieces' ends.
  const int width = 1531, height = 1013, channels = 4;
  const std::string rows = FilteredRows(width, height, channels, SubThenPaeth);
  for (int level : {1, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlainPng png;
    std::string error;
    ASSERT_EQ(Read(PngFile(width, height, channels, Compressed(rows, level)), &png, &error), FastPngResult::Read)
        << error;
    const std::vector<uint8_t> expected = Unfiltered(rows, width, height, channels);
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), expected.begin(), expected.end()));
  }
}

TEST(PlainPngReaderTest, DamagedStreamsAndUnknownFiltersAreRefused) {
  const int width = 300, height = 200, channels = 3;
  const std::string rows = FilteredRows(width, height, channels, EveryFilter);
  std::string badFilter = rows;
  badFilter[size_t(57) * (width * channels + 1)] = 7;
  const std::string whole = Compressed(rows, 6);
  struct Case {
    const char* reason;
    std::string stream;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"the stream cut short", whole.substr(0, whole.size() / 2), "damaged or ends early"},
      {"the stream without its checksum", whole.substr(0, whole.size() - 4), "damaged or ends early"},
      {"a stream longer than the picture", Compressed(rows + std::string(100, '\0'), 6), "damaged or ends early"},
      {"a stream shorter than the picture", Compressed(rows.substr(0, rows.size() - 1), 6), "damaged or ends early"},
      {"a wrong checksum", whole.substr(0, whole.size() - 1) + char(whole.back() ^ 1), "damaged or ends early"},
      {"an unknown filter", Compressed(badFilter, 6), "row 57 has an unknown filter"},
      {"an unknown filter in a stream cut short", Compressed(badFilter, 6).substr(0, whole.size() * 3 / 4),
       "damaged or ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    PlainPng png;
    std::string error;
    EXPECT_EQ(Read(PngFile(width, height, channels, c.stream), &png, &error), FastPngResult::Failed);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(png.pixels.empty());
  }
}

}  // namespace
