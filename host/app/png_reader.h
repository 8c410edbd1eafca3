// A fast path for reading the pixels of plain 8-bit PNG files: the whole
// compressed stream is inflated in one call (libdeflate) and the row
// filters are undone in place. Anything else (palettes, 16 bits,
// interlacing, transparency chunks), and every file in a build without
// libdeflate, is left to the general reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
