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
// This relies on what the host interface gives: the engine never reads the
// output buffer, and the input arrives in a buffer of its own, so the order
// in which distinct output pixels are written changes nothing.
//
// Per chunk the sine of each step angle (it depends only on the step, not
// on the row or segment), each sample's segment base and the range of
// samples that land in each output column are tabled. A source position is
// computed with the same operations in the same order as the plain loop,
// from the same doubles, so it is bit for bit the same.
#include "bake/fast_bake.h"

#include <cmath>

#include "bake/fast_bake_tables.h"
#include "bake/rounded_trig.h"
#include "plugin/bake_parameters.h"

namespace {

template <typename T>
std::unique_ptr<T[]> TryAllocate(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count ? count : 1]);
}

}  // namespace

bool BuildSampleTables(PluginGlobals* globals, bool continuousRows, SampleTables& t) {
  t.f = ReadChunkFrame(globals);
  const ChunkFrame& f = t.f;
  const BakeParameters* params = Parameters(globals);
  const int32_t S = f.subdivide;

  const double hsegment_size = (f.columns * kHalfPi) / S;
  t.hsegment_half = hsegment_size / 2.0;
  const double edge_sine = RoundedSin(kHalfPi / S);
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
      t.stepSine[n] = RoundedSin((k - t.hsegment_half) * angle_step) / edge_sine;
      t.segmentBase[n] = segment_base;
    }
  }
  while (column <= columns) t.columnStart[column++] = t.samples;

  t.in = {f.inData, intptr_t(f.inRowBytes), intptr_t(f.inStride), f.columns * f.m, f.rows * f.m,
          params->gInterpolationWrap != 0, f.planes, f.inTop, continuousRows};
  return true;
}

int32_t PollSamples(PluginGlobals* globals, int32_t count) {
  TestAbortProc abort = globals->filterRecord->abortProc;
  if (!abort) return count;
  // Four polls per pass: with the rows on worker threads, this loop on the
  // calling thread sets the engine's pace, and the loop's own count and
  // test are a good part of each poll.
  int32_t n = 0;
  for (; n + 4 <= count; n += 4) {
    if ((abort() & 0xFF) != 0) return n;
    if ((abort() & 0xFF) != 0) return n + 1;
    if ((abort() & 0xFF) != 0) return n + 2;
    if ((abort() & 0xFF) != 0) return n + 3;
  }
  for (; n < count; ++n)
    if ((abort() & 0xFF) != 0) return n;
  return count;
}

ResampleMode ResampleModeOf(const BakeParameters* params) {
  if (params->gInterpolationMode == interpolationBilinear) return ResampleMode::Bilinear;
  if (params->gInterpolationMode == interpolationBicubic) return ResampleMode::Bicubic;
  return ResampleMode::Nearest;
}

namespace {

// The AVX2 build of the row loops where the processor has it; the bytes
// are the same either way.
RowRunners Runners(int32_t planes, ResampleMode mode) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  const bool avx2 = false;
#endif
  return avx2 ? fast_rows_avx2::SelectRunners(planes, mode) : fast_rows_baseline::SelectRunners(planes, mode);
}

bool Applies(PluginGlobals* globals) {
  const BakeParameters* params = Parameters(globals);
  const int16_t planes = globals->filterRecord->planes;
  return params && !params->gMakeTemplate && planes >= 1 && planes <= kMaxPlanes;
}

}  // namespace

bool BakeCylinderFast(PluginGlobals* globals, uint8_t reportProgress) {
  if (!Applies(globals)) return false;
  SampleTables t;
  if (!BuildSampleTables(globals, false, t)) return false;
  Runners(t.f.planes, ResampleModeOf(Parameters(globals))).cylinder(globals, reportProgress, t);
  return true;
}

bool MapEllipseFast(PluginGlobals* globals, uint8_t reportProgress) {
  if (!Applies(globals)) return false;
  SampleTables t;
  if (!BuildSampleTables(globals, true, t)) return false;
  Runners(t.f.planes, ResampleModeOf(Parameters(globals))).ellipse(globals, reportProgress, t,
                                                           Parameters(globals)->gPrimType == primtypeSphere);
  return true;
}
