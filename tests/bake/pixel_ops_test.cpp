// The pixel operations on their own: clamping and truncation, the bounds
// test, the pixel centres bilinear and bicubic weigh, the neighbours each
// resampling mode reads at the borders, and the channel order of a
// Premiere host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bake/pixel_ops.h"
#include "reference/chunk_fixture.h"

namespace {

ChunkShape Row(int32_t columns, int32_t rows, int16_t planes = 1) {
  ChunkShape s;
  s.columns = columns;
  s.rows = rows;
  s.planes = planes;
  s.imageMode = planes == 1 ? plugInModeGrayScale : plugInModeRGBColor;
  return s;
}

TEST(PixelOps, StorePixelClampsAndTruncates) {
  ChunkFixture chunk(Row(1, 1, 1));
  struct Case {
    double sum;
    int stored;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Case c : {Case{-3.2, 0}, Case{300.0, 255}, Case{127.999, 127}, Case{254.99, 254}, Case{255.0, 255},
                 Case{-0.0, 0}, Case{0.999, 0}, Case{nan, 0}}) {
    double sum[64] = {c.sum};
    uint8_t dst = 77;
    StorePixel(chunk.globals(), 1, &dst, sum);
    EXPECT_EQ(int(dst), c.stored) << c.sum;
  }
}

TEST(PixelOps, ResamplePixelLeavesDestinationAloneOutsideTheInput) {
  ChunkFixture chunk(Row(4, 3));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (uint32_t mode : {interpolationNone, interpolationBilinear, interpolationBicubic}) {
    chunk.params().gInterpolationMode = mode;
    for (auto xy : {std::make_pair(4.0, 1.0), std::make_pair(1.0, -0.001), std::make_pair(-0.001, 1.0),
                    std::make_pair(1.0, 3.0), std::make_pair(nan, 1.0), std::make_pair(1.0, nan)}) {
      uint8_t dst = 77;
      for (bool continuousRows : {false, true}) {
        ResamplePixel(chunk.globals(), 1, 4, 3, &dst, xy.first, xy.second, continuousRows);
        EXPECT_EQ(dst, 77) << mode << " at " << xy.first << ", " << xy.second;
      }
    }
  }
}

// Pixel i covers [i, i + 1). Nearest reads the pixel a position falls in;
// bilinear and bicubic weigh each pixel at its centre, so a centre
// reproduces the pixel in every mode: x + 0.5, and y + 0.5 where the rows
// are continuous (the sphere and globe), y itself where the source row is
// the row (the cylinder).
TEST(PixelOps, PixelCentresReproduceThePixelInEveryMode) {
  ChunkFixture chunk(Row(5, 4, 3));
  chunk.Randomize(1);
  for (uint32_t mode : std::initializer_list<uint32_t>{0, interpolationBilinear, interpolationBicubic})
    for (int wrap : {0, 1})
      for (bool continuousRows : {false, true})
        for (int32_t y = 0; y < 4; ++y)
          for (int32_t x = 0; x < 5; ++x) {
            chunk.params().gInterpolationMode = mode;
            chunk.params().gInterpolationWrap = uint8_t(wrap);
            uint8_t dst[3];
            ResamplePixel(chunk.globals(), 3, 5, 4, dst, x + 0.5, continuousRows ? y + 0.5 : y, continuousRows);
            for (int p = 0; p < 3; ++p)
              EXPECT_EQ(dst[p], chunk.InputPixel(x, y)[p])
                  << mode << " wrap " << wrap << " continuous rows " << continuousRows << " at " << x << "," << y;
          }
  // Nearest takes the floor, not the closest pixel, and no shift.
  chunk.params().gInterpolationMode = interpolationNone;
  uint8_t dst[3];
  ResamplePixel(chunk.globals(), 3, 5, 4, dst, 2.9, 1.99, true);
  EXPECT_EQ(dst[0], chunk.InputPixel(2, 1)[0]);
  ResamplePixel(chunk.globals(), 3, 5, 4, dst, 3.0, 2.0, true);
  EXPECT_EQ(dst[0], chunk.InputPixel(3, 2)[0]);
}

// Row r of a 3 x 4 gray input holds 40 x (r + 1): the result shows which
// rows were weighed, and from where.
TEST(PixelOps, RowsShiftOnlyWhereTheyAreContinuous) {
  ChunkFixture chunk(Row(3, 4));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 3; ++x) *chunk.InputPixel(x, y) = uint8_t(40 * (y + 1));
  struct Case {
    const char* why;
    double y;
    bool continuousRows;
    int bilinear, bicubic;
  };
  const Case cases[] = {
      {"the cylinder's row is the row itself", 2.0, false, 120, 120},
      {"a continuous row 2.0 lies between the centres of rows 1 and 2", 2.0, true, 100, 100},
      // From -0.25: rows -2, -1 and 0 read row 0, row 1 weighs -0.140625.
      {"above the first centre the rows clamp to row 0", 0.25, true, 40, 34},
      // From 3.25: rows 4 and 5 read row 3, row 2 weighs -0.140625.
      {"below the last centre the rows clamp to row 3", 3.75, true, 160, 165},
  };
  for (const Case& c : cases)
    for (uint32_t mode : {interpolationBilinear, interpolationBicubic}) {
      chunk.params().gInterpolationMode = mode;
      uint8_t dst = 77;
      ResamplePixel(chunk.globals(), 1, 3, 4, &dst, 1.5, c.y, c.continuousRows);
      EXPECT_EQ(int(dst), mode == interpolationBilinear ? c.bilinear : c.bicubic) << c.why << ", mode " << mode;
    }
}

// Columns hold 200, with one column holding 0, on a 6 x 3 gray input; the
// result shows whether the resampler read that column at the border.
TEST(PixelOps, BorderNeighboursWrapOrClampByMode) {
  struct Case {
    const char* why;
    uint32_t mode;
    int wrap;
    int zeroColumn;
    double x, y;
    int expected;
  };
  // Positions are as the bake passes them; the resampler reads from x - 0.5.
  const Case cases[] = {
      {"bilinear right neighbour wraps to column 0", interpolationBilinear, 1, 0, 5.75, 1.0, 150},
      {"bilinear right neighbour clamps to the last column", interpolationBilinear, 0, 0, 5.75, 1.0, 200},
      {"bilinear left neighbour of column 0 wraps to the last column", interpolationBilinear, 1, 5, 0.25, 1.0, 150},
      {"bilinear left neighbour of column 0 clamps to column 0", interpolationBilinear, 0, 5, 0.25, 1.0, 200},
      // Columns -1..2 at distances 1.5, 0.5, 0.5, 1.5: 200 x (0.625 + 0.625 - 0.125).
      {"bicubic column -1 wraps to the last column", interpolationBicubic, 1, 5, 1.0, 1.0, 225},
      {"bicubic column -1 clamps to column 0", interpolationBicubic, 0, 5, 1.0, 1.0, 200},
      // Columns -2..1 at distances 1.75, 0.75, 0.25, 1.25; column -2 (weight
      // -0.046875) reads column 4: 200 x 1.046875.
      {"bicubic column -2 wraps to column width - 2", interpolationBicubic, 1, 4, 0.25, 1.0, 209},
      {"bicubic column -2 clamps to column 0", interpolationBicubic, 0, 4, 0.25, 1.0, 200},
      // Columns 4..7 at distances 1.25, 0.25, 0.75, 1.75; 6 and 7 read 0 and
      // 1: column 0 (weight 0.296875) holds 0: 200 x 0.703125.
      {"bicubic columns past the edge wrap to 0 and 1", interpolationBicubic, 1, 0, 5.75, 1.0, 140},
      {"bicubic columns past the edge clamp to the last", interpolationBicubic, 0, 0, 5.75, 1.0, 200},
  };
  for (const Case& c : cases) {
    ChunkFixture chunk(Row(6, 3));
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 6; ++x) *chunk.InputPixel(x, y) = x == c.zeroColumn ? 0 : 200;
    chunk.params().gInterpolationMode = c.mode;
    chunk.params().gInterpolationWrap = uint8_t(c.wrap);
    uint8_t dst = 77;
    ResamplePixel(chunk.globals(), 1, 6, 3, &dst, c.x, c.y, false);
    EXPECT_EQ(int(dst), c.expected) << c.why;
  }
}

TEST(PixelOps, LastRowNeighboursRepeatTheLastRow) {
  ChunkFixture chunk(Row(3, 3));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) *chunk.InputPixel(x, y) = y == 2 ? 100 : 0;
  for (uint32_t mode : {interpolationBilinear, interpolationBicubic})
    for (int wrap : {0, 1}) {
      chunk.params().gInterpolationMode = mode;
      chunk.params().gInterpolationWrap = uint8_t(wrap);
      uint8_t dst = 77;
      ResamplePixel(chunk.globals(), 1, 3, 3, &dst, 1.0, 2.5, false);
      // Bicubic also reads row 1 (0) at weight -0.125: 100 x 1.125.
      EXPECT_EQ(dst, mode == interpolationBilinear ? 100 : 112) << mode << " wrap " << wrap;
    }
}

TEST(PixelOps, WidthOneWithWraparoundReadsColumnZeroEverywhere) {
  ChunkFixture chunk(Row(1, 2));
  *chunk.InputPixel(0, 0) = 90;
  *chunk.InputPixel(0, 1) = 90;
  chunk.params().gInterpolationWrap = 1;
  for (uint32_t mode : {interpolationBilinear, interpolationBicubic}) {
    chunk.params().gInterpolationMode = mode;
    uint8_t dst = 77;
    // From -0.25: the taps left of column 0 (-1 and, for bicubic, -2) read it too.
    ResamplePixel(chunk.globals(), 1, 1, 2, &dst, 0.25, 0.5, true);
    EXPECT_EQ(dst, 90) << mode;
  }
}

// A host's input and output share one plane order: an input pixel copied
// whole keeps it, a resampled one is reversed twice and keeps it too; only
// the fill colour, from the host's background colour, is reversed.
TEST(PixelOps, PremiereHostReversesTheColourPlanesOfTheFillColourOnly) {
  ChunkFixture chunk(Row(2, 1, 4));
  chunk.params().gHostIsPremiere = 1;
  const uint8_t src[4] = {10, 20, 30, 40};
  uint8_t dst[4] = {};
  CopyFillColor(chunk.globals(), 3, dst, src);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{30, 20, 10, 40}));
  CopyPixel(chunk.globals(), dst, src);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{10, 20, 30, 40}));

  std::copy(src, src + 4, chunk.InputPixel(0, 0));
  for (uint32_t mode : {interpolationNone, interpolationBilinear, interpolationBicubic}) {
    chunk.params().gInterpolationMode = mode;
    std::fill(dst, dst + 4, 0);
    ResamplePixel(chunk.globals(), 3, 1, 1, dst, 0.25, 0.5, true);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{10, 20, 30, 40})) << mode;
  }

  // Without the Premiere flag nothing moves; with no colour planes either.
  chunk.params().gHostIsPremiere = 0;
  CopyFillColor(chunk.globals(), 3, dst, src);
  EXPECT_EQ(dst[0], 10);
  chunk.params().gHostIsPremiere = 1;
  CopyFillColor(chunk.globals(), 0, dst, src);
  EXPECT_EQ(dst[0], 10);
}

// More colour planes than the pixel holds: the reversal stays inside the
// pixel instead of reading the bytes after it.
TEST(PixelOps, ReversalNeverReachesPastThePixel) {
  ChunkFixture chunk(Row(2, 1, 2));
  chunk.params().gHostIsPremiere = 1;
  const uint8_t src[4] = {10, 20, 99, 99};
  uint8_t dst[2] = {};
  CopyFillColor(chunk.globals(), 3, dst, src);
  EXPECT_EQ(dst[0], 20);
  EXPECT_EQ(dst[1], 10);
}

}  // namespace
