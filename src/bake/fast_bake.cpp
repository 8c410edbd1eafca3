// How the fast paths work. Within one output row, samples are produced in
// order of increasing output column, and a later sample that lands in the
// same output pixel overwrites the earlier one; for the sphere and globe,
// the one or two vertical steps that share an output row do the same.
// Only the last sample that writes a pixel decides its bytes. So the fast
// paths first make all of a row's abort polls (the host sees the same
// calls, in the same order), then, column by column, look for that last
// writing sample from the back and resample only it. When a poll reports a
// cancel, the search considers only the samples before that poll, which
// leaves each pixel exactly as the plain loop leaves it when it stops.
//
// Per chunk the sine of each step angle (it depends only on the step, not
// on the row or segment), each sample's segment base and the range of
// samples that land in each output column are tabled. A source position is
// computed with the same operations in the same order as the plain loop,
// from the same doubles, so it is bit for bit the same.
#include "bake/fast_bake.h"

#include <cmath>
#include <memory>
#include <new>

#include "bake/chunk_frame.h"
#include "bake/resample_kernels.h"
#include "plugin/bake_parameters.h"

namespace {

template <typename T>
std::unique_ptr<T[]> TryAllocate(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count ? count : 1]);
}

struct SampleTables {
  ChunkFrame f;
  InputView in;
  int32_t reversed;  // colour planes a protected copy takes in reverse order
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

// Builds the tables; false when they cannot be had or the sample order is
// not the one the column search relies on.
bool BuildTables(PluginGlobals* globals, int16_t expectedPlanes, SampleTables& t) {
  t.f = ReadChunkFrame(globals);
  const ChunkFrame& f = t.f;
  const BakeParameters* params = Parameters(globals);
  const int32_t S = f.subdivide;

  const double hsegment_size = (f.columns * kHalfPi) / S;
  t.hsegment_half = hsegment_size / 2.0;
  const double edge_sine = std::sin(kHalfPi / S);
  const double angle_step = (kHalfPi / t.hsegment_half) / S;

  int32_t steps = 0;  // steps per segment: every k with k < hsegment_size
  if (hsegment_size > 0.0) {
    steps = static_cast<int32_t>(hsegment_size);
    if (steps < hsegment_size) ++steps;
  }
  t.samples = steps * S;
  const int32_t columns = f.columns > 0 ? f.columns : 0;

  t.stepSine = TryAllocate<double>(size_t(t.samples));
  t.segmentBase = TryAllocate<double>(size_t(t.samples));
  t.columnStart = TryAllocate<int32_t>(size_t(columns) + 1);
  if (!t.stepSine || !t.segmentBase || !t.columnStart) return false;

  int32_t column = 0;  // next column whose first sample is still to be found
  int32_t previous = 0;
  for (int32_t j = 0, n = 0; j < S; ++j) {
    const double segment_base = hsegment_size * j;
    for (int32_t k = 0; k < steps; ++k, ++n) {
      const int32_t outCol = FloorToInt((k + segment_base) / kHalfPi);
      if (outCol < previous || outCol >= columns) return false;
      previous = outCol;
      while (column <= outCol) t.columnStart[column++] = n;
      t.stepSine[n] = std::sin((k - t.hsegment_half) * angle_step) / edge_sine;
      t.segmentBase[n] = segment_base;
    }
  }
  while (column <= columns) t.columnStart[column++] = t.samples;

  t.in = {f.inData, intptr_t(f.inRowBytes), intptr_t(f.inStride), f.columns * f.m, f.rows * f.m,
          params->gInterpolationWrap != 0, f.planes};
  t.reversed = params->gHostIsPremiere ? ReversedPlanes(globals->filterRecord, expectedPlanes) : 0;
  if (t.reversed < 0) t.reversed = 0;
  return true;
}

// Polls abortProc for `count` samples; returns how many passed before a
// cancel (count when none did).
int32_t PollSamples(PluginGlobals* globals, int32_t count) {
  TestAbortProc abort = globals->filterRecord->abortProc;
  if (!abort) return count;
  for (int32_t n = 0; n < count; ++n)
    if ((abort() & 0xFF) != 0) return n;
  return count;
}

// CopyPixel's transfer, with the channel order of a Premiere host.
inline void CopyProtected(const SampleTables& t, uint8_t* dst, const uint8_t* src) {
  const int32_t rev = t.reversed;
  for (int32_t p = 0; p < t.f.planes; ++p) dst[p] = src[p < rev ? rev - 1 - p : p];
}

// One vertical step (or cylinder row) whose samples write an output row.
struct Step {
  double row_radius;
  double y;        // source row position times m, as passed to the resampler
  int32_t srcRow;  // source row of protected copies
  int32_t limit;   // samples [0, limit) of the step were produced
};

// Cylinder row: a protected column takes its input pixel whatever the
// source position; otherwise the last sample whose source column is in
// range and that passes the resampler's bounds test.
template <int P, ResampleMode Mode>
void WriteCylinderRow(const SampleTables& t, int32_t i, const Step& step) {
  const ChunkFrame& f = t.f;
  const double columns = f.columns;
  const double width = t.in.width;
  for (int32_t c = 0; c < f.columns; ++c) {
    const int32_t first = t.columnStart[c];
    int32_t end = t.columnStart[c + 1];
    if (end > step.limit) end = step.limit;
    if (end <= first) continue;
    uint8_t* dst = OutputPixel(f, i, c);
    if (PixelProtected(f, i, c)) {
      CopyProtected(t, dst, InputPixel(f, i, c));
      continue;
    }
    for (int32_t n = end - 1; n >= first; --n) {
      const double srcX = t.SourceX(n, step.row_radius);
      // 0 <= floor(srcX) < columns, tested on the double itself.
      if (!(srcX >= 0.0 && srcX < columns)) continue;
      const double x = srcX * f.m;
      if (!(x < width)) continue;
      ResampleKnown<P, Mode>(t.in, dst, x, step.y);
      break;
    }
  }
}

// Sphere and globe output row, from the steps that share it (in order):
// the last step with a writing sample decides, and within it the last
// sample whose source column is in range (a protected pixel then copies,
// otherwise it resamples when the position passes the bounds test).
template <int P, ResampleMode Mode>
void WriteEllipseRow(const SampleTables& t, int32_t outRow, const Step* steps, int32_t count) {
  const ChunkFrame& f = t.f;
  const double columns = f.columns;
  const double width = t.in.width;
  const double height = t.in.height;
  for (int32_t c = 0; c < f.columns; ++c) {
    const int32_t first = t.columnStart[c];
    const bool isProtected = PixelProtected(f, outRow, c);
    uint8_t* dst = OutputPixel(f, outRow, c);
    bool written = false;
    for (int32_t s = count - 1; s >= 0 && !written; --s) {
      const Step& step = steps[s];
      int32_t end = t.columnStart[c + 1];
      if (end > step.limit) end = step.limit;
      for (int32_t n = end - 1; n >= first; --n) {
        const double srcX = t.SourceX(n, step.row_radius);
        if (!(srcX >= 0.0 && srcX < columns)) continue;
        if (isProtected) {
          CopyProtected(t, dst, InputPixel(f, step.srcRow, c));
          written = true;
          break;
        }
        const double x = srcX * f.m;
        if (!(x < width && step.y < height)) continue;
        ResampleKnown<P, Mode>(t.in, dst, x, step.y);
        written = true;
        break;
      }
    }
  }
}

template <int P, ResampleMode Mode>
void RunCylinder(PluginGlobals* globals, uint8_t reportProgress, const SampleTables& t) {
  const ChunkFrame& f = t.f;
  const double hsegment_half = t.hsegment_half;
  const double taper = f.taperRatio / 100.0;
  for (int32_t i = 0; i < f.rows; ++i) {
    ReportChunkProgress(globals, reportProgress, i, f.rows);
    double row_radius = hsegment_half;
    if (f.rows > 1)
      row_radius = hsegment_half - ((hsegment_half - 1.0) * taper) * double((f.rows - 1) - i) /
                                       double(f.rows - 1);
    const Step step{row_radius, double(i * f.m), i, PollSamples(globals, t.samples)};
    WriteCylinderRow<P, Mode>(t, i, step);
    if (step.limit < t.samples) {
      gResult(globals) = userCanceledErr;
      return;
    }
  }
}

template <int P, ResampleMode Mode>
void RunEllipse(PluginGlobals* globals, uint8_t reportProgress, const SampleTables& t, bool sphere) {
  const ChunkFrame& f = t.f;
  const double vsegment_size = f.rows * kHalfPi;
  const double vsegment_half = vsegment_size / 2.0;
  const double latitude_step = kHalfPi / vsegment_half;
  const int32_t progress_total = static_cast<int32_t>(vsegment_size);

  // An output row spans pi/2 steps, so at most two steps share it.
  Step steps[4];
  int32_t count = 0;
  int32_t outRow = 0;
  for (int32_t i = 0; i < vsegment_size; ++i) {
    ReportChunkProgress(globals, reportProgress, i, progress_total);
    const int32_t row = FloorToInt(i / kHalfPi);
    if (row != outRow) {
      if (count) WriteEllipseRow<P, Mode>(t, outRow, steps, count);
      count = 0;
      outRow = row;
    }
    const double phi = (i - vsegment_half) * latitude_step;
    const double row_radius = t.hsegment_half * std::cos(phi);
    const double srcY = sphere ? (vsegment_half * std::sin(phi) + vsegment_half) / kHalfPi : i / kHalfPi;
    const int32_t srcRow = FloorToInt(srcY);
    if (srcRow < 0 || srcRow >= f.rows) continue;

    Step& step = steps[count++];
    step = {row_radius, srcY * f.m, srcRow, PollSamples(globals, t.samples)};
    if (step.limit < t.samples || count == 4) {
      WriteEllipseRow<P, Mode>(t, outRow, steps, count);
      count = 0;
      if (step.limit < t.samples) {
        gResult(globals) = userCanceledErr;
        return;
      }
    }
  }
  if (count) WriteEllipseRow<P, Mode>(t, outRow, steps, count);
}

using CylinderRunner = void (*)(PluginGlobals*, uint8_t, const SampleTables&);
using EllipseRunner = void (*)(PluginGlobals*, uint8_t, const SampleTables&, bool);

template <ResampleMode Mode>
CylinderRunner CylinderFor(int32_t planes) {
  switch (planes) {
    case 1: return RunCylinder<1, Mode>;
    case 3: return RunCylinder<3, Mode>;
    case 4: return RunCylinder<4, Mode>;
    default: return RunCylinder<0, Mode>;
  }
}

template <ResampleMode Mode>
EllipseRunner EllipseFor(int32_t planes) {
  switch (planes) {
    case 1: return RunEllipse<1, Mode>;
    case 3: return RunEllipse<3, Mode>;
    case 4: return RunEllipse<4, Mode>;
    default: return RunEllipse<0, Mode>;
  }
}

ResampleMode ModeOf(const BakeParameters* params) {
  if (params->gInterpolationMode == interpolationBilinear) return ResampleMode::Bilinear;
  if (params->gInterpolationMode == interpolationBicubic) return ResampleMode::Bicubic;
  return ResampleMode::Nearest;
}

bool Applies(PluginGlobals* globals) {
  const BakeParameters* params = Parameters(globals);
  const int16_t planes = globals->filterRecord->planes;
  return params && !params->gMakeTemplate && planes >= 1 && planes <= kMaxPlanes;
}

}  // namespace

bool BakeCylinderFast(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  if (!Applies(globals)) return false;
  SampleTables t;
  if (!BuildTables(globals, expectedPlanes, t)) return false;
  CylinderRunner run;
  switch (ModeOf(Parameters(globals))) {
    case ResampleMode::Bilinear: run = CylinderFor<ResampleMode::Bilinear>(t.f.planes); break;
    case ResampleMode::Bicubic: run = CylinderFor<ResampleMode::Bicubic>(t.f.planes); break;
    default: run = CylinderFor<ResampleMode::Nearest>(t.f.planes); break;
  }
  run(globals, reportProgress, t);
  return true;
}

bool MapEllipseFast(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  if (!Applies(globals)) return false;
  SampleTables t;
  if (!BuildTables(globals, expectedPlanes, t)) return false;
  EllipseRunner run;
  switch (ModeOf(Parameters(globals))) {
    case ResampleMode::Bilinear: run = EllipseFor<ResampleMode::Bilinear>(t.f.planes); break;
    case ResampleMode::Bicubic: run = EllipseFor<ResampleMode::Bicubic>(t.f.planes); break;
    default: run = EllipseFor<ResampleMode::Nearest>(t.f.planes); break;
  }
  run(globals, reportProgress, t, Parameters(globals)->gPrimType == primtypeSphere);
  return true;
}
