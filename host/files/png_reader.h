// A fast path for reading the pixels of plain 8-bit PNG files. Where ISA-L
// is built in, one thread inflates the compressed stream piece by piece
// while the calling thread undoes the row filters of the rows already
// there; otherwise the whole stream is inflated in one call (libdeflate,
// or zlib in a build without it) and the filters are undone in place.
// A transparent colour (tRNS) becomes a transparency plane, as the
// library reads it. Anything else (palettes, 16 bits, interlacing) is left
// to the general reader of the picture library.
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

// A text chunk (tEXt, zTXt or iTXt), decompressed: its keyword and its
// text, up to the first zero byte as the library reads it.
struct PngText {
  std::string keyword;
  std::string text;
};

// A plain PNG file read without the picture library, with what it says
// about itself that the library would turn into attributes. Only the
// chunks before the picture data count, as for the library, which reads
// the attributes when it opens the file.
struct PlainPng {
  int32_t width = 0;
  int32_t height = 0;
  int channels = 0;              // 1 gray, 2 gray+alpha, 3 RGB, 4 RGBA (with a tRNS chunk's plane)
  PixelBytes pixels;             // rows contiguous
  bool hasResolution = false;    // a pHYs chunk
  uint32_t xPixelsPerUnit = 0;
  uint32_t yPixelsPerUnit = 0;
  uint8_t resolutionUnit = 0;    // 1: per metre; 0: aspect ratio only
  bool hasSrgb = false;          // an sRGB chunk
  uint32_t gamma = 0;            // a gAMA chunk's value (100000 / gamma); 0: none
  bool hasTime = false;          // a tIME chunk
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::vector<uint8_t> iccProfile;  // an iCCP chunk's profile, decompressed and checked
  std::vector<PngText> texts;       // the text chunks, in file order
  // What only the picture library describes exactly (Exif or XMP data to
  // decode, a colour profile beside other colour chunks, a chunk it would
  // refuse): a few words for a message; empty when the fields above say
  // everything the library would.
  std::string libraryMetadata;
};

// Reads any plain 8-bit PNG whose sides the filter takes, whatever its
// ancillary chunks.
FastPngResult ReadPlainPng(const std::string& path, PlainPng* png, std::string* error);
