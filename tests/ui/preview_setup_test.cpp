// The radio buttons' indexes and codes, and the preview's factor rule and
// request set-up: the dialog's arithmetic, on every platform.
#include <gtest/gtest.h>

#include "plugin/bake_parameters.h"
#include "plugin/host_rect.h"
#include "ui/parameters_dialog.h"
#include "ui/preview.h"

namespace ui_test {
namespace {

// These tests call the dialog's arithmetic directly, with records built in memory and no window
// open. The set-up tests go through one chain: PluginGlobals points at the result and the
// FilterRecord, whose handle leads to the BakeParameters, and the checks read what was left in
// each of them. Rectangles are written top, left, bottom, right, and points with the vertical
// value first, so an image of 700, 900 is 900 wide.
TEST(FieldHelpers, RadioIndexesAndCodes) {
  EXPECT_EQ(GetPrimType(primtypeCylinder), 0);
  EXPECT_EQ(GetPrimType(primtypeSphere), 1);
  EXPECT_EQ(GetPrimType(primtypeGlobe), 2);
  EXPECT_EQ(GetPrimType(0x12345678), 0);
  EXPECT_EQ(GetInterpolationMode(0), 0);
  EXPECT_EQ(GetInterpolationMode(interpolationBilinear), 1);
  EXPECT_EQ(GetInterpolationMode(interpolationBicubic), 2);
  BakeParameters params{};
  char* block = reinterpret_cast<char*>(&params);
  // A Handle is a pointer to a pointer, so the block's address needs a variable of its own that
  // outlives the calls. The setters get to params through the globals, the record and this handle.
  Handle handle = &block;
  FilterRecord record{};
  record.parameters = handle;
  int16_t result = 0;
  PluginGlobals globals{&result, &record, {}, {}};
  const std::pair<int, uint32_t> prim[] = {{0, primtypeCylinder}, {1, primtypeSphere},
                                           {2, primtypeGlobe}, {7, primtypeCylinder}};
  // An index that belongs to no button, 7 here and -1 below, stores the code of the first button.
  for (auto [index, code] : prim) {
    SetPrimType(&globals, index);
    EXPECT_EQ(params.gPrimType, code) << index;
  }
  const std::pair<int, uint32_t> modes[] = {{0, interpolationNone}, {1, interpolationBilinear},
                                            {2, interpolationBicubic}, {-1, interpolationNone}};
  for (auto [index, code] : modes) {
    SetInterpolationMode(&globals, index);
    EXPECT_EQ(params.gInterpolationMode, code) << index;
  }
}

TEST(Preview, ScaleFactorRule) {
  struct Case {
    const char* why;
    Rect image;
    int16_t factor;
    Rect reduced;
  };
  // The preview area before shrinking: 360 x 390 at 5, 5 (356 x 386 inside).
  const Case cases[] = {
      {"the worked example", {0, 0, 700, 900}, 3, {0, 0, 233, 300}},
      {"as wide as the shrunken area", {0, 0, 100, 356}, 2, {0, 0, 50, 178}},
      {"as tall as the shrunken area", {0, 0, 386, 10}, 2, {0, 0, 193, 5}},
      {"smaller in both directions", {0, 0, 80, 100}, 1, {0, 0, 80, 100}},
      {"a selection away from the origin", {100, 200, 500, 1000}, 3, {33, 66, 166, 333}},
      {"an empty image divides nothing by zero", {10, 10, 10, 10}, 1, {10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Set afresh for each case, because the call reads the preview area from this rectangle and
    // then overwrites it with the reduced image.
    Rect preview{5, 5, 395, 365};
    int16_t factor = 0;
    ComputeScaleFactor(&c.image, &preview, &factor);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(preview.top, c.reduced.top);
    EXPECT_EQ(preview.left, c.reduced.left);
    EXPECT_EQ(preview.bottom, c.reduced.bottom);
    EXPECT_EQ(preview.right, c.reduced.right);
  }
}

// Holds a complete set of globals for SetupFilterRecordForProxy. The pointers lead to members of
// the same object, so they stay valid for the whole test. The call counter is static because a
// lambda used as a plain function pointer can capture nothing; it therefore outlives a single
// test, and SetUp sets it back to zero.
class ProxySetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    block = reinterpret_cast<char*>(&params);
    record.parameters = &block;
    record.planes = 4;
    record.imageSize = Point{700, 900};
    record.filterRect = Rect{100, 200, 400, 500};
    record.advanceState = [] { ++advanceCalls; return OSErr{0}; };
    globals = PluginGlobals{&result, &record, Rect{5, 5, 395, 365}, {}};
    advanceCalls = 0;
  }
  static inline int advanceCalls = 0;
  BakeParameters params{};
  char* block = nullptr;
  FilterRecord record{};
  int16_t result = 0;
  PluginGlobals globals{};
};

TEST_F(ProxySetUp, OtherHostsReduceTheFilterRectangle) {
  SetupFilterRecordForProxy(&globals);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(advanceCalls, 1);
  // 300 x 300 fits: factor 1, rectangles equal to the filter rectangle.
  EXPECT_EQ(record.inRect.left, 200);
  EXPECT_EQ(record.outRect.bottom, 400);
  EXPECT_EQ(record.maskRect.right, 500);
  // The rates are fixed-point numbers with 16 fraction bits: 1 << 16 is a step of 1.0, and the
  // factor 3 of the GIMP test gives 3 << 16.
  EXPECT_EQ(record.inputRate, 1 << 16);
  EXPECT_EQ(record.maskRate, 1 << 16);
  EXPECT_EQ(record.inHiPlane, 3);
  EXPECT_EQ(record.outHiPlane, 3);
  EXPECT_EQ(record.inputPadding, 255);
  EXPECT_EQ(record.outputPadding, 255);
  EXPECT_EQ(record.maskPadding, 255);
  EXPECT_EQ(params.ScaleFactor, 0);  // not written outside GIMP
}

TEST_F(ProxySetUp, GimpPreviewsTheWholeImage) {
  // The signature alone switches the rule: the filter rectangle of 300 x 300 set up by the fixture
  // is replaced by the image's 900 x 700, and the factor goes from 1 to 3.
  record.hostSig = kGimpHostSignature;
  SetupFilterRecordForProxy(&globals);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(record.filterRect.bottom, 700);
  EXPECT_EQ(record.filterRect.right, 900);
  EXPECT_EQ(params.ScaleFactor, 3);
  EXPECT_EQ(record.inRect.right, 900);   // the whole input
  EXPECT_EQ(record.maskRect.right, 900);
  EXPECT_EQ(record.outRect.right, 300);  // the reduced output
  EXPECT_EQ(record.outRect.bottom, 233);
  EXPECT_EQ(record.inputRate, 3 << 16);
}

TEST_F(ProxySetUp, AnEmptyFilterRectangleGetsNoPreview) {
  // No height, no width, and a bottom above the top: a negative extent counts as empty too. The
  // result is reset each time so that an earlier failure cannot stand in for a later one, and the
  // host must not be asked to advance.
  for (Rect empty : {Rect{100, 200, 100, 500}, Rect{100, 200, 400, 200}, Rect{100, 200, 50, 500}}) {
    record.filterRect = empty;
    result = 0;
    SetupFilterRecordForProxy(&globals);
    EXPECT_NE(result, 0);
    EXPECT_EQ(advanceCalls, 0);
  }
  // Under GIMP an image without pixels likewise.
  record.hostSig = kGimpHostSignature;
  record.imageSize = Point{0, 900};
  result = 0;
  SetupFilterRecordForProxy(&globals);
  EXPECT_NE(result, 0);
  EXPECT_EQ(advanceCalls, 0);
}

}  // namespace
}  // namespace ui_test
