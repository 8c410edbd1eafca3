// The host's copy of the bounds of the module's two numbers (the command's
// and the API's checks, the --param check, the help texts) is the module's:
// what its parameters header states, and what the built module answers
// when a played descriptor holds values outside them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/run/filter_run.h"
#include "host/scripting/command_defaults.h"
#include "plugin/bake_parameters.h"

namespace {

constexpr DescriptorKeyID kSubdivide = FourCharCode("subD");
constexpr DescriptorKeyID kTaperRatio = FourCharCode("tapE");

struct BoundsCase {
  const char* name;
  DescriptorKeyID key;
  IntegerRange host;
  int32_t moduleMinimum;
  int32_t moduleMaximum;
};

const BoundsCase kCases[] = {
    {"subdivide", kSubdivide, kSubdivideRange, kSubdivideMin, kSubdivideMax},
    {"taper", kTaperRatio, kTaperRatioRange, kTaperRatioMin, kTaperRatioMax},
};

int32_t RecordedInteger(const Descriptor& recorded, DescriptorKeyID key) {
  const DescriptorItem* item = FindItem(recorded, key);
  EXPECT_NE(item, nullptr);
  return item ? item->integer : INT32_MIN;
}

// The value the module keeps for `key` when a run plays it `played`: the
// module asks the host to pin it into the module's own bounds, and hands
// back what it kept.
int32_t KeptByTheModule(LoadedModule& module, DescriptorKeyID key, int32_t played) {
  Document picture;
  picture.width = 8;
  picture.height = 4;
  picture.pixels.resize(picture.rowBytes() * size_t(picture.height));
  RunOptions options;
  Descriptor play;
  play.items.push_back(IntegerItem(key, played));
  options.play = play;
  const RunResult r = RunFilter(module, picture, options);
  EXPECT_EQ(r.result, noErr);
  if (!r.recorded) {
    ADD_FAILURE() << "the module handed back no descriptor";
    return INT32_MIN;
  }
  return RecordedInteger(*r.recorded, key);
}

TEST(ParameterBounds, TheHostsCopyIsTheModulesHeader) {
  for (const BoundsCase& c : kCases) {
    EXPECT_EQ(c.host.minimum, c.moduleMinimum) << c.name;
    EXPECT_EQ(c.host.maximum, c.moduleMaximum) << c.name;
    int32_t minimum = 0, maximum = 0;
    ASSERT_TRUE(IntegerParameterRange(c.key, &minimum, &maximum)) << c.name;
    EXPECT_EQ(minimum, c.host.minimum) << c.name;
    EXPECT_EQ(maximum, c.host.maximum) << c.name;
  }
  int32_t minimum = 0, maximum = 0;
  EXPECT_FALSE(IntegerParameterRange(FourCharCode("priM"), &minimum, &maximum));
  EXPECT_EQ(RangeText(kSubdivideRange), "1 to 24");
}

TEST(ParameterBounds, TheBuiltModulePinsPlayedValuesToTheHostsCopy) {
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  for (const BoundsCase& c : kCases) {
    EXPECT_EQ(KeptByTheModule(*module, c.key, c.host.minimum - 1000), c.host.minimum) << c.name;
    EXPECT_EQ(KeptByTheModule(*module, c.key, c.host.maximum + 1000), c.host.maximum) << c.name;
    EXPECT_EQ(KeptByTheModule(*module, c.key, c.host.minimum), c.host.minimum) << c.name;
    EXPECT_EQ(KeptByTheModule(*module, c.key, c.host.maximum), c.host.maximum) << c.name;
  }
}

}  // namespace
