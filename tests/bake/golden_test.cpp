// Worked cases of the engine whose bytes follow from the formulas by hand.
// Source pixel (x, y) holds x + 10 * y where that helps, so a wrong column
// or row shows at once.
#include <gtest/gtest.h>

#include <cmath>

#include "bake/chunk_frame.h"
#include "bake/filter_rect.h"
#include "reference/chunk_fixture.h"

namespace {

ChunkShape Shape(int32_t columns, int32_t rows, int16_t planes = 1, int16_t mode = plugInModeGrayScale) {
  ChunkShape s;
  s.columns = columns;
  s.rows = rows;
  s.planes = planes;
  s.imageMode = mode;
  return s;
}

TEST(EngineGolden, UnrolledCylinderReadsTheEdgesAndCentreOfItsOwnColumns) {
  ChunkFixture chunk(Shape(40, 3));
  chunk.FillIdentifyingInput();
  chunk.params().gTaperRatio = 0;
  FixtureCallbacks::Get().Reset();
  DoFilterRect(chunk.globals(), 0);
  ASSERT_EQ(chunk.result(), 0);
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t column : {0, 20, 39})
      EXPECT_EQ(int(*chunk.OutputPixel(column, row)), column + 10 * row) << "row " << row << " column " << column;
  // The unrolled source columns grow from left to right.
  for (int32_t column = 1; column < 40; ++column)
    EXPECT_LE(*chunk.OutputPixel(column - 1, 1), *chunk.OutputPixel(column, 1)) << column;
}

// Pixel i covers [i, i + 1): nearest reads the pixel a position falls in,
// so bilinear and bicubic, which weigh each pixel at its centre, must read
// the same place on average. On a ramp of 4 per pixel a half-pixel shift
// shows as a mean difference of 2 from the nearest bake. The cylinder's
// rows are the rows themselves, so down a vertical ramp all modes agree;
// the sphere and globe compute their rows and are centred down it too.
TEST(EngineGolden, InterpolatingModesReadWhereNearestReads) {
  struct Case {
    const char* why;
    uint32_t type;
    bool vertical;
  };
  const Case cases[] = {
      {"cylinder across", primtypeCylinder, false}, {"cylinder down", primtypeCylinder, true},
      {"sphere across", primtypeSphere, false},     {"sphere down", primtypeSphere, true},
      {"globe across", primtypeGlobe, false},       {"globe down", primtypeGlobe, true},
  };
  const int32_t size = 64;
  for (const Case& c : cases) {
    std::vector<uint8_t> nearest;
    for (uint32_t mode : {interpolationNone, interpolationBilinear, interpolationBicubic}) {
      ChunkFixture chunk(Shape(size, size));
      for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) *chunk.InputPixel(x, y) = uint8_t(4 * (c.vertical ? y : x));
      chunk.params().gPrimType = c.type;
      chunk.params().gTaperRatio = 0;
      chunk.params().gInterpolationMode = mode;
      FixtureCallbacks::Get().Reset();
      DoFilterRect(chunk.globals(), 0);
      ASSERT_EQ(chunk.result(), 0);
      if (mode == interpolationNone) {
        nearest = chunk.output;
        continue;
      }
      // Away from the borders, where the taps clamp.
      double sum = 0;
      int64_t count = 0;
      for (int32_t r = 4; r < size - 4; ++r)
        for (int32_t col = 4; col < size - 4; ++col) {
          const size_t at = size_t(chunk.OutputPixel(col, r) - chunk.output.data());
          sum += double(chunk.output[at]) - double(nearest[at]);
          ++count;
        }
      const double mean = sum / double(count);
      // Truncation and the sampling of fractions leave less than 0.5.
      EXPECT_LE(std::fabs(mean), 0.75) << c.why << ", mode " << mode << ": mean difference " << mean;
    }
  }
}

TEST(EngineGolden, ProgressIsReportedPerRowForCylindersAndPerStepForSpheres) {
  struct Row {
    uint32_t type;
    int32_t calls, total;
  };
  for (Row r : {Row{primtypeCylinder, 100, 100}, Row{primtypeSphere, 158, 157}, Row{primtypeGlobe, 158, 157}}) {
    ChunkFixture chunk(Shape(3, 100));
    chunk.params().gPrimType = r.type;
    FixtureCallbacks& callbacks = FixtureCallbacks::Get();
    callbacks.Reset();
    DoFilterRect(chunk.globals(), 1);
    ASSERT_EQ(callbacks.progress.size(), size_t(r.calls)) << r.type;
    for (int32_t i = 0; i < r.calls; ++i)
      EXPECT_EQ(callbacks.progress[i], std::make_pair(i, r.total)) << r.type << " call " << i;

    callbacks.Reset();
    DoFilterRect(chunk.globals(), 0);  // the preview reports nothing
    EXPECT_EQ(callbacks.progressCalls, 0) << r.type;
  }
}

TEST(EngineGolden, CancelStopsAtThePollAndLeavesTheRestOfTheChunkAsDelivered) {
  ChunkFixture full(Shape(12, 6, 3, plugInModeRGBColor));
  full.Randomize(5);
  full.params().gInterpolationMode = interpolationBicubic;
  full.params().gSubdivide = 2;
  const std::vector<uint8_t> delivered = full.output;
  FixtureCallbacks& callbacks = FixtureCallbacks::Get();
  callbacks.Reset();
  DoFilterRect(full.globals(), 0);
  const int64_t pollsPerRow = callbacks.polls / 6;
  ASSERT_EQ(pollsPerRow * 6, callbacks.polls);

  // A cancel at the first poll of row 2: rows 0 and 1 are baked, the rest
  // is untouched and the bake reports the cancel.
  ChunkFixture cancelled(Shape(12, 6, 3, plugInModeRGBColor));
  cancelled.Randomize(5);
  cancelled.params() = full.params();
  callbacks.Reset();
  callbacks.cancelAtPoll = 2 * pollsPerRow + 1;
  DoFilterRect(cancelled.globals(), 0);
  EXPECT_EQ(cancelled.result(), userCanceledErr);
  EXPECT_EQ(callbacks.polls, 2 * pollsPerRow + 1);
  const size_t rowBytes = size_t(cancelled.record().outRowBytes);
  for (size_t i = 0; i < delivered.size(); ++i) {
    const uint8_t expected = i < 2 * rowBytes ? full.output[i] : delivered[i];
    ASSERT_EQ(cancelled.output[i], expected) << "byte " << i;
  }
}

TEST(EngineGolden, MoreThanSixtyFourPlanesIsRefusedWithoutTouchingAPixel) {
  ChunkFixture chunk(Shape(4, 3, 65, plugInModeMultichannel));
  chunk.Randomize(9);
  chunk.params().gMakeTemplate = 1;
  const std::vector<uint8_t> delivered = chunk.output;
  FixtureCallbacks::Get().Reset();
  DoFilterRect(chunk.globals(), 1);
  EXPECT_EQ(chunk.result(), filterBadParameters);
  EXPECT_EQ(chunk.output, delivered);
  EXPECT_EQ(FixtureCallbacks::Get().polls, 0);
}

// A one-row chunk takes the full radius, as the last row of a taller chunk
// does, so a one-row band comes out baked.
TEST(EngineGolden, OneRowChunkIsBakedWithTheFullRadius) {
  ChunkFixture tall(Shape(25, 5));
  tall.Randomize(11);
  ChunkFixture single(Shape(25, 1));
  single.Randomize(12);
  std::copy(tall.InputPixel(0, 4), tall.InputPixel(0, 4) + 25, single.InputPixel(0, 0));
  FixtureCallbacks::Get().Reset();
  DoFilterRect(tall.globals(), 0);  // taper 100 by default
  DoFilterRect(single.globals(), 0);
  for (int32_t c = 0; c < 25; ++c) EXPECT_EQ(*single.OutputPixel(c, 0), *tall.OutputPixel(c, 4)) << c;
}

TEST(EngineGolden, ConeApexRowReadsOnlyTheCentreColumnsNeighbourhood) {
  ChunkFixture chunk(Shape(40, 20));
  chunk.FillIdentifyingInput();
  FixtureCallbacks::Get().Reset();
  DoFilterRect(chunk.globals(), 0);
  // Row 0 at taper 100: a radius of one step, about 0.64 of a column either
  // side of the centre: only source columns 19 and 20.
  for (int32_t c = 0; c < 40; ++c) {
    const int source = *chunk.OutputPixel(c, 0);
    EXPECT_TRUE(source == 19 || source == 20) << c << " reads " << source;
  }
  EXPECT_EQ(*chunk.OutputPixel(0, 19), 0 + 10 * 19);
  EXPECT_EQ(*chunk.OutputPixel(39, 19), uint8_t(39 + 10 * 19));
}

TEST(EngineGolden, SphereAndGlobeReadTheRowsTheirLatitudesGive) {
  // Ten columns, so that a byte x + 10 * y names its row as byte / 10.
  ChunkFixture sphere(Shape(10, 20));
  sphere.FillIdentifyingInput();
  sphere.params().gPrimType = primtypeSphere;
  ChunkFixture globe(Shape(10, 20));
  globe.FillIdentifyingInput();
  globe.params().gPrimType = primtypeGlobe;
  FixtureCallbacks::Get().Reset();
  DoFilterRect(sphere.globals(), 0);
  DoFilterRect(globe.globals(), 0);
  // Globe, nearest: output row r reads source row r.
  for (int32_t r = 0; r < 20; ++r)
    for (int32_t c = 0; c < 10; ++c) EXPECT_EQ(*globe.OutputPixel(c, r) / 10, r) << r << " " << c;
  // Sphere: the first row reads the top of the chunk next to its centre
  // column; the middle row reads a middle row across the full width.
  for (int32_t c = 0; c < 10; ++c) {
    const int v = *sphere.OutputPixel(c, 0);
    EXPECT_EQ(v / 10, 0) << c;
    EXPECT_TRUE(v % 10 == 4 || v % 10 == 5) << c << " reads " << v;
    EXPECT_NEAR(*sphere.OutputPixel(c, 10) / 10, 10, 1) << c;
  }
  EXPECT_EQ(*sphere.OutputPixel(0, 10) % 10, 0);
  EXPECT_EQ(*sphere.OutputPixel(9, 10) % 10, 9);
}

// The protected pixel of a sphere takes the input of its source row; the
// globe's source row is its own.
TEST(EngineGolden, ProtectedPixelsKeepTheirColumnFromTheSourceRow) {
  for (uint32_t type : {primtypeSphere, primtypeGlobe, primtypeCylinder}) {
    ChunkShape shape = Shape(10, 10);
    shape.haveMask = true;
    ChunkFixture chunk(shape);
    chunk.FillIdentifyingInput();
    for (uint8_t& b : chunk.mask) b = 0;  // nothing selected
    chunk.params().gPrimType = type;
    std::fill(chunk.output.begin(), chunk.output.end(), 255);
    FixtureCallbacks::Get().Reset();
    DoFilterRect(chunk.globals(), 0);
    if (type != primtypeSphere) {
      for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 0; c < 10; ++c) EXPECT_EQ(*chunk.OutputPixel(c, r), c + 10 * r) << type << " " << r << " " << c;
    } else {
      // Row 0 of a sphere is filled from source row 0 at its own columns.
      EXPECT_EQ(*chunk.OutputPixel(5, 0), 5);
    }
  }
}

TEST(EngineGolden, TemplateShowsTheSourceWhereTheBakeReadsAndFillElsewhere) {
  ChunkShape shape = Shape(20, 10, 4, plugInModeRGBColor);  // RGB with transparency
  ChunkFixture chunk(shape);
  chunk.FillIdentifyingInput();
  chunk.params().gPrimType = primtypeSphere;
  chunk.params().gMakeTemplate = 1;
  FixtureCallbacks::Get().Reset();
  DoFilterRect(chunk.globals(), 0);
  // A corner lies outside the inscribed ellipse: background colour and 255
  // in the transparency plane.
  const uint8_t* corner = chunk.OutputPixel(0, 0);
  EXPECT_EQ(corner[0], 11);
  EXPECT_EQ(corner[1], 22);
  EXPECT_EQ(corner[2], 33);
  EXPECT_EQ(corner[3], 255);
  // The centre is read, so it shows the source there.
  EXPECT_EQ(chunk.OutputPixel(10, 5)[3], 10 + 50);

  // Multichannel: no colour planes, the background is 255 throughout.
  ChunkFixture multi(Shape(20, 10, 2, plugInModeMultichannel));
  multi.FillIdentifyingInput();
  multi.params().gPrimType = primtypeSphere;
  multi.params().gMakeTemplate = 1;
  DoFilterRect(multi.globals(), 0);
  EXPECT_EQ(multi.OutputPixel(0, 0)[0], 255);
  EXPECT_EQ(multi.OutputPixel(0, 0)[1], 255);
}

TEST(EngineGolden, PlanesForImageModeFollowsTheModeTable) {
  const int16_t expected[] = {1, 1, 3, 3, 4, 3, 3, -9, 1, 3, 1, 3};
  for (int16_t mode = 0; mode < 12; ++mode) EXPECT_EQ(PlanesForImageMode(mode, -9), expected[mode]) << mode;
  EXPECT_EQ(PlanesForImageMode(-1, 7), 7);
  EXPECT_EQ(PlanesForImageMode(12, 7), 7);
}

TEST(EngineGolden, SubsamplingFactorIsUsedOnlyWhenTheDeliveredBuffersCoverIt) {
  ChunkShape shape = Shape(6, 4);
  shape.m = 3;
  shape.gimp = true;
  ChunkFixture chunk(shape);
  const FilterRecord& r = chunk.record();
  EXPECT_EQ(SubsamplingFactor(&r, &chunk.params()), 3);

  chunk.record().inRect.right = int16_t(chunk.record().inRect.right - 1);  // one column short
  EXPECT_EQ(SubsamplingFactor(&r, &chunk.params()), 1);
  chunk.record().inRect = chunk.record().maskRect;
  chunk.record().maskRect.bottom = int16_t(chunk.record().maskRect.bottom - 1);
  EXPECT_EQ(SubsamplingFactor(&r, &chunk.params()), 1);
  chunk.record().maskRect = chunk.record().inRect;

  for (int16_t bad : {int16_t(0), int16_t(-2)}) {
    chunk.params().ScaleFactor = bad;
    EXPECT_EQ(SubsamplingFactor(&r, &chunk.params()), 1) << bad;
  }
  chunk.params().ScaleFactor = 3;
  chunk.record().hostSig = 0;  // any other host
  EXPECT_EQ(SubsamplingFactor(&r, &chunk.params()), 1);
  chunk.record().hostSig = kGimpHostSignature;
  chunk.record().filterRect = chunk.record().outRect;  // a chunk spanning the filter area
  EXPECT_EQ(SubsamplingFactor(&r, &chunk.params()), 1);
}

}  // namespace

namespace {

// More than 32,767 steps in one segment or down one chunk: the counters do
// not wrap, the bake finishes and reaches the far edge.
TEST(EngineGolden, StepCountsPastSixteenBitsStillBakeTheWholeChunk) {
  {
    ChunkFixture wide(Shape(21000, 1));
    wide.Randomize(21);
    wide.params().gTaperRatio = 0;
    FixtureCallbacks& callbacks = FixtureCallbacks::Get();
    callbacks.Reset();
    DoFilterRect(wide.globals(), 0);
    EXPECT_EQ(callbacks.polls, 32987);  // every k below 21000 x pi/2
    EXPECT_EQ(*wide.OutputPixel(20999, 0), *wide.InputPixel(20999, 0));
    EXPECT_EQ(*wide.OutputPixel(10500, 0), *wide.InputPixel(10500, 0));
  }
  {
    ChunkFixture tall(Shape(1, 21000));
    tall.Randomize(22);
    tall.params().gPrimType = primtypeGlobe;
    FixtureCallbacks& callbacks = FixtureCallbacks::Get();
    callbacks.Reset();
    DoFilterRect(tall.globals(), 1);
    ASSERT_EQ(callbacks.progress.size(), 32987u);
    EXPECT_EQ(callbacks.progress.back(), std::make_pair(32986, 32986));
    for (int32_t r : {0, 10500, 20999}) EXPECT_EQ(*tall.OutputPixel(0, r), *tall.InputPixel(0, r)) << r;
  }
}

}  // namespace
