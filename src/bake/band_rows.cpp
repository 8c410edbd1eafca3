#include "bake/band_rows.h"

#include <algorithm>
#include <cmath>

#include "bake/rounded_trig.h"

double LatitudeSteps::SourceY(bool sphere, int32_t i, double phi) const {
  return sphere ? (vsegment_half * RoundedSin(phi) + vsegment_half) / kHalfPi : i / kHalfPi;
}

int32_t LatitudeSteps::FirstStepOfRow(int32_t row) const {
  if (row <= 0) return 0;
  // A guess just below the answer, then forward with the bake's own floor.
  int32_t i = static_cast<int32_t>(row * kHalfPi) - 2;
  if (i < 0) i = 0;
  while (OutputRow(i) < row) ++i;
  return i;
}

int32_t LatitudeSteps::ProgressTotal(int32_t first, int32_t end, int32_t rows) const {
  if (first <= 0 && end >= rows) return static_cast<int32_t>(vsegment_size);
  const double last = end >= rows ? vsegment_size : end * kHalfPi;
  const int32_t total = static_cast<int32_t>(last) - FirstStepOfRow(first);
  return total > 0 ? total : 1;
}

namespace {

// Rows around a source row that the resampler reads: the row below for
// bilinear, one above and two below for bicubic. The template copies the
// source pixel itself.
void ResampleMargins(const BakeParameters* params, int32_t* above, int32_t* below) {
  *above = 0;
  *below = 0;
  if (params->gMakeTemplate) return;
  if (params->gInterpolationMode == interpolationBilinear) *below = 1;
  if (params->gInterpolationMode == interpolationBicubic) {
    *above = 1;
    *below = 2;
  }
}

RowSpan Clip(RowSpan span, int32_t rows) {
  span.first = std::max(span.first, 0);
  span.end = std::min(span.end, rows);
  if (span.end < span.first) span.end = span.first;
  return span;
}

RowSpan Hull(RowSpan a, RowSpan b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

void Include(RowSpan* span, int32_t row) {
  if (span->Empty()) {
    *span = {row, row + 1};
    return;
  }
  span->first = std::min(span->first, row);
  span->end = std::max(span->end, row + 1);
}

}  // namespace

BandReads RowsBandReads(const BakeParameters* params, bool selectionHonoured, int32_t areaRows,
                        int32_t first, int32_t end) {
  const RowSpan band = Clip({first, end}, areaRows);
  BandReads reads{band, band};
  if (band.Empty()) return reads;
  int32_t above, below;
  ResampleMargins(params, &above, &below);

  // The cylinder, the cone and the globe read the band's own rows (the
  // globe's source row is its output row).
  if (params->gPrimType != primtypeSphere) {
    reads.input = Clip({band.first - above, band.end + below}, areaRows);
    return reads;
  }

  // The sphere reads the source rows of the latitudes its output rows hold.
  const LatitudeSteps steps(areaRows);
  RowSpan source{0, 0};
  for (int32_t i = steps.FirstStepOfRow(band.first); i < steps.vsegment_size; ++i) {
    if (LatitudeSteps::OutputRow(i) >= band.end) break;
    const int32_t srcRow = FloorToInt(steps.SourceY(true, i, steps.Phi(i)));
    if (srcRow < 0 || srcRow >= areaRows) continue;
    Include(&source, srcRow);
  }

  if (!params->gMakeTemplate) {
    reads.input = source.Empty() ? RowSpan{band.first, band.first}
                                 : Clip({source.first - above, source.end + below}, areaRows);
    return reads;
  }

  // The template writes each sample at its source row, so the band runs
  // the samples whose source row it holds; their selection test is made at
  // their own output row. A protected sample writes at its output row and
  // reads its source row.
  if (!selectionHonoured) return reads;
  reads.input = Hull(band, source);
  RowSpan outputs{0, 0};
  for (int32_t i = 0; i < steps.vsegment_size; ++i) {
    const int32_t srcRow = FloorToInt(steps.SourceY(true, i, steps.Phi(i)));
    if (srcRow >= band.first && srcRow < band.end) Include(&outputs, LatitudeSteps::OutputRow(i));
  }
  reads.mask = Clip(Hull(band, outputs), areaRows);
  return reads;
}

int64_t MostBandInputRows(int32_t bandRows, int32_t areaRows) {
  // The sphere's source row moves at most pi/2 rows per output row, so a
  // band's source rows span fewer than bandRows x pi/2 + 2 rows; three more
  // are bicubic's neighbours, and one is kept for rounding.
  const int64_t most = static_cast<int64_t>(bandRows * kHalfPi) + 6;
  return most < areaRows ? most : areaRows;
}
