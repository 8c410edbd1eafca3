// The geometry and addressing of one delivered chunk, shared by the bake
// routines, the template fill and the resampler.
#pragma once

#include <cstdint>

#include "plugin/bake_parameters.h"
#include "plugin/plugin_globals.h"

// pi/2 as the engine uses it everywhere; one output column spans this many
// angle steps.
constexpr double kHalfPi = 1.5707963267948966;

// The sizes of fillColor and of the resampler's sum buffer.
constexpr int kMaxPlanes = 64;

// Rows are counted from the top of the area: the whole area a band loop
// walks, or the chunk itself outside one. The geometry comes from the
// area; the band decides which output rows [firstRow, endRow) are made.
struct ChunkFrame {
  int32_t columns;  // output chunk width, the area's width
  int32_t rows;     // the area's height: every row of the bake's geometry
  int32_t firstRow; // the band's output rows, within the area
  int32_t endRow;
  int32_t outTop;   // area row of the output buffer's first row
  int32_t inTop;    // input row (in input pixels) of the input buffer's first row
  int32_t maskTop;  // the same for the mask buffer
  int32_t planes;   // bytes per output pixel, and bytes moved per pixel
  int32_t inStride; // bytes per input pixel
  int32_t m;        // input and mask pixels per output pixel (subsampling)

  const uint8_t* inData;
  int32_t inRowBytes;
  uint8_t* outData;
  int32_t outRowBytes;
  const uint8_t* maskData;  // null when the host delivered no mask
  int32_t maskRowBytes;

  bool checkSelection;  // a mask is present and the selection is honoured
  int32_t subdivide;    // gSubdivide clamped to kSubdivideMin..kSubdivideMax
  int32_t taperRatio;   // gTaperRatio clamped to kTaperRatioMin..kTaperRatioMax
};

// Colour planes that take part in the channel reversal: expectedPlanes,
// but never more than the pixel holds, so a reversal never reaches past it.
int32_t ReversedPlanes(const FilterRecord* record, int16_t expectedPlanes);

// The subsampling factor of the current chunk. Under the GIMP bridge a
// chunk that does not span filterRect from its left edge steps through the
// input by ScaleFactor, but only when that factor is at least 1 and the
// delivered input and mask really cover the stepped area; otherwise 1.
int32_t SubsamplingFactor(const FilterRecord* record, const BakeParameters* params);

// Reads the chunk frame from the current FilterRecord and parameters.
ChunkFrame ReadChunkFrame(PluginGlobals* globals);

// The input row (in input pixels) at which the delivered input starts,
// counted from the area's top: 0 outside a band loop.
int32_t InputTopRow(const PluginGlobals* globals);

// Pixel (r, c) with r an area row.
inline const uint8_t* InputPixel(const ChunkFrame& f, int32_t r, int32_t c) {
  return f.inData + (static_cast<intptr_t>(r) * f.m - f.inTop) * f.inRowBytes +
         static_cast<intptr_t>(c) * f.m * f.inStride;
}

inline uint8_t* OutputPixel(const ChunkFrame& f, int32_t r, int32_t c) {
  return f.outData + static_cast<intptr_t>(r - f.outTop) * f.outRowBytes + static_cast<intptr_t>(c) * f.planes;
}

// True when the output pixel (r, c) lies outside the selection and the
// selection is honoured: such a pixel keeps its input.
inline bool PixelProtected(const ChunkFrame& f, int32_t r, int32_t c) {
  return f.checkSelection &&
         f.maskData[(static_cast<intptr_t>(r) * f.m - f.maskTop) * f.maskRowBytes +
                    static_cast<intptr_t>(c) * f.m] == 0;
}

// Polls the host's abortProc once; on a cancel sets gResult to
// userCanceledErr and returns true.
bool ChunkCancelled(PluginGlobals* globals);

// Reports progress when asked to.
inline void ReportChunkProgress(PluginGlobals* globals, uint8_t reportProgress, int32_t done,
                                int32_t total) {
  ProgressProc progress = globals->filterRecord->progressProc;
  if (reportProgress && progress) progress(done, total);
}

// floor(x) as a double, then as a 32-bit integer; values outside the
// 32-bit range (and not-a-number) come out as INT32_MIN, which every range
// test of the engine rejects.
inline int32_t FloorToInt(double x) {
  double f = __builtin_floor(x);
  if (!(f >= -2147483648.0 && f < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(f);
}
