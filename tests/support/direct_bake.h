// Calls the engine directly on a picture's pixels: one chunk covering the
// whole picture, with a hand-made FilterRecord and parameters record, as a
// host's single band would present it. What the command produces must be
// byte-identical to this. Header-only, so the benchmark can use it too.
#pragma once

#include <cstdint>
#include <vector>

#include "bake/filter_rect.h"
#include "plugin/bake_parameters.h"
#include "plugin/plugin_globals.h"

struct DirectBakeSettings {
  uint32_t primType = primtypeCylinder;
  int16_t subdivide = 1;
  int16_t taperRatio = 100;
  uint32_t interpolation = 0;
  bool wrap = false;
  bool makeTemplate = false;
  bool entireImage = false;
  bool premiere = false;  // the host is Adobe Premiere: colour planes in reverse order
  uint8_t backColor[4] = {255, 255, 255, 255};
  TestAbortProc abortProc = nullptr;  // polled once per sample; null: never cancels
};

namespace direct_bake_detail {
inline Boolean NeverAbort() { return 0; }
inline void IgnoreProgress(int32_t, int32_t) {}
}  // namespace direct_bake_detail

// Bakes `pixels` (width x height, `planes` bytes per pixel) and returns the
// output; pixels the bake does not write keep the input's values. `mask`
// (width x height, nonzero selected) may be null. The result word is left
// in `result`.
inline std::vector<uint8_t> DirectBake(const std::vector<uint8_t>& pixels, int32_t width,
                                       int32_t height, int16_t planes, int16_t imageMode,
                                       const DirectBakeSettings& settings,
                                       const uint8_t* mask = nullptr, OSErr* result = nullptr) {
  std::vector<uint8_t> output = pixels;
  std::vector<uint8_t> input = pixels;

  BakeParameters parameters = {};
  parameters.gSubdivide = settings.subdivide;
  parameters.gTaperRatio = settings.taperRatio;
  parameters.gChunkRows = int16_t(height);
  parameters.ScaleFactor = 1;
  parameters.gPrimType = settings.primType;
  parameters.gInterpolationMode = settings.interpolation;
  parameters.gInterpolationWrap = settings.wrap ? 1 : 0;
  parameters.gMakeTemplate = settings.makeTemplate ? 1 : 0;
  parameters.gIgnoreSelection = settings.entireImage ? 1 : 0;
  parameters.gHostIsPremiere = settings.premiere ? 1 : 0;
  char* block = reinterpret_cast<char*>(&parameters);

  const Rect whole = {0, 0, int16_t(height), int16_t(width)};
  FilterRecord record = {};
  record.abortProc = settings.abortProc ? settings.abortProc : direct_bake_detail::NeverAbort;
  record.progressProc = direct_bake_detail::IgnoreProgress;
  record.parameters = &block;
  record.imageSize = {int16_t(height), int16_t(width)};
  record.planes = planes;
  record.filterRect = whole;
  for (int p = 0; p < 4; ++p) record.backColor[p] = settings.backColor[p];
  record.inRect = whole;
  record.outRect = whole;
  record.maskRect = whole;
  record.inLoPlane = 0;
  record.inHiPlane = int16_t(planes - 1);
  record.outLoPlane = 0;
  record.outHiPlane = int16_t(planes - 1);
  record.inData = input.data();
  record.inRowBytes = width * planes;
  record.outData = output.data();
  record.outRowBytes = width * planes;
  record.haveMask = mask ? 1 : 0;
  record.maskData = const_cast<uint8_t*>(mask);
  record.maskRowBytes = mask ? width : 0;
  record.imageMode = imageMode;
  record.inputRate = 1 << 16;
  record.maskRate = 1 << 16;

  int16_t resultWord = noErr;
  PluginGlobals globals = {};
  globals.result = &resultWord;
  globals.filterRecord = &record;
  DoFilterRect(&globals, 1);
  if (result) *result = resultWord;
  return output;
}
