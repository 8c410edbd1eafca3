// The shipped engine against the plain reference implementation, on a table
// of parameter combinations over small random chunks: identical bytes,
// result, abort polls and progress calls, also when the host cancels at an
// arbitrary poll.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>

#include "bake/filter_rect.h"
#include "reference/chunk_fixture.h"
#include "reference/engine_variants.h"
#include "reference/reference_engine.h"

namespace {

struct Size {
  int32_t columns, rows, m;
  bool gimp;
};

// Odd sizes, a single row, a single column, and a subsampled preview chunk.
const Size kSizes[] = {{17, 13, 1, false}, {31, 7, 1, false}, {23, 1, 1, false}, {1, 11, 1, false},
                       {2, 2, 1, false},   {40, 24, 1, false}, {9, 6, 2, true},  {5, 9, 3, true}};
const uint32_t kTypes[] = {primtypeCylinder, primtypeSphere, primtypeGlobe, 0};
// The out-of-range test at the end stores 0 and 25, the values just outside this list, so keep 1
// and 24 here as the ends.
const int16_t kSegments[] = {1, 2, 3, 7, 24};
const int16_t kTapers[] = {0, 37, 100};
const uint32_t kModes[] = {0, interpolationNone, interpolationBilinear, interpolationBicubic};
// Planes and an image mode that has them: gray, RGB, RGB with
// transparency, CMYK with transparency, and multichannel (no colour planes).
struct PlaneSet {
  int16_t planes, mode;
};
const PlaneSet kPlaneSets[] = {{1, plugInModeGrayScale}, {3, plugInModeRGBColor}, {4, plugInModeRGBColor},
                               {5, plugInModeCMYKColor}, {4, plugInModeMultichannel}};
// The last two both deliver a mask; kMaskIgnored also sets gIgnoreSelection. The values must stay
// 0 to 2, because BuildCases draws them as plain numbers.
enum Selection { kNoMask, kMaskHonoured, kMaskIgnored };

struct Case {
  // size, type, segments, taper, mode and planeSet are indexes into the tables above, not the
  // values themselves. The rest are used directly. All stay int because BuildCases overwrites an
  // axis through an int pointer.
  int size, type, segments, taper, mode, wrap, makeTemplate, selection, planeSet, premiere, extraInput;
  uint32_t seed;

  std::string Describe() const {
    std::ostringstream s;
    const Size& z = kSizes[size];
    // Type, mode and selection are printed as indexes, so "type 1" means kTypes[1]; size,
    // segments, taper and planes are printed as real values.
    s << z.columns << "x" << z.rows << " m" << z.m << " type " << type << " S " << kSegments[segments]
      << " taper " << kTapers[taper] << " mode " << mode << " wrap " << wrap << " template " << makeTemplate
      << " selection " << selection << " planes " << kPlaneSets[planeSet].planes << " premiere " << premiere
      << " seed " << seed;
    return s.str();
  }
};

struct Outcome {
  std::vector<uint8_t> output;
  int16_t result;
  int64_t polls;
  std::vector<std::pair<int32_t, int32_t>> progress;
};

enum class Engine { Shipped, Plain, Baseline, Reference };

// Each call builds a new chunk from the case's own seed, so the engines start from the same input
// and none sees what another wrote. A cancelAtPoll of 0 is used for runs that should finish.
Outcome RunCase(const Case& c, Engine engine, int64_t cancelAtPoll) {
  const Size& z = kSizes[c.size];
  ChunkShape shape;
  shape.columns = z.columns;
  shape.rows = z.rows;
  shape.m = z.m;
  shape.gimp = z.gimp;
  shape.planes = kPlaneSets[c.planeSet].planes;
  shape.imageMode = kPlaneSets[c.planeSet].mode;
  shape.extraInputPlanes = c.extraInput;
  shape.haveMask = c.selection != kNoMask;
  ChunkFixture chunk(shape);
  chunk.Randomize(c.seed);
  BakeParameters& p = chunk.params();
  p.gPrimType = kTypes[c.type];
  p.gSubdivide = kSegments[c.segments];
  p.gTaperRatio = kTapers[c.taper];
  p.gInterpolationMode = kModes[c.mode];
  p.gInterpolationWrap = uint8_t(c.wrap);
  p.gMakeTemplate = uint8_t(c.makeTemplate);
  p.gIgnoreSelection = c.selection == kMaskIgnored;
  p.gHostIsPremiere = uint8_t(c.premiere);

  FixtureCallbacks& callbacks = FixtureCallbacks::Get();
  // One callbacks object serves all runs, so its counts must restart here. The cancel poll is set
  // after the reset so that the reset cannot undo it.
  callbacks.Reset();
  callbacks.cancelAtPoll = cancelAtPoll;
  switch (engine) {
    case Engine::Shipped: DoFilterRect(chunk.globals(), 1); break;
    case Engine::Plain: PlainFilterRect(chunk.globals(), 1); break;
    case Engine::Baseline: BaselineFilterRect(chunk.globals(), 1); break;
    case Engine::Reference: reference::FilterRect(chunk.globals(), 1); break;
  }
  // Polls and progress are copied out now, since the next run resets the shared callbacks.
  return {chunk.output, chunk.result(), callbacks.polls, callbacks.progress};
}

// A failed ASSERT returns from this helper only, so the caller still goes on to the next engine.
// Sizes are compared before the bytes, which keeps the index within both buffers.
void ExpectSame(const Outcome& expected, const Outcome& actual, const std::string& what) {
  ASSERT_EQ(expected.result, actual.result) << what;
  ASSERT_EQ(expected.polls, actual.polls) << what;
  ASSERT_EQ(expected.progress, actual.progress) << what;
  ASSERT_EQ(expected.output.size(), actual.output.size()) << what;
  for (size_t i = 0; i < expected.output.size(); ++i)
    ASSERT_EQ(int(expected.output[i]), int(actual.output[i])) << what << ": first difference at byte " << i;
}

// Every value of every axis once with the others random, then random
// combinations on top.
std::vector<Case> BuildCases() {
  // The fixed seed gives the same list on each call, so both tests that call this see the same
  // cases. Plain remainders are used instead of a library distribution, whose results may differ
  // between standard libraries.
  std::mt19937 rng(20261222);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  auto randomCase = [&]() {
    Case c;
    c.size = pick(std::size(kSizes));
    c.type = pick(std::size(kTypes));
    c.segments = pick(std::size(kSegments));
    c.taper = pick(std::size(kTapers));
    c.mode = pick(std::size(kModes));
    c.wrap = pick(2);
    c.makeTemplate = pick(4) == 0;  // the template is one output kind among many
    c.selection = pick(3);
    c.planeSet = pick(std::size(kPlaneSets));
    c.premiere = pick(2);
    c.extraInput = pick(4) == 0;
    // The seed comes from the same generator as the picks, so adding or moving a pick changes this
    // case and those after it.
    c.seed = rng();
    return c;
  };
  std::vector<Case> cases;
  // The order must match `fields` below and `values` in the coverage test. The sizes add up to 38,
  // so 38 cases pin one axis value each and random cases fill the list up to 2500.
  int axisSizes[] = {int(std::size(kSizes)), int(std::size(kTypes)), int(std::size(kSegments)),
                     int(std::size(kTapers)), int(std::size(kModes)), 2, 2, 3, int(std::size(kPlaneSets)), 2};
  for (int axis = 0; axis < 10; ++axis)
    for (int v = 0; v < axisSizes[axis]; ++v) {
      Case c = randomCase();
      int* fields[] = {&c.size, &c.type, &c.segments, &c.taper, &c.mode, &c.wrap,
                       &c.makeTemplate, &c.selection, &c.planeSet, &c.premiere};
      *fields[axis] = v;
      cases.push_back(c);
    }
  while (cases.size() < 2500) cases.push_back(randomCase());
  return cases;
}

TEST(EngineDifferential, ShippedAndPlainMatchTheReferenceOnEveryCombination) {
  const std::vector<Case> cases = BuildCases();
  // Pairs of axis and value, so that value 1 of one axis is not mistaken for value 1 of another.
  std::set<std::pair<int, int>> seen;
  for (const Case& c : cases) {
    const Outcome expected = RunCase(c, Engine::Reference, 0);
    // An uncancelled run has to succeed, otherwise engines that all refuse a case would count as
    // matching.
    ASSERT_EQ(expected.result, 0) << c.Describe();
    ExpectSame(expected, RunCase(c, Engine::Shipped, 0), "shipped, " + c.Describe());
    ExpectSame(expected, RunCase(c, Engine::Plain, 0), "plain, " + c.Describe());
    ExpectSame(expected, RunCase(c, Engine::Baseline, 0), "baseline fast rows, " + c.Describe());
    int values[] = {c.size, c.type, c.segments, c.taper, c.mode, c.wrap, c.makeTemplate, c.selection, c.planeSet, c.premiere};
    for (int axis = 0; axis < 10; ++axis) seen.insert({axis, values[axis]});
  }
  // The sum of the axis sizes, 38 in all. A table entry that no case used leaves the set short and
  // fails here.
  EXPECT_EQ(seen.size(), size_t(std::size(kSizes) + std::size(kTypes) + std::size(kSegments) +
                                std::size(kTapers) + std::size(kModes) + 2 + 2 + 3 + std::size(kPlaneSets) + 2));
}

TEST(EngineDifferential, CancelAtAnyPollLeavesWhatThePlainLoopLeaves) {
  const std::vector<Case> cases = BuildCases();
  std::mt19937 rng(7);
  // Every third case, 834 of the 2500, because each one costs up to 13 runs: one to count polls,
  // then four engines at three cancel points.
  for (size_t n = 0; n < cases.size(); n += 3) {
    const Case& c = cases[n];
    const int64_t polls = RunCase(c, Engine::Reference, 0).polls;
    // Without polls there is nothing to cancel, and the remainder below would divide by zero. With
    // 5 polls the cancel points are 1, 5 and a random one from 1 to 5; with a single poll all
    // three are 1.
    if (polls == 0) continue;
    // The first poll, the last one, and one in between.
    for (int64_t at : {int64_t(1), polls, int64_t(1 + rng() % uint64_t(polls))}) {
      const std::string what = c.Describe() + " cancel at poll " + std::to_string(at);
      const Outcome expected = RunCase(c, Engine::Reference, at);
      // Each chosen poll is one that the full run reached, so the cancel must show in the result,
      // even at the last poll.
      ASSERT_EQ(expected.result, userCanceledErr) << what;
      ExpectSame(expected, RunCase(c, Engine::Shipped, at), "shipped, " + what);
      ExpectSame(expected, RunCase(c, Engine::Plain, at), "plain, " + what);
      ExpectSame(expected, RunCase(c, Engine::Baseline, at), "baseline fast rows, " + what);
    }
  }
}

// A few bigger chunks, where many steps share output rows and columns.
TEST(EngineDifferential, LargerChunksMatchTheReference) {
  // Unlike Case, this holds the real parameter values, not table indexes.
  struct Big {
    int32_t columns, rows;
    int16_t planes, mode, segments, taper;
    uint32_t type, resampling;
    bool mask;
  };
  const Big cases[] = {
      {257, 131, 4, plugInModeCMYKColor, 7, 37, primtypeSphere, interpolationBicubic, true},
      {300, 97, 3, plugInModeRGBColor, 1, 100, primtypeCylinder, interpolationBilinear, true},
      {199, 203, 1, plugInModeGrayScale, 24, 0, primtypeGlobe, interpolationNone, false},
      {128, 160, 5, plugInModeCMYKColor, 3, 100, primtypeSphere, interpolationBilinear, false},
  };
  for (const Big& b : cases) {
    // Whether a chunk makes 12345 polls is not checked: if it makes fewer, both engines finish and
    // must still agree.
    for (int64_t cancelAt : {int64_t(0), int64_t(12345)}) {
      ChunkShape shape;
      shape.columns = b.columns;
      shape.rows = b.rows;
      shape.planes = b.planes;
      shape.imageMode = b.mode;
      shape.haveMask = b.mask;
      ChunkFixture shipped(shape), ref(shape);
      for (ChunkFixture* chunk : {&shipped, &ref}) {
        // Both chunks take the same seed, here simply the column count, so any difference in
        // output comes from the engines.
        chunk->Randomize(uint32_t(b.columns));
        BakeParameters& p = chunk->params();
        p.gPrimType = b.type;
        p.gSubdivide = b.segments;
        p.gTaperRatio = b.taper;
        p.gInterpolationMode = b.resampling;
        p.gInterpolationWrap = 1;
      }
      FixtureCallbacks::Get().Reset();
      FixtureCallbacks::Get().cancelAtPoll = cancelAt;
      DoFilterRect(shipped.globals(), 1);
      // Must be copied before the reset below, which prepares the same callbacks for the reference
      // run.
      const auto shippedProgress = FixtureCallbacks::Get().progress;
      FixtureCallbacks::Get().Reset();
      FixtureCallbacks::Get().cancelAtPoll = cancelAt;
      reference::FilterRect(ref.globals(), 1);
      EXPECT_EQ(shipped.result(), ref.result()) << b.columns << " cancel " << cancelAt;
      EXPECT_EQ(shippedProgress, FixtureCallbacks::Get().progress) << b.columns << " cancel " << cancelAt;
      // Compared as a bool, so a failure prints the short message and not the contents of the
      // buffers.
      EXPECT_TRUE(shipped.output == ref.output) << b.columns << " cancel " << cancelAt;
    }
  }
}

// Records from an earlier run may hold anything: the engine works with the
// segment count and taper clamped into range, as the reference does.
TEST(EngineDifferential, OutOfRangeRecordValuesAreClampedForTheRun) {
  struct Stored {
    int16_t segments, taper;
  };
  // The first two pairs put only the segment count out of range; the others spoil both values, up
  // to the limits of 16 bits.
  for (Stored s : {Stored{0, 50}, Stored{-7, 50}, Stored{25, -1}, Stored{32767, 32767}, Stored{-32768, 101}}) {
    for (uint32_t type : {primtypeCylinder, primtypeSphere}) {
      ChunkShape shape;
      shape.columns = 19;
      shape.rows = 5;
      ChunkFixture shipped(shape), ref(shape);
      for (ChunkFixture* chunk : {&shipped, &ref}) {
        chunk->Randomize(3);
        chunk->params().gPrimType = type;
        chunk->params().gSubdivide = s.segments;
        chunk->params().gTaperRatio = s.taper;
        chunk->params().gInterpolationMode = interpolationBilinear;
      }
      DoFilterRect(shipped.globals(), 0);
      reference::FilterRect(ref.globals(), 0);
      EXPECT_EQ(shipped.output, ref.output) << s.segments << " " << s.taper;
      // The clamp may only affect the run: a stored 25 has to read 25 afterwards, not 24.
      EXPECT_EQ(shipped.params().gSubdivide, s.segments) << "the stored value stays as it was";
      EXPECT_EQ(shipped.params().gTaperRatio, s.taper);
    }
  }
}

}  // namespace
