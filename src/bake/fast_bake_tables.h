// The per-chunk tables of the fast bake paths and what their row writers
// share, whichever instruction set those are compiled for.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "bake/chunk_frame.h"
#include "bake/resample_kernels.h"
#include "plugin/bake_parameters.h"

struct SampleTables {
  ChunkFrame f;
  InputView in;
  int32_t samples;   // per row: segments x steps per segment
  double hsegment_half;
  std::unique_ptr<double[]> stepSine;     // per sample: sin(theta) / edge_sine
  std::unique_ptr<double[]> segmentBase;  // per sample: hsegment_size x j
  std::unique_ptr<int32_t[]> columnStart; // samples [columnStart[c], columnStart[c + 1]) land in column c

  // The source column position of sample n on a row of the given radius,
  // added term by term as the plain loop adds it.
  double SourceX(int32_t n, double row_radius) const {
    return ((stepSine[n] * row_radius + hsegment_half) + segmentBase[n]) / kHalfPi;
  }
};

// Builds the tables of the current chunk; false when they cannot be had or
// the sample order is not the one the column search relies on.
// `continuousRows`: the bake computes its source row continuously (the
// sphere and the globe), as ResamplePixel takes it.
bool BuildSampleTables(PluginGlobals* globals, bool continuousRows, SampleTables& t);

// The resampling mode of the parameters record.
ResampleMode ResampleModeOf(const BakeParameters* params);

// Polls abortProc for `count` samples; returns how many passed before a
// cancel (count when none did).
int32_t PollSamples(PluginGlobals* globals, int32_t count);

// CopyPixel's transfer: a protected pixel keeps its input, every plane in place.
inline void CopyProtected(const SampleTables& t, uint8_t* dst, const uint8_t* src) {
  for (int32_t p = 0; p < t.f.planes; ++p) dst[p] = src[p];
}

// One vertical step (or cylinder row) whose samples write an output row.
struct Step {
  double row_radius;
  double y;       // source row position times m, as passed to the resampler
  int32_t limit;  // samples [0, limit) of the step were produced
};

using CylinderRunner = void (*)(PluginGlobals* globals, uint8_t reportProgress, const SampleTables& t);
using EllipseRunner = void (*)(PluginGlobals* globals, uint8_t reportProgress, const SampleTables& t,
                               bool sphere);

struct RowRunners {
  CylinderRunner cylinder;
  EllipseRunner ellipse;
};

// The row loops for a plane count and mode, built for the baseline
// instruction set and for AVX2.
namespace fast_rows_baseline {
RowRunners SelectRunners(int32_t planes, ResampleMode mode);
}
namespace fast_rows_avx2 {
RowRunners SelectRunners(int32_t planes, ResampleMode mode);
}
