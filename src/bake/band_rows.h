// Which rows a band of a band loop reads, and the vertical steps of the
// sphere and globe that belong to it. The band loop requests these rows
// from the host, prepare sizes its bands for the largest of them, and the
// engine checks that the delivered band holds them; all three go through
// the same arithmetic as the bake itself, so they agree to the row.
#pragma once

#include <cstdint>

#include "bake/chunk_frame.h"
#include "plugin/bake_parameters.h"

// Rows [first, end), counted from the top of the area.
struct RowSpan {
  int32_t first;
  int32_t end;

  bool Empty() const { return end <= first; }
  bool Covers(const RowSpan& other) const {
    return other.Empty() || (first <= other.first && other.end <= end);
  }
};

// What a band's bake reads: input rows, and mask rows (the selection is
// tested at output pixels, and for the sphere's template also at the
// output row of a sample whose source row lies in the band).
struct BandReads {
  RowSpan input;
  RowSpan mask;
};

// The vertical walk of the sphere and globe over an area of `rows` rows:
// step i lands in output row floor(i / (pi/2)) at latitude phi(i).
struct LatitudeSteps {
  double vsegment_size;  // steps i with i < vsegment_size are walked
  double vsegment_half;
  double latitude_step;

  explicit LatitudeSteps(int32_t rows)
      : vsegment_size(rows * kHalfPi),
        vsegment_half(vsegment_size / 2.0),
        latitude_step(kHalfPi / vsegment_half) {}

  static int32_t OutputRow(int32_t i) { return FloorToInt(i / kHalfPi); }
  double Phi(int32_t i) const { return (i - vsegment_half) * latitude_step; }
  // The source row position: the sine projection of the latitude for the
  // sphere, the step's own row position for the globe.
  double SourceY(bool sphere, int32_t i, double phi) const;

  // The first step whose output row is `row` or below it.
  int32_t FirstStepOfRow(int32_t row) const;
  // progressProc's total for the steps of output rows [first, end): as the
  // whole area counts it, trunc(vsegment_size), when the band is the area.
  int32_t ProgressTotal(int32_t first, int32_t end, int32_t rows) const;
};

// Rows the bake of output rows [first, end) of an area of `areaRows` rows
// reads with these parameters, clipped to the area. `selectionHonoured`:
// the host delivers a mask and the selection is not ignored.
BandReads RowsBandReads(const BakeParameters* params, bool selectionHonoured, int32_t areaRows,
                        int32_t first, int32_t end);

// Input rows that a band of `bandRows` output rows may read at most, over
// every bake type, resampling mode and place in an area of `areaRows` rows
// (a bicubic sphere at the equator reads about pi/2 rows per output row,
// and the resampling neighbours); with a selection honoured, also the
// band's own rows, whose input its protected pixels keep.
int64_t MostBandInputRows(int32_t bandRows, int32_t areaRows, bool selectionHonoured);
