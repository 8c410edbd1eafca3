// A fast path for reading the pixels of plain 8-bit PNG files: the whole
// compressed stream is inflated in one call (libdeflate, or zlib in a
// build without it) and the row filters are undone in place. Anything else
// (palettes, 16 bits, interlacing, transparency chunks, colour profiles)
// is left to the general reader of the picture library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/document.h"

enum class FastPngResult {
  Read,          // the pixels are in `pixels`
  NotHandled,    // not a file for this path; nothing was written
  Failed,        // a damaged file; `error` says why
};

// Reads `path` as `width` x `height` pixels of `channels` 8-bit samples
// (1 gray, 2 gray+alpha, 3 RGB, 4 RGBA), rows contiguous, into `pixels`,
// which it sizes. Untouched unless the result is Read.
FastPngResult ReadFastPng(const std::string& path, int32_t width, int32_t height, int channels,
                          std::vector<uint8_t>* pixels, std::string* error);

// Sides beyond this are left to the general reader (the filter takes no more).
constexpr int32_t kMaxPlainSide = 32767;

// A plain PNG file read without the picture library, with what it says
// about itself that the library would turn into attributes.
struct PlainPng {
  int32_t width = 0;
  int32_t height = 0;
  int channels = 0;              // 1 gray, 2 gray+alpha, 3 RGB, 4 RGBA
  PixelBytes pixels;             // rows contiguous
  bool hasResolution = false;    // a pHYs chunk
  uint32_t xPixelsPerUnit = 0;
  uint32_t yPixelsPerUnit = 0;
  uint8_t resolutionUnit = 0;    // 1: per metre; 0: aspect ratio only
  std::vector<std::string> textKeywords;  // of the text chunks, in file order
};

// Reads any plain 8-bit PNG whose sides the filter takes. Files whose
// metadata the library decodes in ways of its own (a gamma without sRGB, a
// colour profile, Exif) are NotHandled too, so both readers describe a
// file alike.
FastPngResult ReadPlainPng(const std::string& path, PlainPng* png, std::string* error);
