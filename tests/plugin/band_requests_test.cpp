/*
 * Checks which planes and rectangles the filter requests from its host, band by band, and how a
 * run ends. On the advance-state path a single call to StartWithAdvanceState goes through all the
 * bands; on the continue path StartNoAdvanceState places the first request, and the host then has
 * to deliver it and call DoContinue until the requests are empty. FakeFilterHost plays the host: a
 * test sets its record and parameters before the start, and reads the logged requests, the baked
 * bands and the result word afterwards. Rectangles are half-open and list top, left, bottom and
 * right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bake/chunk_processing.h"
#include "bake/filter_rect.h"
#include "support/case_names.h"
#include "fake_filter_host.h"

namespace {

// One document layout and the plane range it should lead to. The expected Hi values are the last
// plane included, so a range from 0 to 2 covers three planes.
struct PlaneCase {
  const char* why;
  Boolean isFloating;
  int16_t inLayerPlanes, inTransparencyMask;
  int16_t outLayerPlanes, outTransparencyMask;
  int16_t expectedInHi, expectedOutHi;
  Boolean expectedWantsAbsolute;
};

class PlaneSetup : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneSetup, RequestsThePlanesOfTheCase) {
  const PlaneCase& c = GetParam();
  FakeFilterHost host(4, 4);
  FilterRecord& r = host.record;
  // The plain range is 0 to 2, used wherever the layer totals below don't apply.
  r.planes = 3;
  r.isFloating = c.isFloating;
  r.wantsAbsolute = 0;
  r.inLayerPlanes = c.inLayerPlanes;
  r.inTransparencyMask = c.inTransparencyMask;
  r.outLayerPlanes = c.outLayerPlanes;
  r.outTransparencyMask = c.outTransparencyMask;
  // Distinct totals so the input and output sums can be told apart:
  // absolute 3 + 1 + 1 + 0 + 2 = 7 planes, output 3 + 1 + 0 + 1 + 0 = 5.
  r.absLayerPlanes = 3;
  r.absTransparencyMask = 1;
  r.absLayerMasks = 1;
  r.absInvertedLayerMasks = 0;
  r.absNonLayerPlanes = 2;
  r.outLayerMasks = 0;
  r.outInvertedLayerMasks = 1;
  r.outNonLayerPlanes = 0;
  // Rates and first planes start with wrong values, so the checks show that SetupPlanes writes
  // them and doesn't merely leave a good default. A rate of 0x10000 is 1 in 16.16 fixed point, and
  // 0x8000 is half of that.
  r.inputRate = r.maskRate = 0x8000;
  r.inLoPlane = r.outLoPlane = 9;

  SetupPlanes(&host.globals);

  EXPECT_EQ(r.inLoPlane, 0) << c.why;
  EXPECT_EQ(r.outLoPlane, 0) << c.why;
  EXPECT_EQ(r.inHiPlane, c.expectedInHi) << c.why;
  EXPECT_EQ(r.outHiPlane, c.expectedOutHi) << c.why;
  EXPECT_EQ(r.wantsAbsolute, c.expectedWantsAbsolute) << c.why;
  EXPECT_EQ(r.inputRate, 0x10000) << c.why;
  EXPECT_EQ(r.maskRate, 0x10000) << c.why;
}

// Input and output are decided separately. With a transparency mask on both sides, the input ends
// at the absolute total less one, 7 - 1 = 6, and the output at 5 - 1 = 4. With the mask on the
// input side only, the output goes back to 2, and with no mask on either side both do. A floating
// selection keeps 2 and 2 although its layer counts are the same as in the second case, and it
// turns wantsAbsolute off.
INSTANTIATE_TEST_SUITE_P(
    Documents, PlaneSetup,
    ::testing::Values(
        PlaneCase{"flat image", 0, 0, 0, 0, 0, 2, 2, 1},
        PlaneCase{"layer with transparency: absolute and output totals", 0, 3, 1, 3, 1, 6, 4, 1},
        PlaneCase{"layer without transparency mask", 0, 3, 0, 3, 0, 2, 2, 1},
        PlaneCase{"transparency counted on the input side only", 0, 3, 1, 3, 0, 6, 2, 1},
        PlaneCase{"floating selection keeps the plain range", 1, 3, 1, 3, 1, 2, 2, 0}),
    NameFromWhy());

TEST(AdvanceStatePath, RequestsEveryBandAndEmptiesTheRequests) {
  // Rows 5 to 15 of a 20 x 12 image in bands of 4: the last band would
  // reach two rows below the area, whose rows are never produced; it stops
  // at the area's bottom.
  FakeFilterHost host(20, 12);
  // Columns 2 to 9 are a part of the width, so a request for whole rows would be noticed.
  host.record.filterRect = {5, 2, 15, 9};
  host.params.gChunkRows = 4;
  host.params.gUseAdvanceState = 1;

  StartWithAdvanceState(&host.globals);

  ASSERT_EQ(host.requests.size(), 3u);
  const int16_t tops[] = {5, 9, 13};
  for (size_t i = 0; i < 3; ++i) {
    const BandRequest& b = host.requests[i];
    for (const Rect* rect : {&b.inRect, &b.outRect, &b.maskRect}) {
      const Rect& r = *rect;
      EXPECT_EQ(r.top, tops[i]) << "band " << i;
      // The third band starts at 13 and would end at 17; it is held at 15.
      EXPECT_EQ(r.bottom, std::min(tops[i] + 4, 15)) << "band " << i;
      EXPECT_EQ(r.left, 2) << "band " << i;
      EXPECT_EQ(r.right, 9) << "band " << i;
    }
  }
  EXPECT_EQ(host.bakedBandTops, (std::set<int16_t>{5, 9, 13}));
  EXPECT_EQ(host.resultWord, 0);
  EXPECT_TRUE(host.RequestsEmpty());
}

// Declared ahead because the table test below uses it before its definition. The default for
// maxCalls may stand in one place only, so the definition leaves it out.
int RunContinueLoop(FakeFilterHost& host, int maxCalls = 100);

// What one band height leads to for a shape and resampling mode. Input and mask rows are listed
// apart, because a template run can need more mask rows than it writes.
struct ReadsCase {
  const char* why;
  uint32_t type, mode;
  bool makeTemplate, mask;
  int16_t firstIn[2], middleIn[2];  // input rows of the bands [0, 4) and [8, 12)
  int16_t firstMask[2];             // mask rows of the band [0, 4)
};

class BandReadsTable : public ::testing::TestWithParam<ReadsCase> {};

// An area of 20 rows in bands of 4. Each band asks for the rows its bake
// reads: a sphere band near the equator reads more source rows than it
// writes, one at the pole fewer, the resampling neighbours come on top, and
// everything stays inside the area.
TEST_P(BandReadsTable, EachBandAsksForTheRowsItsBakeReads) {
  const ReadsCase& c = GetParam();
  // Both paths have to ask for the same rows, so each case runs on both with one set of
  // expectations.
  for (bool advancing : {true, false}) {
    FakeFilterHost host(20, 6);
    host.params.gChunkRows = 4;
    host.params.gPrimType = c.type;
    host.params.gInterpolationMode = c.mode;
    host.params.gMakeTemplate = c.makeTemplate;
    host.record.haveMask = c.mask;
    if (advancing) {
      StartWithAdvanceState(&host.globals);
    } else {
      StartNoAdvanceState(&host.globals);
      RunContinueLoop(host);
    }
    // 20 rows in bands of 4 make five requests. The size is asserted because the entries are
    // indexed below; entry 2 is the band of rows 8 to 12.
    ASSERT_EQ(host.requests.size(), 5u) << c.why;
    EXPECT_EQ(host.resultWord, 0) << c.why << ": the delivered rows are what the bake reads";
    const BandRequest& first = host.requests[0];
    const BandRequest& middle = host.requests[2];
    EXPECT_EQ(first.inRect.top, c.firstIn[0]) << c.why;
    EXPECT_EQ(first.inRect.bottom, c.firstIn[1]) << c.why;
    EXPECT_EQ(middle.inRect.top, c.middleIn[0]) << c.why;
    EXPECT_EQ(middle.inRect.bottom, c.middleIn[1]) << c.why;
    EXPECT_EQ(first.maskRect.top, c.firstMask[0]) << c.why;
    EXPECT_EQ(first.maskRect.bottom, c.firstMask[1]) << c.why;
    for (const BandRequest& b : host.requests) {
      EXPECT_EQ(b.outRect.bottom - b.outRect.top, 4) << c.why;
      // Only rows are added for the bake; the columns stay those of the area.
      EXPECT_EQ(b.inRect.left, 0) << c.why;
      EXPECT_EQ(b.inRect.right, 6) << c.why;
    }
  }
}

// Bottoms are exclusive. A bicubic cylinder band of rows 8 to 11 reads from 8 - 1 = 7 to 11 + 2 =
// 13, so its request is {7, 14}; the first band would begin at -1 and is clipped to 0. The bicubic
// sphere adds two rows on each side of the nearest one: {7, 13} becomes {5, 15}. Over a selection
// the request joins the rows read with the band's own: {0, 2} and {0, 4} give {0, 4}. A template
// reads its own rows, but its mask follows the samples and reaches row 5.
INSTANTIATE_TEST_SUITE_P(
    Bands, BandReadsTable,
    ::testing::Values(
        ReadsCase{"cylinder, nearest: its own rows", primtypeCylinder, interpolationNone, false, false,
                  {0, 4}, {8, 12}, {0, 4}},
        ReadsCase{"cylinder, bilinear: and the row below", primtypeCylinder, interpolationBilinear, false,
                  false, {0, 5}, {8, 13}, {0, 4}},
        ReadsCase{"cylinder, bicubic: one above, two below, clipped", primtypeCylinder, interpolationBicubic,
                  false, false, {0, 6}, {7, 14}, {0, 4}},
        ReadsCase{"globe, bicubic: from row centres, two above and two below", primtypeGlobe,
                  interpolationBicubic, false, false, {0, 6}, {6, 14}, {0, 4}},
        ReadsCase{"globe, bilinear: one above and one below", primtypeGlobe, interpolationBilinear, false,
                  false, {0, 5}, {7, 13}, {0, 4}},
        ReadsCase{"sphere, nearest: the rows its latitudes reach", primtypeSphere, interpolationNone, false,
                  false, {0, 2}, {7, 13}, {0, 4}},
        ReadsCase{"sphere, bicubic", primtypeSphere, interpolationBicubic, false, false, {0, 4}, {5, 15},
                  {0, 4}},
        ReadsCase{"sphere over a selection: and its own rows, which its protected pixels keep", primtypeSphere,
                  interpolationNone, false, true, {0, 4}, {7, 13}, {0, 4}},
        ReadsCase{"sphere template: its own rows", primtypeSphere, interpolationBicubic, true, false,
                  {0, 4}, {8, 12}, {0, 4}},
        ReadsCase{"sphere template over a selection: its own rows, the mask of the samples written here",
                  primtypeSphere, interpolationNone, true, true, {0, 4}, {8, 12}, {0, 6}}),
    NameFromWhy());

// Three different values, none of them 255, which is what the continue path writes into these
// fields.
TEST(AdvanceStatePath, LeavesThePaddingAsTheHostSetIt) {
  FakeFilterHost host(4, 4);
  host.record.inputPadding = -1;
  host.record.outputPadding = 17;
  host.record.maskPadding = 3;
  StartWithAdvanceState(&host.globals);
  EXPECT_EQ(host.record.inputPadding, -1);
  EXPECT_EQ(host.record.outputPadding, 17);
  EXPECT_EQ(host.record.maskPadding, 3);
}

TEST(AdvanceStatePath, CancelBeforeTheFirstBandProcessesNothing) {
  FakeFilterHost host(8, 8);
  // The cancel is already there before any band has been requested, so not even the first request
  // may go out.
  host.cancelAfterAdvances = 0;
  StartWithAdvanceState(&host.globals);
  EXPECT_EQ(host.resultWord, userCanceledErr);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(host.progressCalls, 0);
  EXPECT_TRUE(host.RequestsEmpty());
}

TEST(AdvanceStatePath, AnEarlierErrorStopsBeforeTheFirstBandAsACancel) {
  FakeFilterHost host(8, 8);
  // The start doesn't pass this code on: a result that is already nonzero ends the run like a
  // cancel, and userCanceledErr takes its place.
  host.resultWord = -50;
  StartWithAdvanceState(&host.globals);
  EXPECT_EQ(host.resultWord, userCanceledErr);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(host.RequestsEmpty());
}

TEST(AdvanceStatePath, ACancelDuringABandEndsTheLoopAtTheNextPass) {
  // The engine sees the cancel while baking the first band.
  FakeFilterHost host(8, 8);
  // 8 rows in bands of 2 would make four requests; the cancel leaves it at the first.
  host.params.gChunkRows = 2;
  host.cancelAfterAdvances = 1;
  StartWithAdvanceState(&host.globals);
  EXPECT_EQ(host.resultWord, userCanceledErr);
  EXPECT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(host.RequestsEmpty());
}

TEST(AdvanceStatePath, AnAdvanceStateErrorStaysAndEmptiesTheRequests) {
  FakeFilterHost host(9, 4);
  host.params.gChunkRows = 3;
  // Advances count from 0, so the second of three calls fails. Its request is logged, but only the
  // band at row 0 has been baked, and the host's own error code is kept and not turned into a
  // cancel.
  host.failAtAdvance = 1;
  host.advanceError = -1;
  StartWithAdvanceState(&host.globals);
  EXPECT_EQ(host.resultWord, -1);
  EXPECT_EQ(host.requests.size(), 2u);  // the failing call, then nothing more
  EXPECT_EQ(host.bakedBandTops, (std::set<int16_t>{0}));
  EXPECT_TRUE(host.RequestsEmpty());
}

TEST(AdvanceStatePath, GimpCoversTheWholeImage) {
  FakeFilterHost host(10, 7);
  host.record.hostSig = kGimpHostSignature;
  // A small rectangle inside the 10 x 7 image. For this host the advance-state path ignores it and
  // takes rows 0 to 6 and 6 to 10 over the full width; the continue path does not.
  host.record.filterRect = {2, 3, 5, 6};
  host.params.gChunkRows = 6;
  StartWithAdvanceState(&host.globals);
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[0].inRect.top, 0);
  EXPECT_EQ(host.requests[0].inRect.left, 0);
  EXPECT_EQ(host.requests[0].inRect.right, 7);
  EXPECT_EQ(host.requests[1].inRect.top, 6);
  EXPECT_EQ(host.requests[1].inRect.bottom, 10) << "the band stops at the image's bottom";
  EXPECT_EQ(host.requests[1].outRect.bottom, 10);
}

TEST(AdvanceStatePath, BandEdgesNearTheLargestRowDoNotWrap) {
  // The last band would end past row 32767; its edge is held there, and the
  // loop ends instead of wrapping round to negative rows.
  FakeFilterHost host(4, 4);
  host.record.imageSize = {32767, 4};
  host.record.filterRect = {32760, 0, 32767, 4};
  // The bands are 32760 to 32765 and 32765 to 32770. The second end doesn't fit a 16-bit
  // coordinate, whose largest value is 32767.
  host.params.gChunkRows = 5;
  StartWithAdvanceState(&host.globals);
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(host.requests[1].inRect.top, 32765);
  EXPECT_EQ(host.requests[1].inRect.bottom, 32767);
  EXPECT_TRUE(host.RequestsEmpty());
}

// Plays the host's part on the continue path: deliver, continue, repeat
// while the module requests an area.
int RunContinueLoop(FakeFilterHost& host, int maxCalls) {
  int continues = 0;
  // Stops when the module requests nothing more, when it reports an error, or at the limit, so a
  // module that never empties its requests fails the test and doesn't hang it. Delivery comes
  // first because DoContinue works on the rows the host has just supplied.
  while (!host.RequestsEmpty() && host.resultWord == 0 && continues < maxCalls) {
    host.Deliver();
    DoContinue(&host.globals);
    ++continues;
  }
  return continues;
}

TEST(ContinuePath, RequestsTheFirstBandThenEachNextOneUntilTheAreaEnds) {
  FakeFilterHost host(20, 10);
  host.record.filterRect = {3, 1, 13, 8};
  host.params.gChunkRows = 4;
  // DoContinue looks at this flag: with 1 it takes the run as finished and processes nothing.
  host.params.gUseAdvanceState = 0;

  StartNoAdvanceState(&host.globals);
  EXPECT_EQ(host.record.inputPadding, 255);
  EXPECT_EQ(host.record.outputPadding, 255);
  EXPECT_EQ(host.record.maskPadding, 255);
  EXPECT_EQ(host.record.inRect.top, 3);
  EXPECT_EQ(host.record.inRect.bottom, 7);
  // The start only places the request; no band is logged until the host begins to deliver.
  EXPECT_TRUE(host.requests.empty());

  // One continue for each band: rows 3 to 7, 7 to 11 and 11 to 13. The last call finds no further
  // band and empties the requests.
  EXPECT_EQ(RunContinueLoop(host), 3);
  ASSERT_EQ(host.requests.size(), 3u);
  const int16_t tops[] = {3, 7, 11};
  for (size_t i = 0; i < 3; ++i) {
    const BandRequest& b = host.requests[i];
    for (const Rect* rect : {&b.inRect, &b.outRect, &b.maskRect}) {
      const Rect& r = *rect;
      EXPECT_EQ(r.top, tops[i]) << "band " << i;
      EXPECT_EQ(r.bottom, std::min(tops[i] + 4, 13)) << "band " << i;  // the last stops at the area's bottom
      EXPECT_EQ(r.left, 1) << "band " << i;
      EXPECT_EQ(r.right, 8) << "band " << i;
    }
    EXPECT_EQ(b.inHiPlane, 2);
  }
  EXPECT_EQ(host.bakedBandTops, (std::set<int16_t>{3, 7, 11}));
  EXPECT_EQ(host.resultWord, 0);
}

TEST(ContinuePath, GimpStillWorksOnTheFilterRect) {
  FakeFilterHost host(10, 7);
  host.record.hostSig = kGimpHostSignature;
  host.record.filterRect = {2, 3, 5, 6};
  // Higher than the three rows of filterRect, so the single band is clipped from row 8 to row 5
  // and one continue finishes the run.
  host.params.gChunkRows = 6;
  StartNoAdvanceState(&host.globals);
  EXPECT_EQ(host.record.inRect.top, 2);
  EXPECT_EQ(host.record.inRect.left, 3);
  EXPECT_EQ(host.record.inRect.right, 6);
  EXPECT_EQ(host.record.inRect.bottom, 5) << "the band is clipped to filterRect";
  EXPECT_EQ(host.record.outRect.bottom, 5);
  EXPECT_EQ(RunContinueLoop(host), 1);
}

TEST(ContinuePath, CancelLeavesTheRequestsForTheHost) {
  FakeFilterHost host(8, 4);
  host.params.gChunkRows = 2;
  StartNoAdvanceState(&host.globals);
  host.Deliver();
  // Set after the delivery, so the cancel meets a band whose data is already there.
  host.cancelAfterAdvances = 1;
  const Rect before = host.record.inRect;
  DoContinue(&host.globals);
  EXPECT_EQ(host.resultWord, userCanceledErr);
  EXPECT_EQ(host.progressCalls, 0);
  // The rectangle must be unchanged, byte for byte. The advance-state path empties its requests
  // after a cancel; here they stay.
  EXPECT_EQ(std::memcmp(&host.record.inRect, &before, sizeof before), 0);
}

TEST(ContinuePath, AContinueAfterTheAdvanceStatePathProcessesNothing) {
  FakeFilterHost host(6, 6);
  host.params.gUseAdvanceState = 1;
  // Requests are left standing on purpose, so the check at the end shows that DoContinue clears
  // them without baking or reporting progress.
  host.record.inRect = host.record.outRect = host.record.maskRect = {0, 0, 6, 6};
  host.Deliver();
  DoContinue(&host.globals);
  EXPECT_EQ(host.resultWord, 0);
  EXPECT_EQ(host.progressCalls, 0);
  EXPECT_TRUE(host.RequestsEmpty());
}

TEST(ContinuePath, BandEdgesNearTheLargestRowEndTheRun) {
  FakeFilterHost host(4, 4);
  host.record.imageSize = {32767, 4};
  host.record.filterRect = {32760, 0, 32767, 4};
  host.params.gChunkRows = 5;
  StartNoAdvanceState(&host.globals);
  // The next top after 32765 would be 32770, past the largest 16-bit row. If it wrapped to a
  // negative number, the loop would go on up to its limit and not stop after two calls.
  EXPECT_EQ(RunContinueLoop(host), 2);
  EXPECT_EQ(host.requests[1].inRect.top, 32765);
  EXPECT_EQ(host.requests[1].inRect.bottom, 32767);
  EXPECT_TRUE(host.RequestsEmpty());
}

TEST(Bands, AStoredBandHeightOfZeroStillEndsTheRunOnBothPaths) {
  FakeFilterHost advancing(3, 4);
  // A height of 0 would never move the band down. It counts as 1, so the three rows make three
  // bands on either path.
  advancing.params.gChunkRows = 0;
  StartWithAdvanceState(&advancing.globals);
  EXPECT_EQ(advancing.requests.size(), 3u);
  EXPECT_TRUE(advancing.RequestsEmpty());

  FakeFilterHost continuing(3, 4);
  continuing.params.gChunkRows = 0;
  StartNoAdvanceState(&continuing.globals);
  EXPECT_EQ(RunContinueLoop(continuing), 3);
  EXPECT_TRUE(continuing.RequestsEmpty());
}

TEST(NextChunk, MovesAllThreeRequestsDownOneBand) {
  FakeFilterHost host(10, 10);
  host.record.filterRect = {0, 2, 10, 8};
  host.params.gChunkRows = 5;
  // The band is where outRect is; the other two follow it.
  host.record.outRect = {0, 2, 5, 8};
  // Values that fit no band, so the checks show that both rectangles are set from outRect and not
  // moved on from where they were.
  host.record.inRect = host.record.maskRect = {1, 1, 1, 1};
  EXPECT_TRUE(NextChunkRect(&host.globals));
  for (const Rect& r : {host.record.inRect, host.record.outRect, host.record.maskRect}) {
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 8);
  }
  // The call above left outRect at rows 5 to 10, so the next band would start at 10, where the
  // area ends.
  EXPECT_FALSE(NextChunkRect(&host.globals));  // top 10 is the area's bottom
}

}  // namespace

namespace {

TEST(Bands, ABandWithoutTheRowsItsBakeReadsIsRefused) {
  // Rows 8 to 12 of a 20-row sphere read source rows 7 to 12.
  FakeFilterHost host(20, 6);
  host.params.gPrimType = primtypeSphere;
  host.record.outRect = host.record.maskRect = {8, 0, 12, 6};
  // Holds only the band's own rows, so source rows 7 and 12 are missing. The filter must refuse
  // before it reads outside the delivered data.
  host.record.inRect = {8, 0, 12, 6};
  host.Deliver();
  DoFilterRectInArea(&host.globals, 1, 0, 20);
  EXPECT_EQ(host.resultWord, filterBadParameters);
  // A bake polls for an abort, so a count of 0 shows that it never began; the accepted band below
  // makes the count rise.
  EXPECT_EQ(host.abortCalls, 0) << "nothing is baked";
  EXPECT_EQ(host.progressCalls, 0);

  // The refusal left its error in the result word, which has to be cleared before the second
  // attempt.
  host.resultWord = 0;
  // Rows 7 to 12 with an exclusive bottom of 13, exactly what the bake reads. The new request
  // needs its own delivery, since the earlier data covers the smaller rectangle.
  host.record.inRect = {7, 0, 13, 6};
  host.Deliver();
  DoFilterRectInArea(&host.globals, 1, 0, 20);
  EXPECT_EQ(host.resultWord, 0);
  EXPECT_GT(host.abortCalls, 0);
}

}  // namespace
