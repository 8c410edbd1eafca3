// Bands and threads together: a picture baked in bands through the host's
// band loops gives the same bytes, polls, progress and result with any
// number of engine threads, with and without a cancel inside a band.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "band_driver.h"
#include "bake/engine_threads.h"

namespace {

struct Kind {
  const char* name;
  // The values are the constants RunBands takes as the primitive type; Picture also mixes this
  // value into its random seed.
  uint32_t type;
  int16_t taper;
  uint32_t mode;
  // One is gray, three is RGB, and four stands for three colour planes plus transparency, which
  // Picture splits into colorPlanes 3 and hasTransparency.
  int16_t planes;
};

const Kind kKinds[] = {
    {"sphere bilinear RGBA", primtypeSphere, 100, interpolationBilinear, 4},
    {"cone bicubic RGB", primtypeCylinder, 37, interpolationBicubic, 3},
    {"globe nearest gray", primtypeGlobe, 100, interpolationNone, 1},
    {"cylinder bilinear RGBA", primtypeCylinder, 0, interpolationBilinear, 4},
};

Document Picture(const Kind& kind) {
  Document d;
  d.width = 41;
  d.height = 37;
  d.colorPlanes = kind.planes == 4 ? 3 : kind.planes;
  d.hasTransparency = kind.planes == 4;
  d.imageMode = kind.planes == 1 ? plugInModeGrayScale : plugInModeRGBColor;
  // The seed depends only on the kind, so a kind gets identical pixels each time, on both band
  // paths and from one test run to the next.
  std::mt19937 rng(uint32_t(kind.planes * 7 + kind.type));
  d.pixels.resize(size_t(d.width) * size_t(d.height) * size_t(d.planes()));
  for (uint8_t& b : d.pixels) b = uint8_t(rng());
  return d;
}

struct Baked {
  Document document;
  BandOutcome outcome;
};

// The source is copied because RunBands works on the document it is given: each run must start
// from the same pixels. The thread count is a setting outside this function, so it is put back to
// 0 before returning, or it would carry over into later tests.
Baked Bake(const Document& source, const BandRun& run, int32_t threads) {
  Baked baked{source, {}};
  SetEngineThreadCountForTesting(threads);
  baked.outcome = RunBands(baked.document, run);
  SetEngineThreadCountForTesting(0);
  return baked;
}

TEST(ThreadedEngine, BandsGiveTheSameResultWithAnyThreadCount) {
  for (const Kind& kind : kKinds) {
    for (BandPath path : {BandPath::AdvanceState, BandPath::Continue}) {
      const Document source = Picture(kind);
      BandRun run;
      run.path = path;
      run.params.gPrimType = kind.type;
      run.params.gTaperRatio = kind.taper;
      run.params.gSubdivide = 1;
      run.params.gInterpolationMode = kind.mode;
      // The rectangle is top, left, bottom, right, inset from every edge of the picture. With 41
      // by 37 pixels it is {3, 2, 35, 40}, which gives areaRows 32 and columns 38.
      run.filterRect = {3, 2, int16_t(source.height - 2), int16_t(source.width - 1)};
      const int32_t areaRows = run.filterRect.bottom - run.filterRect.top;
      const int32_t columns = run.filterRect.right - run.filterRect.left;
      run.maxSpace = BudgetForBandRows(6, areaRows, columns, source.planes(), !source.selection.empty());
      // One thread without a cancel is the baseline. Its poll count also supplies the cancel point
      // below, so it has to run first.
      const Baked plain = Bake(source, run, 1);
      ASSERT_EQ(plain.outcome.result, noErr) << kind.name;
      ASSERT_GT(plain.outcome.requests.size(), 3u) << kind.name << ": the budget should make several bands";
      // Zero means no cancel and reuses the baseline. The other value, half of all polls, stops
      // the run partway, and then a new one-thread run with the same cancel is needed for
      // comparison.
      for (int64_t cancelAt : {int64_t(0), plain.outcome.polls / 2}) {
        run.cancelAtPoll = cancelAt;
        const Baked expected = cancelAt ? Bake(source, run, 1) : plain;
        for (int32_t threads = 2; threads <= 15; ++threads) {
          const std::string what = std::string(kind.name) + (path == BandPath::Continue ? ", continue" : "") +
                                   ", " + std::to_string(threads) + " threads, cancel at " +
                                   std::to_string(cancelAt);
          const Baked threaded = Bake(source, run, threads);
          ASSERT_EQ(threaded.outcome.result, expected.outcome.result) << what;
          // Equal poll counts matter for the cancel too: it is placed by poll number, so a
          // differing count would move the point where it falls.
          ASSERT_EQ(threaded.outcome.polls, expected.outcome.polls) << what;
          ASSERT_EQ(threaded.outcome.progress, expected.outcome.progress) << what;
          ASSERT_TRUE(threaded.document.pixels == expected.document.pixels) << what;
        }
      }
      run.cancelAtPoll = 0;
    }
  }
}

}  // namespace
