// A fast writer for 8-bit PNG files. The rows are split into bands that
// are filtered and deflated on several threads at once, each band as an
// independent run of deflate blocks ending on a byte boundary, so the bands
// join into one valid zlib stream (the checksums are combined). The Sub
// filter and the fastest level: several times faster than a
// single-threaded encoder at its default settings, with files a little
// larger. (On the pictures this tool bakes, Sub both deflates faster and
// gives smaller files than Up.) Where libdeflate is built in, level 1
// deflates each band in small independent pieces with it, about twice as
// fast as zlib; other levels, and builds without it, use zlib.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PngMetadata {
  std::string colorSpace;      // "sRGB", "Linear", or another name with `gamma`
  float gamma = 0;             // encoding gamma (e.g. 2.2); 0: none
  std::vector<uint8_t> iccProfile;
  float xResolution = 0;       // 0: none
  float yResolution = 0;
  std::string resolutionUnit;  // "in"/"inch", "cm", "m"/"meter", or another word (aspect only)
  float pixelAspect = 0;       // 0: none
  bool hasTime = false;        // a tIME chunk
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // tEXt chunks, keyword and text, in this order (keywords as the format
  // takes them: 1 to 79 printable Latin-1 characters).
  std::vector<std::pair<std::string, std::string>> texts;
};

// Writes `channels` (1 gray, 2 gray+alpha, 3 RGB, 4 RGBA) interleaved
// 8-bit samples, `pixelStride` bytes apart (>= channels), rows contiguous.
// `level` is the deflate level, 0..9. False with a message on failure.
bool WriteFastPng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int channels, int pixelStride, const PngMetadata& metadata, int level,
                  std::string* error);
