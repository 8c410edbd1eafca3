// Bands never change the result: a picture baked in 2, 3, 7 or one-row
// bands, on the advanceState path, the continue path and under the GIMP
// signature, gives the bytes of the one-band run, with every abort poll
// made exactly once; each band matches the reference engine's band bake
// (bytes, polls, progress), and a cancel in a later band leaves the earlier
// bands baked and nothing after it changed. CI runs a table that takes
// every value of every axis; ORBISFOLD_FULL_TABLES=1 runs the whole cross
// product.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "band_driver.h"

namespace {

struct Shape {
  int32_t width, height;
};
const Shape kShapes[] = {{37, 31}, {23, 31}, {29, 44}};

struct Kind {
  uint32_t type;
  int16_t taper;
  const char* name;
};
const Kind kKinds[] = {{primtypeCylinder, 0, "cylinder"},
                       {primtypeCylinder, 37, "cone 37"},
                       {primtypeCylinder, 100, "cone 100"},
                       {primtypeSphere, 100, "sphere"},
                       {primtypeGlobe, 100, "globe"}};
const uint32_t kModes[] = {interpolationNone, interpolationBilinear, interpolationBicubic};
const int16_t kSegments[] = {1, 3, 24};
enum Selection { kNoSelection, kSelectionHonoured, kSelectionIgnored };
const int16_t kPlanes[] = {1, 3, 4};
const int kBandCounts[] = {1, 2, 3, 7, 0};  // 0: one-row bands
const BandPath kPaths[] = {BandPath::AdvanceState, BandPath::Continue, BandPath::Gimp};

// Indices into the tables above.
struct Case {
  int shape, kind, mode, wrap, segments, makeTemplate, selection, planes, bands, path;

  std::string Describe() const {
    std::ostringstream s;
    s << kShapes[shape].width << "x" << kShapes[shape].height << " " << kKinds[kind].name << " mode "
      << mode << " wrap " << wrap << " S " << kSegments[segments] << " template " << makeTemplate
      << " selection " << selection << " planes " << kPlanes[planes] << " bands "
      << (kBandCounts[bands] ? std::to_string(kBandCounts[bands]) : std::string("of one row")) << " path "
      << int(kPaths[path]);
    return s.str();
  }
};
constexpr int kAxes = 10;
const int kAxisSizes[kAxes] = {int(std::size(kShapes)), int(std::size(kKinds)), int(std::size(kModes)), 2,
                               int(std::size(kSegments)), 2, 3, int(std::size(kPlanes)),
                               int(std::size(kBandCounts)), int(std::size(kPaths))};

int* Field(Case& c, int axis) {
  int* fields[kAxes] = {&c.shape, &c.kind, &c.mode, &c.wrap, &c.segments,
                        &c.makeTemplate, &c.selection, &c.planes, &c.bands, &c.path};
  return fields[axis];
}

Document Picture(const Case& c) {
  Document d;
  d.width = kShapes[c.shape].width;
  d.height = kShapes[c.shape].height;
  const int16_t planes = kPlanes[c.planes];
  d.colorPlanes = planes == 4 ? 3 : planes;
  d.hasTransparency = planes == 4;
  d.imageMode = planes == 1 ? plugInModeGrayScale : plugInModeRGBColor;
  std::mt19937 rng(uint32_t(d.width * 1000 + d.height * 10 + planes));
  d.pixels.resize(size_t(d.width) * size_t(d.height) * size_t(d.planes()));
  for (uint8_t& b : d.pixels) b = uint8_t(rng());
  if (c.selection != kNoSelection) {
    d.selection.resize(size_t(d.width) * size_t(d.height));
    for (uint8_t& b : d.selection) b = rng() % 3 == 0 ? 0 : uint8_t(1 + rng() % 255);
  }
  d.backColor[0] = 9;
  d.backColor[1] = 99;
  d.backColor[2] = 199;
  return d;
}

BandRun RunFor(const Case& c, const Document& d) {
  BandRun run;
  run.path = kPaths[c.path];
  BakeParameters& p = run.params;
  p.gPrimType = kKinds[c.kind].type;
  p.gTaperRatio = kKinds[c.kind].taper;
  p.gSubdivide = kSegments[c.segments];
  p.gInterpolationMode = kModes[c.mode];
  p.gInterpolationWrap = uint8_t(c.wrap);
  p.gMakeTemplate = uint8_t(c.makeTemplate);
  p.gIgnoreSelection = c.selection == kSelectionIgnored;
  // Outside the GIMP bridge the band loop walks filterRect: an area that
  // starts below the picture's top and ends above its bottom.
  run.filterRect = {3, 2, int16_t(d.height - 2), int16_t(d.width - 1)};
  return run;
}

// The rows of a band loop's area and the band height that gives `bands`
// bands over it (one-row bands for 0).
int32_t BandRowsFor(int32_t areaRows, int bands) {
  if (bands == 0) return 1;
  for (int32_t h = areaRows; h >= 1; --h)
    if ((areaRows + h - 1) / h == bands) return h;
  return -1;
}

::testing::AssertionResult SameRows(const Document& a, const Document& b, int32_t top, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y)
    for (size_t i = 0; i < a.rowBytes(); ++i) {
      const size_t at = size_t(y) * a.rowBytes() + i;
      if (a.pixels[at] != b.pixels[at])
        return ::testing::AssertionFailure() << "row " << y << " column " << i / size_t(a.planes()) << " plane "
                                             << i % size_t(a.planes()) << ": " << int(a.pixels[at]) << " vs "
                                             << int(b.pixels[at]);
    }
  return ::testing::AssertionSuccess();
}

void CheckCase(const Case& c) {
  SCOPED_TRACE(c.Describe());
  const Document source = Picture(c);
  BandRun run = RunFor(c, source);
  const bool gimp = run.path == BandPath::Gimp;
  const int32_t areaTop = gimp ? 0 : run.filterRect.top;
  const int32_t areaRows = gimp ? source.height : run.filterRect.bottom - run.filterRect.top;
  const int32_t columns = gimp ? source.width : run.filterRect.right - run.filterRect.left;

  Document whole = source;
  const BandOutcome one = RunBands(whole, run);
  ASSERT_EQ(one.result, noErr);
  ASSERT_EQ(one.chunkRows, areaRows);
  ASSERT_EQ(one.requests.size(), 1u);

  const int32_t bandRows = BandRowsFor(areaRows, kBandCounts[c.bands]);
  ASSERT_GT(bandRows, 0) << "no band height gives that many bands";
  run.maxSpace = BudgetForBandRows(bandRows, areaRows, columns, source.planes(), !source.selection.empty());
  Document banded = source;
  const BandOutcome split = RunBands(banded, run);
  ASSERT_EQ(split.result, noErr);
  ASSERT_EQ(split.chunkRows, bandRows) << "prepare chose another band height for the budget";
  ASSERT_EQ(split.preparedMaxSpace, run.maxSpace);
  const size_t bands = size_t((areaRows + bandRows - 1) / bandRows);
  ASSERT_EQ(split.requests.size(), bands);
  ASSERT_TRUE(SameRows(banded, whole, 0, source.height)) << "banded differs from the one-band run";
  // The band loops poll once before each band; the engine's own polls are
  // made exactly once over the run.
  EXPECT_EQ(split.polls - int64_t(bands), one.polls - 1) << "every sample is polled exactly once";
  if (bands == 1) return;

  // Each band as the reference bakes it from the same deliveries.
  Document replayed = source;
  const BandOutcome reference = ReplayWithReference(replayed, run, split);
  ASSERT_EQ(reference.result, noErr);
  ASSERT_TRUE(SameRows(replayed, banded, 0, source.height)) << "the reference's bands differ";
  EXPECT_EQ(reference.polls, split.polls);
  ASSERT_EQ(reference.progress, split.progress);

  // A cancel in the middle of the last band that makes polls.
  size_t band = bands - 1;
  auto pollsIn = [&](size_t b) {
    return (b + 1 < bands ? split.pollsBefore[b + 1] : split.polls) - split.pollsBefore[b];
  };
  while (band > 0 && pollsIn(band) == 0) --band;
  if (band == 0) return;
  run.cancelAtPoll = split.pollsBefore[band] + 1 + pollsIn(band) / 2;
  Document cancelled = source;
  const BandOutcome stopped = RunBands(cancelled, run);
  ASSERT_EQ(stopped.result, userCanceledErr);
  ASSERT_EQ(stopped.requests.size(), band + 1);
  const int32_t bandTop = areaTop + int32_t(band) * bandRows;
  const int32_t bandBottom = std::min(bandTop + bandRows, areaTop + areaRows);
  EXPECT_TRUE(SameRows(cancelled, whole, 0, bandTop)) << "the bands before the cancel are baked";
  EXPECT_TRUE(SameRows(cancelled, source, bandBottom, source.height)) << "nothing after the band changed";
  Document cancelledReference = source;
  const BandOutcome referenceStopped = ReplayWithReference(cancelledReference, run, stopped);
  EXPECT_EQ(referenceStopped.result, userCanceledErr);
  EXPECT_EQ(referenceStopped.polls, stopped.polls);
  EXPECT_TRUE(SameRows(cancelled, cancelledReference, 0, source.height))
      << "the cancelled band differs from the reference's";
}

bool FullTables() {
  const char* full = std::getenv("ORBISFOLD_FULL_TABLES");
  return full && full[0] == '1';
}

std::vector<Case> RepresentativeCases() {
  std::mt19937 rng(8);
  auto randomCase = [&] {
    Case c;
    for (int axis = 0; axis < kAxes; ++axis) *Field(c, axis) = int(rng() % unsigned(kAxisSizes[axis]));
    return c;
  };
  std::vector<Case> cases;
  // Every value of every axis.
  for (int axis = 0; axis < kAxes; ++axis)
    for (int v = 0; v < kAxisSizes[axis]; ++v) {
      Case c = randomCase();
      *Field(c, axis) = v;
      cases.push_back(c);
    }
  // Every bake kind with every band count on every path, and with the
  // template, each selection and every resampling mode.
  for (int kind = 0; kind < kAxisSizes[1]; ++kind) {
    for (int bands = 0; bands < kAxisSizes[8]; ++bands)
      for (int path = 0; path < kAxisSizes[9]; ++path) {
        Case c = randomCase();
        c.kind = kind;
        c.bands = bands;
        c.path = path;
        cases.push_back(c);
      }
    for (int makeTemplate = 0; makeTemplate < 2; ++makeTemplate)
      for (int selection = 0; selection < 3; ++selection)
        for (int mode = 0; mode < kAxisSizes[2]; ++mode) {
          Case c = randomCase();
          c.kind = kind;
          c.makeTemplate = makeTemplate;
          c.selection = selection;
          c.mode = mode;
          cases.push_back(c);
        }
  }
  return cases;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  Case c{};
  std::function<void(int)> walk = [&](int axis) {
    if (axis == kAxes) {
      cases.push_back(c);
      return;
    }
    for (int v = 0; v < kAxisSizes[axis]; ++v) {
      *Field(c, axis) = v;
      walk(axis + 1);
    }
  };
  walk(0);
  return cases;
}

TEST(BandDifferential, BandsGiveTheOneBandBytesOnEveryPath) {
  const std::vector<Case> cases = FullTables() ? AllCases() : RepresentativeCases();
  for (const Case& c : cases) {
    CheckCase(c);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
