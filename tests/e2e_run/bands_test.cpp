// Whole runs through the built module: both band paths, the GIMP bridge,
// several bands, cancels and host failures, layers and floating selections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/run_fixture.h"

namespace {

using namespace e2e;

// A budget that makes prepare choose `rows` rows per band for `document`:
// what such a band costs at worst, its output and mask rows and the input
// rows a band may read (about pi/2 per output row, and the resampling
// neighbours).
int32_t BudgetFor(const Document& document, int32_t rows) {
  int32_t inputRows = int32_t(rows * 1.5707963267948966) + 7;
  // With a selection a band may also read its own rows: protected pixels
  // keep their input, which a sphere's band reads up to 0.10527 of the
  // height away from its source rows.
  if (!document.selection.empty())
    inputRows = std::max(inputRows, rows + int32_t(std::ceil(0.10527 * document.height)) + 7);
  inputRows = std::min(document.height, inputRows);
  const int32_t pixelRow = document.width * document.planes();
  return inputRows * pixelRow + rows * (pixelRow + document.width);
}

struct BakeCase {
  const char* name;
  Params params;
};

const std::vector<BakeCase>& BakeCases() {
  static const std::vector<BakeCase> cases = [] {
    std::vector<BakeCase> c;
    Params sphere;
    sphere.prim = kSphere;
    sphere.interpolation = kBilinear;
    c.push_back({"sphere, bilinear", sphere});
    Params globe;
    globe.prim = kGlobe;
    globe.interpolation = kBicubic;
    globe.wrap = true;
    globe.makeTemplate = true;
    c.push_back({"globe, bicubic, wrap, template", globe});
    Params cone;
    cone.subdivide = 3;
    cone.taper = 40;
    cone.interpolation = kBilinear;
    c.push_back({"cone of 3 segments, bilinear", cone});
    c.push_back({"defaults", Params{}});
    return c;
  }();
  return cases;
}

TEST(WholeRun, BothPathsGiveTheSameBytes) {
  const std::vector<Document> pictures = {Picture(37, 29), Picture(24, 18, 3, true),
                                          Picture(20, 15, 1), Picture(16, 16, 4)};
  for (const BakeCase& c : BakeCases()) {
    for (const Document& picture : pictures) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << picture.width << "x" << picture.height
                                        << "x" << picture.planes());
      Document full = picture, basic = picture;
      int progressCalls = 0;
      RunOptions options;
      options.progress = [&](int32_t done, int32_t total) {
        ++progressCalls;
        EXPECT_LE(done, total);
      };
      const RunResult a = Bake(full, c.params, HostPersonality::Full, options);
      const RunResult b = Bake(basic, c.params, HostPersonality::Basic);
      ASSERT_EQ(a.result, noErr);
      ASSERT_EQ(b.result, noErr);
      EXPECT_GT(a.advanceStateCalls, 0);
      EXPECT_EQ(a.continueCalls, 0);
      EXPECT_EQ(b.advanceStateCalls, 0);
      EXPECT_GT(b.continueCalls, 0);
      EXPECT_GT(progressCalls, 0);
      EXPECT_GT(a.abortPolls, 0);
      EXPECT_TRUE(SameRows(full, 0, basic, 0, picture.height));
      if (c.params.prim != kCylinder || c.params.subdivide != 1) {
        EXPECT_NE(full.pixels, picture.pixels) << "the bake changed nothing";
      }
    }
  }
}

// Under the GIMP bridge the bands span the whole image, whatever the
// selection; the continue-free path of other hosts keeps to its bounds.
TEST(WholeRun, GimpBridgeCoversTheWholeImage) {
  Document selected = Picture(30, 20);
  selected.selection.assign(size_t(30 * 20), 0);
  for (int32_t y = 5; y < 12; ++y)
    for (int32_t x = 8; x < 21; ++x) selected.selection[size_t(y * 30 + x)] = 255;
  Params params;
  params.prim = kSphere;
  params.entireImage = true;

  Document gimp = selected;
  const RunResult g = Bake(gimp, params, HostPersonality::Gimp);
  ASSERT_EQ(g.result, noErr);
  ASSERT_FALSE(g.requests.empty());
  for (const HostRequest& r : g.requests) {
    EXPECT_EQ(r.outRect.left, 0);
    EXPECT_EQ(r.outRect.right, 30);
  }
  EXPECT_EQ(g.requests.front().outRect.top, 0);
  EXPECT_GE(g.requests.back().outRect.bottom, 20);

  // The same as baking the picture without any selection under a full host.
  Document whole = Picture(30, 20);
  ASSERT_EQ(Bake(whole, params).result, noErr);
  EXPECT_TRUE(SameRows(gimp, 0, whole, 0, 20));

  // A full host bakes only the selection's bounds, as a picture of their own.
  Document full = selected;
  const RunResult f = Bake(full, params);
  ASSERT_EQ(f.result, noErr);
  for (const HostRequest& r : f.requests) {
    EXPECT_EQ(r.outRect.left, 8);
    EXPECT_EQ(r.outRect.right, 21);
  }
  EXPECT_NE(full.pixels, gimp.pixels);
  EXPECT_TRUE(SameRows(full, 0, selected, 0, 5)) << "rows above the selection are untouched";
}

// With a budget for k rows the picture comes in bands of k rows, and the
// result is the one-band result to the byte, on every path: the geometry
// is the whole picture's whatever the band.
TEST(WholeRun, MemoryBudgetBandsGiveTheOneBandBytes) {
  std::vector<Params> cases(3);
  cases[0].prim = kSphere;
  cases[0].interpolation = kBicubic;
  cases[1].taper = 37;
  cases[1].subdivide = 3;
  cases[1].interpolation = kBilinear;
  cases[1].wrap = true;
  cases[2].prim = kSphere;
  cases[2].makeTemplate = true;
  for (const Params& params : cases) {
    for (HostPersonality personality :
         {HostPersonality::Full, HostPersonality::Basic, HostPersonality::Gimp}) {
      Document picture = Picture(26, 23);
      picture.selection.assign(size_t(26 * 23), 255);
      for (size_t i = 0; i < picture.selection.size(); i += 7) picture.selection[i] = 0;
      Document whole = picture;
      ASSERT_EQ(Bake(whole, params, personality).result, noErr);
      for (int32_t rows : {1, 5, 6}) {  // 23 rows: a short last band for 5 and 6
        SCOPED_TRACE(::testing::Message() << "prim " << params.prim << ", rows per band " << rows
                                          << ", personality " << int(personality));
        Document banded = picture;
        RunOptions options;
        options.maxSpace = BudgetFor(picture, rows);
        const RunResult result = Bake(banded, params, personality, options);
        ASSERT_EQ(result.result, noErr);
        EXPECT_EQ(result.preparedMaxSpace, BudgetFor(picture, rows));
        const size_t bands = size_t((23 + rows - 1) / rows);
        ASSERT_EQ(result.requests.size(), bands);
        for (size_t band = 0; band < bands; ++band) {
          const HostRequest& request = result.requests[band];
          const int32_t top = int32_t(band) * rows;
          EXPECT_EQ(request.outRect.top, top);
          EXPECT_EQ(request.outRect.bottom, std::min(top + rows, 23)) << "the last band stops at the bottom";
          EXPECT_GE(request.inRect.top, 0);
          EXPECT_LE(request.inRect.bottom, 23) << "the input is clipped to the picture";
        }
        EXPECT_TRUE(SameRows(banded, 0, whole, 0, 23));
      }
    }
  }
}

// Hosts in use offer what the machine has, about 2 GB: one band, and the
// bytes of our own one-band budget.
TEST(WholeRun, ABudgetOfTwoGigabytesBakesInOneBand) {
  Params params;
  params.prim = kSphere;
  params.interpolation = kBicubic;
  for (HostPersonality personality : {HostPersonality::Full, HostPersonality::Basic}) {
    SCOPED_TRACE(int(personality));
    Document picture = Picture(26, 23), ours = Picture(26, 23);
    RunOptions options;
    options.maxSpace = INT32_MAX;
    const RunResult result = Bake(picture, params, personality, options);
    ASSERT_EQ(result.result, noErr);
    ASSERT_EQ(Bake(ours, params, personality).result, noErr);
    EXPECT_LE(result.requests.size(), 1u);
    EXPECT_EQ(picture.pixels, ours.pixels);
  }
}

// A cancel before the first band leaves the picture as it was.
TEST(WholeRun, CancelBeforeTheFirstBand) {
  Params params;
  params.prim = kGlobe;
  for (HostPersonality personality : {HostPersonality::Full, HostPersonality::Basic}) {
    Document picture = Picture(21, 17);
    RunOptions options;
    options.cancelRequested = [] { return true; };
    const RunResult result = Bake(picture, params, personality, options);
    EXPECT_EQ(result.result, userCanceledErr);
    EXPECT_EQ(result.failedSelector,
              personality == HostPersonality::Full ? filterSelectorStart : filterSelectorContinue);
    EXPECT_EQ(picture.pixels, Picture(21, 17).pixels);
    EXPECT_TRUE(result.recorded.has_value()) << "finish still records the parameters";
  }
}

// Finds the row below which `result` is the source and above which it is
// `complete`; -1 when there is none.
int32_t SplitRow(const Document& result, const Document& complete, const Document& source) {
  for (int32_t split = 0; split <= result.height; ++split) {
    if (SameRows(result, 0, complete, 0, split) &&
        SameRows(result, split, source, split, result.height - split)) {
      return split;
    }
  }
  return -1;
}

// A cancel in the middle of the run: the bands before it are baked, the
// band it hit and everything after keep the source.
TEST(WholeRun, CancelMidRunWritesNothingPastTheCancel) {
  Params params;
  params.prim = kSphere;
  for (HostPersonality personality : {HostPersonality::Full, HostPersonality::Basic}) {
    SCOPED_TRACE(int(personality));
    const Document source = Picture(24, 30);
    RunOptions options;
    options.maxSpace = BudgetFor(source, 6);
    Document complete = source;
    const RunResult all = Bake(complete, params, personality, options);
    ASSERT_EQ(all.result, noErr);
    ASSERT_EQ(all.requests.size(), 5u);

    for (int64_t poll : {all.abortPolls / 2, all.abortPolls * 3 / 4, all.abortPolls - 1}) {
      Document cancelled = source;
      options.faults.cancelAtAbortPoll = int(poll);
      const RunResult r = Bake(cancelled, params, personality, options);
      EXPECT_EQ(r.result, userCanceledErr) << "poll " << poll;
      const int32_t split = SplitRow(cancelled, complete, source);
      EXPECT_GE(split, 0) << "poll " << poll << ": a band after the cancel was written";
      EXPECT_LT(split, 30) << "poll " << poll;
      EXPECT_EQ(split % 6, 0) << "only whole bands are committed";
    }
  }
}

// A failing advanceState stops the run with its code; the bands before it stay.
TEST(WholeRun, AdvanceStateErrorStopsTheRun) {
  Params params;
  params.prim = kSphere;
  const Document source = Picture(24, 30);
  RunOptions options;
  options.maxSpace = BudgetFor(source, 6);
  Document complete = source;
  ASSERT_EQ(Bake(complete, params, HostPersonality::Full, options).result, noErr);

  for (int call : {1, 3, 5}) {
    Document failed = source;
    options.faults.failAdvanceStateAtCall = call;
    options.faults.advanceStateError = -36;
    const RunResult r = Bake(failed, params, HostPersonality::Full, options);
    EXPECT_EQ(r.result, -36);
    EXPECT_EQ(r.failedSelector, filterSelectorStart);
    EXPECT_EQ(r.advanceStateCalls, call) << "no call after the failure";
    EXPECT_EQ(SplitRow(failed, complete, source), (call - 1) * 6) << "call " << call;
    EXPECT_TRUE(r.recorded.has_value());
  }
}

// A layer with transparency gets every plane, the transparency included,
// counted absolutely; a floating selection gets its planes as they are.
TEST(WholeRun, LayerAndFloatingSelectionPlaneRanges) {
  Params params;
  params.prim = kSphere;
  params.interpolation = kBicubic;
  for (HostPersonality personality : {HostPersonality::Full, HostPersonality::Basic}) {
    Document layer = Picture(22, 19, 3, true);
    const RunResult r = Bake(layer, params, personality);
    ASSERT_EQ(r.result, noErr);
    for (const HostRequest& q : r.requests) {
      EXPECT_EQ(q.wantsAbsolute, 1);
      EXPECT_EQ(q.inLoPlane, 0);
      EXPECT_EQ(q.inHiPlane, 3);
      EXPECT_EQ(q.outLoPlane, 0);
      EXPECT_EQ(q.outHiPlane, 3);
    }
    // The transparency plane is baked with the colour planes.
    const Document source = Picture(22, 19, 3, true);
    bool alphaChanged = false;
    for (size_t i = 3; i < layer.pixels.size(); i += 4)
      alphaChanged |= layer.pixels[i] != source.pixels[i];
    EXPECT_TRUE(alphaChanged);

    Document floating = Picture(22, 19, 3, true);
    floating.floatingSelection = true;
    floating.selection.assign(size_t(22 * 19), 255);
    const RunResult f = Bake(floating, params, personality);
    ASSERT_EQ(f.result, noErr);
    for (const HostRequest& q : f.requests) {
      EXPECT_EQ(q.wantsAbsolute, 0) << "left as the host set it";
      EXPECT_EQ(q.inHiPlane, 3);
      EXPECT_EQ(q.outHiPlane, 3);
    }
    EXPECT_TRUE(SameRows(floating, 0, layer, 0, 19))
        << "a wholly selected floating piece bakes alike";
  }
}

// The module works with every kind of handle suite; the host takes back what
// it kept for the module.
TEST(WholeRun, HandleSuiteVariants) {
  Params params;
  Document reference = Picture(18, 14);
  {
    std::unique_ptr<LoadedModule> module = LoadModule();
    RunOptions options;
    ASSERT_EQ(RunFilter(*module, reference, options).result, noErr);
  }
  for (HandleSuiteOffer offer :
       {HandleSuiteOffer::None, HandleSuiteOffer::Version2, HandleSuiteOffer::Short}) {
    SCOPED_TRACE(int(offer));
    const int before = LiveHostHandles();
    {
      std::unique_ptr<LoadedModule> module = LoadModule();
      Document picture = Picture(18, 14);
      RunOptions options;
      options.handleSuite = offer;
      for (int run = 0; run < 2; ++run) {
        const RunResult r = RunFilter(*module, picture, options);
        ASSERT_EQ(r.result, noErr);
        ASSERT_TRUE(r.recorded.has_value()) << "recording needs no handle suite of the module's";
        picture = Picture(18, 14);
        RunFilter(*module, picture, options);
        EXPECT_EQ(picture.pixels, reference.pixels);
      }
      // A played descriptor could only be freed through our own suite.
      options.play = ParamsDescriptor(params);
      EXPECT_EQ(RunFilter(*module, picture, options).result, paramErr);
    }
    EXPECT_EQ(LiveHostHandles(), before);
  }
}

TEST(WholeRun, DocumentsOutsideTheRecordsRangeAreRefused) {
  std::unique_ptr<LoadedModule> module = LoadModule();
  Document wide;
  wide.width = 40000;
  wide.height = 2;
  wide.pixels.assign(size_t(40000) * 2 * 3, 0);
  const RunResult r = RunFilter(*module, wide, RunOptions{});
  EXPECT_EQ(r.result, paramErr);
  EXPECT_EQ(r.failedSelector, -1);
  EXPECT_EQ(module->dataWord(), 0) << "the module was never called";
}

}  // namespace
