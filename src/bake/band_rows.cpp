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

// Rows around a source row that the resampler reads. The cylinder's
// source row is the row itself: bilinear reads the row below, bicubic one
// above and two below. The sphere and the globe read from pixel centres,
// half a row higher: bilinear one row either side, bicubic two. The
// template copies the source pixel itself.
void ResampleMargins(const BakeParameters* params, bool continuousRows, int32_t* above, int32_t* below) {
  *above = 0;
  *below = 0;
  if (params->gMakeTemplate) return;
  if (params->gInterpolationMode == interpolationBilinear) {
    *above = continuousRows ? 1 : 0;
    *below = 1;
  }
  if (params->gInterpolationMode == interpolationBicubic) {
    *above = continuousRows ? 2 : 1;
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
  const bool sphere = params->gPrimType == primtypeSphere;
  const bool continuousRows = sphere || params->gPrimType == primtypeGlobe;
  int32_t above, below;
  ResampleMargins(params, continuousRows, &above, &below);

  // The cylinder, the cone and the globe read the band's own rows (the
  // globe's source row is its output row), which also hold the input of
  // its protected pixels.
  if (!sphere) {
    reads.input = Clip({band.first - above, band.end + below}, areaRows);
    return reads;
  }

  // The sphere's template writes each sample at its source row, so the
  // band runs the samples whose source row it holds, and copies their
  // source pixels, all in its own rows; a protected sample writes its own
  // pixel. Their selection test is made at their output row.
  if (params->gMakeTemplate) {
    if (!selectionHonoured) return reads;
    const LatitudeSteps steps(areaRows);
    RowSpan outputs{0, 0};
    for (int32_t i = 0; i < steps.vsegment_size; ++i) {
      const int32_t srcRow = FloorToInt(steps.SourceY(true, i, steps.Phi(i)));
      if (srcRow >= band.first && srcRow < band.end) Include(&outputs, LatitudeSteps::OutputRow(i));
    }
    reads.mask = Clip(Hull(band, outputs), areaRows);
    return reads;
  }

  // The sphere bakes the source rows of the latitudes its output rows hold,
  // and a protected pixel keeps the input of its own row.
  const LatitudeSteps steps(areaRows);
  RowSpan source{0, 0};
  for (int32_t i = steps.FirstStepOfRow(band.first); i < steps.vsegment_size; ++i) {
    if (LatitudeSteps::OutputRow(i) >= band.end) break;
    const int32_t srcRow = FloorToInt(steps.SourceY(true, i, steps.Phi(i)));
    if (srcRow < 0 || srcRow >= areaRows) continue;
    Include(&source, srcRow);
  }
  reads.input = source.Empty() ? RowSpan{band.first, band.first}
                               : Clip({source.first - above, source.end + below}, areaRows);
  if (selectionHonoured) reads.input = Hull(reads.input, band);
  return reads;
}

int64_t MostBandInputRows(int32_t bandRows, int32_t areaRows, bool selectionHonoured) {
  // The sphere's source row moves at most pi/2 rows per output row, so a
  // band's source rows span fewer than bandRows x pi/2 + 2 rows; four more
  // are bicubic's neighbours, and one is kept for rounding.
  int64_t most = static_cast<int64_t>(bandRows * kHalfPi) + 7;
  if (selectionHonoured) {
    // With its own rows as well: the sphere's source row lies at most
    // 0.10526 x areaRows from the output row (where the source row moves
    // one row per output row, at about a fifth of the height), so such a
    // band also spans its rows, that distance and the neighbours.
    const int64_t withOwnRows = bandRows + static_cast<int64_t>(std::ceil(0.10527 * areaRows)) + 7;
    if (withOwnRows > most) most = withOwnRows;
  }
  return most < areaRows ? most : areaRows;
}
