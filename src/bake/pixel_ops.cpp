/*
 * Moves input pixels to output bytes, either copied whole or gathered as weighted taps in
 * per-plane sums. ResamplePixel drives the second path: it clears the shared sampleSum, adds one,
 * four or sixteen taps and stores the result. Since those sums are global, two resamples must not
 * run at once.
 */
#include "bake/pixel_ops.h"

#include <cmath>
#include <cstring>

#include "bake/chunk_frame.h"
#include "plugin/bake_parameters.h"

// The plane loops index this without a bounds check; DoFilterRect turns away records with more
// than kMaxPlanes planes before a bake starts.
double sampleSum[64];

namespace {

// Where plane p of a transfer comes from.
struct PlaneOrder {
  int32_t reversed;  // planes below this are taken in reverse order; 0: none

  // With reversed = 3, planes 0, 1, 2 come from 2, 1, 0 and plane 3 stays put. The mapping is its
  // own inverse, so applying it on fetch and again on store restores the order.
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
  // Area row 10 with the delivered input starting at row 8 is buffer row 2. Nothing is
  // range-checked here, so callers must pass coordinates inside the delivered input.
  return static_cast<const uint8_t*>(record->inData) +
         (static_cast<intptr_t>(y) - InputTopRow(globals)) * record->inRowBytes +
         static_cast<intptr_t>(x) * inStride;
}

}  // namespace

void CopyPixel(PluginGlobals* globals, uint8_t* dst, const uint8_t* src) {
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p) dst[p] = src[p];
}

void CopyFillColor(PluginGlobals* globals, int16_t expectedPlanes, uint8_t* dst, const uint8_t* fillColor) {
  const PlaneOrder q = OrderFor(globals, expectedPlanes);
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p) dst[p] = fillColor[q(p)];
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

void StorePixel(PluginGlobals* globals, int16_t expectedPlanes, uint8_t* dst, const double* sum) {
  const PlaneOrder q = OrderFor(globals, expectedPlanes);
  for (int32_t p = globals->filterRecord->planes - 1; p >= 0; --p) dst[p] = SumToByte(sum[q(p)]);
}

void ResamplePixel(PluginGlobals* globals, int16_t expectedPlanes, int32_t width, int32_t height,
                   uint8_t* dst, double x, double y, bool continuousRows) {
  // Written as negations so that a not-a-number coordinate fails too.
  if (!(x >= 0.0 && x < double(width) && y >= 0.0 && y < double(height))) return;

  // AccumulatePixel only adds, so sums left from the previous pixel would leak into this one.
  for (double& s : sampleSum) s = 0.0;
  const BakeParameters* params = Parameters(globals);
  const uint32_t mode = params ? params->gInterpolationMode : 0;
  const bool wrap = params && params->gInterpolationWrap;

  if (mode != interpolationBilinear && mode != interpolationBicubic) {
    FetchPixel(globals, expectedPlanes, FloorToInt(x), FloorToInt(y), sampleSum);
    StorePixel(globals, expectedPlanes, dst, sampleSum);
    return;
  }

  // Positions from pixel centres; the bounds test above stays on the
  // position as given, and the taps clamp (or wrap) what falls outside.
  x -= 0.5;
  // A whole row number from the cylinder keeps fy at 0 and reads that row alone; shifting it would
  // blend two rows equally.
  if (continuousRows) y -= 0.5;
  const int32_t ix = FloorToInt(x);
  const int32_t iy = FloorToInt(y);
  if (mode == interpolationBilinear) {
    // For x = 0.2 the shifted position is -0.3, so ix = -1 and fx = 0.7: column -1, clamped or
    // wrapped, weighs 0.3 and column 0 weighs 0.7.
    const double fx = x - ix;
    const double rx = 1.0 - fx;
    const double fy = y - iy;
    const double ry = 1.0 - fy;
    const int32_t c0 = TapColumn(ix, width, wrap), c1 = TapColumn(ix + 1, width, wrap);
    const int32_t r0 = TapRow(iy, height), r1 = TapRow(iy + 1, height);
    // Rounding depends on the order of these additions, so reordering the taps can change the
    // output bytes.
    AccumulatePixel(globals, expectedPlanes, c0, r0, sampleSum, rx * ry);
    AccumulatePixel(globals, expectedPlanes, c1, r0, sampleSum, fx * ry);
    AccumulatePixel(globals, expectedPlanes, c0, r1, sampleSum, rx * fy);
    AccumulatePixel(globals, expectedPlanes, c1, r1, sampleSum, fx * fy);
  } else {
    for (int32_t r = iy - 1; r <= iy + 2; ++r) {
      // The weight uses the unclamped r, so an edge row read by several taps still gets each tap's
      // own weight.
      const double wy = CubicWeight(std::fabs(y - r));
      const int32_t row = TapRow(r, height);
      for (int32_t c = ix - 1; c <= ix + 2; ++c) {
        const double wx = CubicWeight(std::fabs(x - c));
        AccumulatePixel(globals, expectedPlanes, TapColumn(c, width, wrap), row, sampleSum, wx * wy);
      }
    }
  }
  // Bicubic weights go negative (-0.125 at distance 1.5), so a sum can leave 0..255 and relies on
  // the clamp in SumToByte.
  StorePixel(globals, expectedPlanes, dst, sampleSum);
}
