#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "case_names.h"
#include "fake_filter_host.h"
#include "plugin/prepare_start.h"

namespace {

// Grows the band one row at a time while it costs less than the budget and
// is shorter than the area, as the prepare step is described; in 64 bits so
// it is the reference also where 32 bits would overflow.
int16_t ReferenceChunkRows(int64_t rowCost, int64_t budget, int16_t rows) {
  int16_t chunk = 1;
  while (rowCost * chunk < budget && chunk < rows) ++chunk;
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

// Row cost of a 10-column RGB area: 10 * 3 * 2 + 10 = 70 bytes.
INSTANTIATE_TEST_SUITE_P(
    Budgets, PrepareTable,
    ::testing::Values(
        PrepareCase{"budget below one row: one row, cost raised", {0, 0, 20, 10}, 3, 5, 1, 70},
        PrepareCase{"budget of exactly one row", {0, 0, 20, 10}, 3, 70, 1, 70},
        PrepareCase{"just over one row reaches two", {0, 0, 20, 10}, 3, 71, 2, 140},
        PrepareCase{"exactly three rows", {0, 0, 20, 10}, 3, 210, 3, 210},
        PrepareCase{"above the whole area: all rows, cost lowered",
                    {0, 0, 20, 10}, 3, 1000000, 20, 1400},
        PrepareCase{"offset area counts its own rows", {30, 40, 35, 50}, 3, 1000000, 5, 350},
        PrepareCase{"empty area", {5, 0, 5, 10}, 3, 1000000, 1, 70},
        PrepareCase{"inverted area", {9, 0, 5, 10}, 3, 1000000, 1, 70},
        PrepareCase{"zero budget", {0, 0, 20, 10}, 3, 0, 1, 70},
        PrepareCase{"one plane", {0, 0, 20, 10}, 1, 95, 4, 120}),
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

TEST(Prepare, AgreesWithRowByRowGrowthAcrossSizesAndBudgets) {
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
          const int64_t rowCost = int64_t{columns} * planes * 2 + columns;
          const int16_t expected = ReferenceChunkRows(rowCost, budget, rows);
          const int64_t cost = rowCost * expected;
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
  // 30000 x 30000 CMYK: 270000 bytes a row. 32-bit arithmetic wraps once the
  // band passes 7953 rows; the band must stop at the first height reaching
  // the budget, and the cost written back stays within int32.
  FakeFilterHost host(30000, 30000);
  host.record.planes = 4;
  host.record.maxSpace = INT32_MAX;
  DoPrepare(&host.globals);
  EXPECT_EQ(host.params.gChunkRows, 7954);  // ceil(2147483647 / 270000)
  EXPECT_EQ(host.record.maxSpace, INT32_MAX);

  // A budget that a band reaches without overflow keeps its exact cost.
  host.record.maxSpace = 2000000000;
  DoPrepare(&host.globals);
  EXPECT_EQ(host.params.gChunkRows, 7408);
  EXPECT_EQ(host.record.maxSpace, 7408 * 270000);
}

TEST(Prepare, WithoutAParametersRecordStopsAfterClearingBufferSpace) {
  FakeFilterHost host(10, 10);
  host.record.parameters = nullptr;
  host.record.handleProcs = nullptr;
  host.record.maxSpace = 5;
  host.record.bufferSpace = 9;
  DoPrepare(&host.globals);  // the record is created on the spot
  ASSERT_NE(host.record.parameters, nullptr);
  EXPECT_EQ(host.record.bufferSpace, 0);
  EXPECT_EQ(reinterpret_cast<BakeParameters*>(*host.record.parameters)->gChunkRows, 1);
}

}  // namespace
