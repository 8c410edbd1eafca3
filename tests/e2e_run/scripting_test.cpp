// Scripting through the built module: the descriptor a run records, what a
// played descriptor changes, and how the service's answers steer the run.
#include <gtest/gtest.h>

#include "support/run_fixture.h"

namespace {

using namespace e2e;

Params NonDefault() {
  Params p;
  p.prim = kGlobe;
  p.subdivide = 7;
  p.taper = 35;
  p.makeTemplate = true;
  p.entireImage = true;
  p.interpolation = kBicubic;
  p.wrap = true;
  return p;
}

// Compares a recorded descriptor with the seven values, keys in the
// module's order and with their types.
void ExpectRecorded(const std::optional<Descriptor>& recorded, const Params& p) {
  ASSERT_TRUE(recorded.has_value());
  const Descriptor expected = ParamsDescriptor(p);
  ASSERT_EQ(recorded->items.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const DescriptorItem& got = recorded->items[i];
    const DescriptorItem& want = expected.items[i];
    SCOPED_TRACE(::testing::Message() << "item " << i);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.integer, want.integer);
    EXPECT_EQ(got.boolean, want.boolean);
    EXPECT_EQ(got.enumType, want.enumType);
    EXPECT_EQ(got.enumValue, want.enumValue);
  }
}

TEST(Scripting, FinishRecordsTheSevenKeysInOrder) {
  const int handlesBefore = LiveHostHandles();
  Document picture = Picture(20, 16);
  const RunResult r = Bake(picture, NonDefault());
  ASSERT_EQ(r.result, noErr);
  EXPECT_EQ(LiveHostHandles(), handlesBefore) << "played and recorded descriptors are released";
  ExpectRecorded(r.recorded, NonDefault());
  EXPECT_EQ(r.recordInfo, plugInDialogOptional);
}

// A host that asks for the parameters first and then plays a descriptor
// without the dialog bakes with the descriptor's values.
TEST(Scripting, ParametersSelectorThenPlayedDescriptor) {
  Document asked = Picture(20, 16), plain = Picture(20, 16);
  RunOptions options;
  options.askParameters = true;
  const RunResult r = Bake(asked, NonDefault(), HostPersonality::Full, options);
  ASSERT_EQ(r.result, noErr);
  ExpectRecorded(r.recorded, NonDefault());
  ASSERT_EQ(Bake(plain, NonDefault()).result, noErr);
  EXPECT_EQ(asked.pixels, plain.pixels);
}

// A descriptor with only 'subD' = 30 is pinned to 24 and leaves the rest
// as the previous run of the session left it.
TEST(Scripting, LoneSubdivideIsPinnedAndTheRestKept) {
  std::unique_ptr<LoadedModule> module = LoadModule();
  Document picture = Picture(20, 16);
  RunOptions options;
  options.play = ParamsDescriptor(NonDefault());
  ASSERT_EQ(RunFilter(*module, picture, options).result, noErr);
  const intptr_t dataWord = module->dataWord();
  const Handle parameters = module->parameters();

  Descriptor lone;
  lone.items.push_back(IntegerItem(kSubdivide, 30));
  options.play = lone;
  picture = Picture(20, 16);
  const RunResult r = RunFilter(*module, picture, options);
  EXPECT_EQ(r.result, noErr) << "the missing keys are no reason to stop";
  Params expected = NonDefault();
  expected.subdivide = 24;
  ExpectRecorded(r.recorded, expected);
  EXPECT_EQ(module->dataWord(), dataWord);
  EXPECT_EQ(module->parameters(), parameters);

  // And a run without any descriptor bakes with what the session holds.
  options.play.reset();
  Document again = Picture(20, 16);
  const RunResult kept = RunFilter(*module, again, options);
  ASSERT_EQ(kept.result, noErr);
  ExpectRecorded(kept.recorded, expected);
  EXPECT_EQ(again.pixels, picture.pixels);
}

TEST(Scripting, UnknownKeysAreSkipped) {
  Descriptor d = ParamsDescriptor(NonDefault());
  DescriptorItem text;
  text.key = FourCharCode("Nm  ");
  text.type = typeText;
  text.text = "a name";
  d.items.insert(d.items.begin(), text);
  d.items.insert(d.items.begin() + 3, IntegerItem(FourCharCode("zzzz"), 99));
  d.items.push_back(BooleanItem(FourCharCode("xtra"), true));

  std::unique_ptr<LoadedModule> module = LoadModule();
  Document picture = Picture(20, 16);
  RunOptions options;
  options.play = d;
  const RunResult r = RunFilter(*module, picture, options);
  ASSERT_EQ(r.result, noErr);
  ExpectRecorded(r.recorded, NonDefault());

  Document plain = Picture(20, 16);
  ASSERT_EQ(Bake(plain, NonDefault()).result, noErr);
  EXPECT_EQ(picture.pixels, plain.pixels);
}

// A bake type outside the codes is kept as it came and bakes a cylinder.
TEST(Scripting, UnknownBakeTypeIsStoredAndBakesACylinder) {
  Params odd;
  odd.prim = FourCharCode("moD9");
  odd.subdivide = 4;
  odd.taper = 50;
  odd.interpolation = kBilinear;
  Params cylinder = odd;
  cylinder.prim = kCylinder;

  Document a = Picture(25, 18), b = Picture(25, 18);
  const RunResult r = Bake(a, odd);
  ASSERT_EQ(r.result, noErr);
  ASSERT_EQ(Bake(b, cylinder).result, noErr);
  ExpectRecorded(r.recorded, odd);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.pixels, Picture(25, 18).pixels);
}

// An error on closing the reader other than errMissingParameter stops the
// run before any band; errMissingParameter itself does not.
TEST(Scripting, ClosingErrorStopsTheRun) {
  for (OSErr closing : {OSErr(-1708), OSErr(-108), OSErr(errMissingParameter)}) {
    SCOPED_TRACE(closing);
    Document picture = Picture(20, 16);
    RunOptions options;
    options.faults.closeReadDescriptorError = closing;
    Params sphere;
    sphere.prim = kSphere;
    const RunResult r = Bake(picture, sphere, HostPersonality::Full, options);
    if (closing == errMissingParameter) {
      EXPECT_EQ(r.result, noErr);
      EXPECT_NE(picture.pixels, Picture(20, 16).pixels);
    } else {
      EXPECT_EQ(r.result, closing);
      EXPECT_EQ(r.failedSelector, filterSelectorStart);
      EXPECT_EQ(r.advanceStateCalls, 0);
      EXPECT_EQ(picture.pixels, Picture(20, 16).pixels);
    }
  }
}

// When the host's pinned read fails and delivers nothing, the integer
// fields keep in-range values of their own.
TEST(Scripting, FailedPinnedReadKeepsTheFieldsInRange) {
  std::unique_ptr<LoadedModule> module = LoadModule();
  Document picture = Picture(20, 16);
  RunOptions options;
  options.play = ParamsDescriptor(NonDefault());
  ASSERT_EQ(RunFilter(*module, picture, options).result, noErr);

  Params wild = NonDefault();
  wild.subdivide = 3;
  wild.taper = 80;
  options.play = ParamsDescriptor(wild);
  options.faults.pinnedIntegerError = -1703;
  const RunResult r = RunFilter(*module, picture, options);
  EXPECT_EQ(r.result, noErr);
  ExpectRecorded(r.recorded, NonDefault());  // 7 and 35 stay
}

// Without a usable service nothing is read or recorded, and the module
// bakes with the parameters it holds.
TEST(Scripting, UnusableServicesAreLeftAlone) {
  for (DescriptorServiceOffer offer :
       {DescriptorServiceOffer::None, DescriptorServiceOffer::WrongVersion,
        DescriptorServiceOffer::Short, DescriptorServiceOffer::NoProcedures}) {
    SCOPED_TRACE(int(offer));
    const int handlesBefore = LiveHostHandles();
    Document picture = Picture(20, 16);
    RunOptions options;
    options.descriptorService = offer;
    Params sphere;
    sphere.prim = kSphere;
    const RunResult r = Bake(picture, sphere, HostPersonality::Full, options);
    ASSERT_EQ(r.result, noErr);
    EXPECT_FALSE(r.recorded.has_value());
    EXPECT_EQ(LiveHostHandles(), handlesBefore) << "the unread descriptor was taken back";
    Document defaults = Picture(20, 16);
    ASSERT_EQ(Bake(defaults, Params{}).result, noErr);
    EXPECT_EQ(picture.pixels, defaults.pixels) << "the played sphere was not applied";
  }
}

}  // namespace
