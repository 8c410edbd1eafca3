// What the fast bake paths share with their resampling kernels: the input
// as the kernels see it and the store of a sum as a byte.
#pragma once

#include <cmath>
#include <cstdint>

#include "bake/pixel_ops.h"

enum class ResampleMode { Nearest, Bilinear, Bicubic };

struct InputView {
  const uint8_t* data;
  intptr_t rowBytes;
  intptr_t stride;
  int32_t width;   // in input pixels
  int32_t height;  // the area's rows in input pixels: rows clamp to these
  bool wrap;
  int32_t planes;  // used when the kernel is not specialised
  int32_t top;     // input row of the buffer's first row (a band's input starts lower)
  bool continuousRows;  // bilinear and bicubic read rows from pixel centres too

  const uint8_t* Row(int32_t y) const { return data + (y - top) * rowBytes; }
  const uint8_t* At(int32_t x, int32_t y) const { return Row(y) + x * stride; }
};

// Clamp to 0..255 and truncate, as StorePixel does, without branches.
inline uint8_t ClampTruncate(double v) {
  double c = v >= 0.0 ? v : 0.0;  // not-a-number fails the test and stores 0
  c = c > 255.0 ? 255.0 : c;
  return static_cast<uint8_t>(static_cast<int32_t>(c));
}

