/*
 * Runs DoStart against a fake host, then reads back the result word, the parameters and what the
 * host recorded. With both advanceState and displayPixels present and a host other than Premiere,
 * the bands are requested and baked inside the call; otherwise the call returns with the first
 * band's rows set in inRect.
 */
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "fake_filter_host.h"
#include "plugin/prepare_start.h"

namespace {

struct PathCase {
  const char* why;
  bool advanceState;
  bool displayPixels;
  bool premiere;
  // True when the whole area must be baked within the call, false when the call must stop at the
  // first band.
  bool expectAdvancePath;
};

class StartPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(StartPath, ChoosesTheBandPathFromTheHostsCallbacks) {
  const PathCase& c = GetParam();
  FakeFilterHost host(8, 6);
  // The band height is set by hand because DoPrepare is not run: 8 rows in bands of 3 start at 0,
  // 3 and 6, the last holding two rows.
  host.params.gChunkRows = 3;
  host.params.gShowDialog = 0;
  host.params.gHostIsPremiere = c.premiere;
  if (!c.advanceState) host.record.advanceState = nullptr;
  if (!c.displayPixels) host.record.displayPixels = nullptr;

  DoStart(&host.globals);

  EXPECT_EQ(host.resultWord, 0) << c.why;
  EXPECT_EQ(host.params.gUseAdvanceState, c.expectAdvancePath ? 1 : 0) << c.why;
  if (c.expectAdvancePath) {
    // Every band was requested and baked inside the start selector.
    EXPECT_EQ(host.requests.size(), 3u) << c.why;
    EXPECT_EQ(host.bakedBandTops, (std::set<int16_t>{0, 3, 6})) << c.why;
    EXPECT_TRUE(host.RequestsEmpty()) << c.why;
  } else {
    // Only the first band is requested; the host delivers it later.
    EXPECT_TRUE(host.requests.empty()) << c.why;
    EXPECT_EQ(host.progressCalls, 0) << c.why;
    EXPECT_EQ(host.record.inRect.top, 0) << c.why;
    EXPECT_EQ(host.record.inRect.bottom, 3) << c.why;
  }
}

// Losing either callback is enough to leave the advance path, and Premiere leaves it even with
// both.
INSTANTIATE_TEST_SUITE_P(
    Hosts, StartPath,
    ::testing::Values(PathCase{"full host", true, true, false, true},
                      PathCase{"no displayPixels", true, false, false, false},
                      PathCase{"no advanceState", false, true, false, false},
                      PathCase{"neither", false, false, false, false},
                      PathCase{"Premiere with both callbacks", true, true, true, false}),
    NameFromWhy());

TEST(Start, WithoutTheDialogFlagProcessesAtOnceWithTheStoredParameters) {
  FakeFilterHost host(4, 4);
  host.params.gShowDialog = 0;
  // Set before the call and compared after it: a start without the dialog must leave both as they
  // were.
  host.params.gPrimType = primtypeGlobe;
  host.params.gSubdivide = 7;
  DoStart(&host.globals);
  EXPECT_EQ(host.resultWord, 0);
  EXPECT_EQ(host.requests.size(), 1u);
  EXPECT_GT(host.progressCalls, 0);
  EXPECT_EQ(host.params.gPrimType, primtypeGlobe);
  EXPECT_EQ(host.params.gSubdivide, 7);
}

TEST(Start, ADialogThatCannotBeCreatedLetsTheRunGoOnAndClearsTheFlag) {
  // No platform dialog exists here: the run continues with the parameters
  // as they stand, and the next start selector asks for no dialog.
  FakeFilterHost host(4, 4);
  host.params.gShowDialog = 1;
  DoStart(&host.globals);
  EXPECT_EQ(host.resultWord, 0);
  EXPECT_EQ(host.params.gShowDialog, 0);
  EXPECT_EQ(host.requests.size(), 1u);
}

// The handle is taken away first, so a non-null one afterwards was made during DoStart, and result
// 0 shows that this is not reported as an error.
TEST(Start, WithoutAParametersRecordDoesNothingMore) {
  FakeFilterHost host(4, 4);
  host.record.parameters = nullptr;
  DoStart(&host.globals);  // creates the record with its defaults
  ASSERT_NE(Handle(host.record.parameters), nullptr);
  EXPECT_EQ(host.resultWord, 0);
}

}  // namespace
