#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "support/case_names.h"
#include "fake_filter_host.h"
#include "bake/band_rows.h"
#include "plugin/prepare_start.h"

namespace {

// What a band of `band` output rows costs at worst over an area of `rows`
// rows: about pi/2 input rows per output row (a sphere at the equator) plus
// the resampling neighbours, its output rows and one mask byte per pixel.
int64_t WorstBandCost(int64_t band, int64_t rows, int64_t columns, int64_t planes) {
  const int64_t inputRows = std::min<int64_t>(rows, static_cast<int64_t>(band * 1.5707963267948966) + 7);
  return inputRows * columns * planes + band * (columns * planes + columns);
}

// Grows the band one row at a time while the next height still fits the
// budget and the area has rows left; in 64 bits, so it is the reference
// also where 32 bits would overflow.
int16_t ReferenceChunkRows(int64_t budget, int16_t rows, int16_t columns, int16_t planes) {
  int16_t chunk = 1;
  while (chunk < rows && WorstBandCost(chunk + 1, rows, columns, planes) <= budget) ++chunk;
  return chunk;
}

struct PrepareCase {
  const char* why;
  Rect filterRect;
  int16_t planes;
  int32_t maxSpace;
  int16_t expectedRows;
  int32_t expectedSpace;
};

class PrepareTable : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareTable, ChoosesBandHeightAndWritesBackItsCost) {
  const PrepareCase& c = GetParam();
  FakeFilterHost host(100, 100);
  host.record.filterRect = c.filterRect;
  host.record.planes = c.planes;
  host.record.maxSpace = c.maxSpace;
  host.record.bufferSpace = 12345;
  host.params.gChunkRows = 77;

  DoPrepare(&host.globals);

  EXPECT_EQ(host.params.gChunkRows, c.expectedRows) << c.why;
  EXPECT_EQ(host.record.maxSpace, c.expectedSpace) << c.why;
  EXPECT_EQ(host.record.bufferSpace, 0) << c.why;
  EXPECT_EQ(host.resultWord, 0) << c.why;
}

// A 10-column RGB area of 20 rows: a band of h rows costs its input rows
// (at most floor(h x pi/2) + 7, and never more than the area's 20) at 30
// bytes, and 40 bytes for each output row with its mask: 280 for one row,
// 380 for two, 450 for three, 1400 for the whole area.
INSTANTIATE_TEST_SUITE_P(
    Budgets, PrepareTable,
    ::testing::Values(
        PrepareCase{"budget below one row: one row, cost raised", {0, 0, 20, 10}, 3, 5, 1, 280},
        PrepareCase{"budget of exactly one row's band", {0, 0, 20, 10}, 3, 280, 1, 280},
        PrepareCase{"just under two rows stays at one", {0, 0, 20, 10}, 3, 379, 1, 280},
        PrepareCase{"exactly two rows", {0, 0, 20, 10}, 3, 380, 2, 380},
        PrepareCase{"exactly three rows", {0, 0, 20, 10}, 3, 450, 3, 450},
        PrepareCase{"just under the whole area", {0, 0, 20, 10}, 3, 1399, 19, 1360},
        PrepareCase{"above the whole area: all rows, cost lowered",
                    {0, 0, 20, 10}, 3, 1000000, 20, 1400},
        PrepareCase{"offset area counts its own rows", {30, 40, 35, 50}, 3, 1000000, 5, 350},
        PrepareCase{"empty area", {5, 0, 5, 10}, 3, 1000000, 1, 70},
        PrepareCase{"inverted area", {9, 0, 5, 10}, 3, 1000000, 1, 70},
        PrepareCase{"zero budget", {0, 0, 20, 10}, 3, 0, 1, 280},
        PrepareCase{"one plane", {0, 0, 20, 10}, 1, 229, 4, 210}),
    NameFromWhy());

TEST(Prepare, GimpCountsTheWholeImageNotTheSelection) {
  FakeFilterHost host(50, 40);  // 40 columns RGB: 280 bytes a row
  host.record.hostSig = kGimpHostSignature;
  host.record.filterRect = {10, 10, 12, 12};
  host.record.maxSpace = 1 << 30;
  DoPrepare(&host.globals);
  EXPECT_EQ(host.params.gChunkRows, 50);
  EXPECT_EQ(host.record.maxSpace, 50 * 280);

  // The four-character code 'GIMP' in the other byte order is not the bridge.
  host.record.hostSig = FourCharCode("GIMP");
  DoPrepare(&host.globals);
  EXPECT_EQ(host.params.gChunkRows, 2);
}

TEST(Prepare, ChoosesTheTallestBandThatFitsAcrossSizesAndBudgets) {
  const int16_t sizes[] = {1, 2, 3, 7, 64, 1000, 32767};
  const int32_t budgets[] = {INT32_MIN, -1, 0, 1, 69, 70, 71, 999, 1 << 20, 123456789, INT32_MAX};
  for (int16_t rows : sizes) {
    for (int16_t columns : sizes) {
      for (int16_t planes : {int16_t{1}, int16_t{4}}) {
        for (int32_t budget : budgets) {
          FakeFilterHost host(rows, columns);
          host.record.planes = planes;
          host.record.maxSpace = budget;
          DoPrepare(&host.globals);
          const int16_t expected = ReferenceChunkRows(budget, rows, columns, planes);
          const int64_t cost = WorstBandCost(expected, rows, columns, planes);
          const int32_t expectedSpace = cost > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cost);
          ASSERT_EQ(host.params.gChunkRows, expected)
              << rows << " rows, " << columns << " columns, " << planes << " planes, budget "
              << budget;
          ASSERT_EQ(host.record.maxSpace, expectedSpace)
              << rows << " rows, " << columns << " columns, " << planes << " planes, budget "
              << budget;
        }
      }
    }
  }
}

TEST(Prepare, InvertedColumnsGiveANegativeCostAsBefore) {
  // right < left: the row cost is negative, the budget is never reached,
  // and the band covers every row, exactly as the 32-bit arithmetic did.
  FakeFilterHost host(100, 100);
  host.record.filterRect = {0, 10, 6, 0};  // -10 columns: cost -70 a row
  host.record.maxSpace = 1000;
  DoPrepare(&host.globals);
  EXPECT_EQ(host.params.gChunkRows, 6);
  EXPECT_EQ(host.record.maxSpace, -420);
}

TEST(Prepare, HugeImageDoesNotOverflowAndSaturatesTheCost) {
  // 30000 x 30000 CMYK: 270000 bytes a row of input, output and mask. The whole area costs far more
  // than int32 holds; the band must be the tallest whose worst case fits,
  // and the cost written back stays within int32.
  FakeFilterHost host(30000, 30000);
  host.record.planes = 4;
  host.record.maxSpace = INT32_MAX;
  DoPrepare(&host.globals);
  const int16_t rows = host.params.gChunkRows;
  EXPECT_LE(WorstBandCost(rows, 30000, 30000, 4), INT32_MAX);
  EXPECT_GT(WorstBandCost(rows + 1, 30000, 30000, 4), INT32_MAX);
  EXPECT_EQ(host.record.maxSpace, WorstBandCost(rows, 30000, 30000, 4));
  EXPECT_EQ(rows, 6342);  // input 120000 bytes a row, output and mask 150000

  // A budget no band reaches keeps its exact cost too.
  host.record.maxSpace = 2000000000;
  DoPrepare(&host.globals);
  EXPECT_EQ(host.params.gChunkRows, 5906);
  EXPECT_EQ(host.record.maxSpace, 1999980000);
}

// The band loops never ask for more than prepare planned for: for every
// bake type and resampling mode, with and without a selection (whose
// protected pixels keep their own rows' input), each band's input rows,
// output rows and mask cost at most what prepare wrote back into maxSpace.
TEST(Prepare, NoBandReadsMoreThanThePreparedBudget) {
  const uint32_t types[] = {primtypeCylinder, primtypeSphere, primtypeGlobe};
  const uint32_t modes[] = {interpolationNone, interpolationBilinear, interpolationBicubic};
  for (int16_t rows : {int16_t{1}, int16_t{2}, int16_t{7}, int16_t{31}, int16_t{100}, int16_t{1001}, int16_t{4000}}) {
    for (int16_t band : {int16_t{1}, int16_t{2}, int16_t{3}, int16_t{5}, int16_t{17}, int16_t{64}, rows}) {
      if (band > rows) continue;
      for (bool selection : {false, true})
      for (uint32_t type : types)
        for (uint32_t mode : modes) {
          BakeParameters params{};
          params.gPrimType = type;
          params.gInterpolationMode = mode;
          for (int32_t first = 0; first < rows; first += band) {
            const BandReads reads =
                RowsBandReads(&params, selection, rows, first, std::min<int32_t>(first + band, rows));
            ASSERT_LE(reads.input.end - reads.input.first, MostBandInputRows(band, rows, selection))
                << rows << " rows, bands of " << band << ", type " << type << ", mode " << mode
                << ", selection " << selection << ", band at " << first;
            ASSERT_GE(reads.input.first, 0);
            ASSERT_LE(reads.input.end, rows);
          }
        }
    }
  }
}

TEST(Prepare, WithoutAParametersRecordStopsAfterClearingBufferSpace) {
  FakeFilterHost host(10, 10);
  host.record.parameters = nullptr;
  host.record.handleProcs = nullptr;
  host.record.maxSpace = 5;
  host.record.bufferSpace = 9;
  DoPrepare(&host.globals);  // the record is created on the spot
  ASSERT_NE(Handle(host.record.parameters), nullptr);
  EXPECT_EQ(host.record.bufferSpace, 0);
  EXPECT_EQ(reinterpret_cast<BakeParameters*>(*host.record.parameters)->gChunkRows, 1);
}

}  // namespace
