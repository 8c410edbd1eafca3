/*
 * Moves single pixels between the host's input and output buffers, either byte for byte or
 * resampled at a fractional position. ResamplePixel gathers weighted input pixels into the shared
 * sampleSum through FetchPixel or AccumulatePixel, and StorePixel then turns the sums into output
 * bytes. Each transfer passes through a plane order that is the identity unless the host is
 * Premiere.
 */
#include "bake/pixel_ops.h"

#include <cmath>
#include <cstring>

#include "bake/chunk_frame.h"
#include "plugin/bake_parameters.h"

// One accumulator for all ResamplePixel calls, so two threads must not resample through it at
// once. DoFilterRect refuses pixels with more planes than it holds.
double sampleSum[64];

namespace {

// Where plane p of a transfer comes from.
struct PlaneOrder {
  int32_t reversed;  // planes below this are taken in reverse order; 0: none

  // With reversed = 3, planes 0, 1, 2 come from 2, 1, 0 and plane 3 stays in place. Applying the
  // order twice gives the identity.
  int32_t operator()(int32_t p) const { return p < reversed ? reversed - 1 - p : p; }
};

PlaneOrder OrderFor(PluginGlobals* globals, int16_t expectedPlanes) {
  const BakeParameters* params = Parameters(globals);
  if (!params || !params->gHostIsPremiere) return {0};
  int32_t reversed = ReversedPlanes(globals->filterRecord, expectedPlanes);
  return {reversed > 0 ? reversed : 0};
}

// y counts from the area's top; the delivered input may start lower.
const uint8_t* InputAt(const PluginGlobals* globals, int32_t x, int32_t y) {
  const FilterRecord* record = globals->filterRecord;
  const int32_t inStride = int32_t(record->inHiPlane) - int32_t(record->inLoPlane) + 1;
  // Widened before multiplying, so a large row offset does not overflow 32 bits.
  return static_cast<const uint8_t*>(record->inData) +
         (static_cast<intptr_t>(y) - InputTopRow(globals)) * record->inRowBytes +
         static_cast<intptr_t>(x) * inStride;
}

}  // namespace

// Applies the order once, so a reversed copy must not be done in place: early writes would destroy
// bytes still to be read.
void CopyPixel(PluginGlobals* globals, int16_t expectedPlanes, uint8_t* dst, const uint8_t* src) {
  const PlaneOrder q = OrderFor(globals, expectedPlanes);
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p) dst[p] = src[q(p)];
}

void FetchPixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t x, int32_t y, double* sum) {
  const PlaneOrder q = OrderFor(globals, expectedPlanes);
  const uint8_t* src = InputAt(globals, x, y);
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p) sum[p] = double(src[q(p)]);
}

void AccumulatePixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t x, int32_t y,
                     double* sum, double weight) {
  const PlaneOrder q = OrderFor(globals, expectedPlanes);
  const uint8_t* src = InputAt(globals, x, y);
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p)
    sum[p] = double(src[q(p)]) * weight + sum[p];
}

// The sums were already reordered when read, so this second pass cancels the first: resampled
// pixels keep the input's plane order, unlike those of CopyPixel.
void StorePixel(PluginGlobals* globals, int16_t expectedPlanes, uint8_t* dst, const double* sum) {
  const PlaneOrder q = OrderFor(globals, expectedPlanes);
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p) dst[p] = SumToByte(sum[q(p)]);
}

void ResamplePixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t width, int32_t height,
                   uint8_t* dst, double x, double y) {
  // Written as negations so that a not-a-number coordinate fails too.
  if (!(x >= 0.0 && x < double(width) && y >= 0.0 && y < double(height))) return;

  for (double& s : sampleSum) s = 0.0;
  const int32_t ix = FloorToInt(x);
  const int32_t iy = FloorToInt(y);

  const BakeParameters* params = Parameters(globals);
  const uint32_t mode = params ? params->gInterpolationMode : 0;
  const bool wrap = params && params->gInterpolationWrap;

  if (mode == interpolationBilinear) {
    const double fx = x - ix;
    const double rx = 1.0 - fx;
    const double fy = y - iy;
    const double ry = 1.0 - fy;
    // Only columns can wrap; rows always clamp to the last one.
    int32_t ix1 = ix + 1;
    if (ix1 >= width) ix1 = wrap ? ix1 % width : width - 1;
    int32_t iy1 = iy + 1;
    if (iy1 >= height) iy1 = height - 1;
    // The weights add up to 1: fx = 0.25 and fy = 0.5 give 0.375, 0.125, 0.375, 0.125.
    AccumulatePixel(globals, expectedPlanes, ix, iy, sampleSum, rx * ry);
    AccumulatePixel(globals, expectedPlanes, ix1, iy, sampleSum, fx * ry);
    AccumulatePixel(globals, expectedPlanes, ix, iy1, sampleSum, rx * fy);
    AccumulatePixel(globals, expectedPlanes, ix1, iy1, sampleSum, fx * fy);
  } else if (mode == interpolationBicubic) {
    // Four rows by four columns around the position: y = 5.25 takes rows 4 to 7, at distances
    // 1.25, 0.25, 0.75 and 1.75.
    for (int32_t r = iy - 1; r <= iy + 2; ++r) {
      const double wy = CubicWeight(std::fabs(y - r));
      const int32_t row = r < 0 ? 0 : r >= height ? height - 1 : r;
      for (int32_t c = ix - 1; c <= ix + 2; ++c) {
        const double wx = CubicWeight(std::fabs(x - c));
        int32_t column;
        // Since ix is at least 0, c is never below -1, so the last column is the right wrap.
        if (wrap)
          column = c < 0 ? width - 1 : c >= width ? c % width : c;
        else
          column = c < 0 ? 0 : c >= width ? width - 1 : c;
        AccumulatePixel(globals, expectedPlanes, column, row, sampleSum, wx * wy);
      }
    }
  } else {
    FetchPixel(globals, expectedPlanes, ix, iy, sampleSum);
  }
  StorePixel(globals, expectedPlanes, dst, sampleSum);
}
