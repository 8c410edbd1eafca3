// Pixel operations of the engine: whole-pixel copies, and the path of input
// pixels through a per-plane sum of doubles back to bytes that resampling
// takes. Every operation moves `planes` bytes, from the last plane down to
// plane 0. With gHostIsPremiere set, plane p is taken from position
// expectedPlanes - 1 - p for the leading colour planes (the host stores
// them in reverse order); extra planes keep their position. A host's input
// and output buffers share one plane order, so a resampled pixel, reversed
// on fetch and again on store, and an input pixel copied whole keep it;
// only the fill colour, made from the host's background colour rather than
// from its buffers, is reversed on its way into the output.
#pragma once

#include <cstdint>

#include "plugin/plugin_globals.h"

// One sum per plane, shared by every ResamplePixel call of the module.
extern double sampleSum[64];

// An input pixel to the output, every plane in place.
void CopyPixel(PluginGlobals* globals, uint8_t* dst, const uint8_t* src);

// The fill colour to the output, in the host's plane order.
void CopyFillColor(PluginGlobals* globals, int16_t expectedPlanes, uint8_t* dst, const uint8_t* fillColor);

// x and y index the input in input pixels (already multiplied by the
// subsampling factor), y counted from the area's top; within a band loop
// the delivered input starts at the band's first input row.
void FetchPixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t x, int32_t y, double* sum);
void AccumulatePixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t x, int32_t y,
                     double* sum, double weight);

// Clamps each sum to 0..255 and truncates it toward zero (not-a-number
// stores 0).
void StorePixel(PluginGlobals* globals, int16_t expectedPlanes, uint8_t* dst, const double* sum);

// Builds dst from the input at the fractional position (x, y), in input
// pixels of a width x height input, with the resampling mode and wraparound
// of the parameters record. Leaves dst alone when the position lies outside
// the input. Pixel i covers [i, i + 1), so bilinear and bicubic weigh it at
// its centre i + 0.5: they read at x - 0.5, and at y - 0.5 when
// `continuousRows` says the bake computes its source row continuously (the
// sphere and the globe); the cylinder's source row is the row itself.
void ResamplePixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t width, int32_t height,
                   uint8_t* dst, double x, double y, bool continuousRows);

// The column a resampling tap c reads: clamped to the picture, or with
// wraparound taken around its width (-1 reads width - 1, width reads 0).
inline int32_t TapColumn(int32_t c, int32_t width, bool wrap) {
  if (wrap) return ((c % width) + width) % width;
  return c < 0 ? 0 : c >= width ? width - 1 : c;
}

// The row a tap r reads: rows are always clamped, never wrapped.
inline int32_t TapRow(int32_t r, int32_t height) { return r < 0 ? 0 : r >= height ? height - 1 : r; }

// The cubic convolution weight (a = -1) of a distance 0 <= d <= 2, evaluated
// in the exact order the resampler uses.
inline double CubicWeight(double d) {
  if (d < 1.0) return (d - 1.0) * ((d * d - d) - 1.0);
  return (-(d - 1.0)) * (d - 2.0) * (d - 2.0);
}

// A byte from a resampled sum: 0 below 0 (and for not-a-number), 255 above
// 255, truncated toward zero in between.
inline uint8_t SumToByte(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 255.0) return 255;
  return static_cast<uint8_t>(static_cast<int32_t>(v));
}
