// The command's PNG encoder and decoder as the command has them: over zlib
// in the Windows build (it has no libdeflate), which runs this suite under
// wine, and over libdeflate where it is installed. Pictures of every
// channel count, odd sizes and several bands, each level class, are
// written and read back to the same pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/png_reader.h"
#include "host/files/png_writer.h"

namespace {

struct Shape {
  int32_t width, height;
  int channels, stride, level;
};

// Bytes that differ in every sample, so a shifted row or plane shows.
std::vector<uint8_t> PictureOf(const Shape& s) {
  std::vector<uint8_t> pixels(size_t(s.width) * size_t(s.height) * size_t(s.stride));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 2654435761u) >> 13);
  return pixels;
}

TEST(PngOverZlib, WrittenPicturesReadBackToTheirPixels) {
  const Shape shapes[] = {
      {1, 1, 1, 1, 1},       {37, 29, 2, 2, 1},  {37, 29, 3, 4, 9},
      {640, 2000, 4, 4, 1},  // several bands of rows
      {513, 700, 3, 3, 0},   // stored blocks
      {300, 301, 1, 4, 6},
  };
  const std::string folder = ORBISFOLD_BINARY_DIR "/png_zlib";
  std::filesystem::create_directories(folder);
  for (const Shape& s : shapes) {
    const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height) + " of " +
                             std::to_string(s.channels) + " in " + std::to_string(s.stride) + ", level " +
                             std::to_string(s.level);
    const std::string path = folder + "/picture.png";
    const std::vector<uint8_t> pixels = PictureOf(s);
    std::string error;
    ASSERT_TRUE(WriteFastPng(path, pixels.data(), s.width, s.height, s.channels, s.stride, PngMetadata{},
                             s.level, &error))
        << name << ": " << error;
    PlainPng png;
    ASSERT_EQ(ReadPlainPng(path, &png, &error), FastPngResult::Read) << name << ": " << error;
    ASSERT_EQ(png.width, s.width) << name;
    ASSERT_EQ(png.height, s.height) << name;
    ASSERT_EQ(png.channels, s.channels) << name;
    for (size_t p = 0; p < size_t(s.width) * size_t(s.height); ++p) {
      for (int c = 0; c < s.channels; ++c) {
        const uint8_t expected = pixels[p * size_t(s.stride) + size_t(c)];
        const uint8_t got = png.pixels[p * size_t(s.channels) + size_t(c)];
        ASSERT_EQ(got, expected) << name << ": pixel " << p << ", channel " << c;
      }
    }
    std::remove(path.c_str());
  }
}

TEST(PngOverZlib, ACutStreamIsADamagedFile) {
  const Shape s{200, 100, 3, 3, 1};
  const std::vector<uint8_t> pixels = PictureOf(s);
  const std::string path = ORBISFOLD_BINARY_DIR "/png_zlib_cut.png";
  std::string error;
  ASSERT_TRUE(WriteFastPng(path, pixels.data(), s.width, s.height, s.channels, s.stride, PngMetadata{}, 1, &error));
  // Half the file: the zlib stream ends before the last row.
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, size / 2);
  PlainPng png;
  EXPECT_NE(ReadPlainPng(path, &png, &error), FastPngResult::Read);
  std::remove(path.c_str());
}

}  // namespace
