// Recorded runs through the real module: a run's parameters saved to an
// action file and played back give the same texture and the same
// parameters; parameters given by name reach the module; a hand-edited
// value out of range is pinned when the module reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/scripting/action_file.h"
#include "host/run/filter_run.h"
#include "host/codes/four_char_code.h"
#include "host/loading/module_loader.h"
#include "host/scripting/parameter_names.h"
#include "host/loading/plugin_info.h"

namespace {

// Each pixel tells where it came from: red = x, green = 10 * y, blue = x ^ y.
Document Picture() {
  // The size is set before the buffer because rowBytes() is called for the resize. At 48 x 32 the
  // red value reaches 47 * 5 = 235 and fits in a byte, while green wraps from row 26 on (260
  // becomes 4); no two of the 32 rows share a green value even so.
  Document d;
  d.width = 48;
  d.height = 32;
  d.pixels.resize(d.rowBytes() * size_t(d.height));
  for (int32_t y = 0; y < d.height; ++y) {
    for (int32_t x = 0; x < d.width; ++x) {
      uint8_t* p = d.pixel(y, x);
      p[0] = uint8_t(x * 5);
      p[1] = uint8_t(10 * y);
      p[2] = uint8_t(x ^ y);
    }
  }
  return d;
}

struct Baked {
  RunResult run;
  std::vector<uint8_t> pixels;
};

// One run without a dialog in a freshly loaded module, so nothing is left
// over from an earlier run.
Baked Bake(const std::optional<Descriptor>& play) {
  // A failed load is reported with EXPECT, since ASSERT cannot be used in a function that returns
  // a value. The caller then gets an empty Baked.
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
  EXPECT_NE(module, nullptr) << error;
  Baked baked;
  if (!module) return baked;
  Document document = Picture();
  RunOptions options;
  options.play = play;
  options.playInfo = plugInDialogDontDisplay;
  baked.run = RunFilter(*module, document, options);
  // The run bakes into the document itself, so its pixels are copied out before the local document
  // goes away.
  baked.pixels.assign(document.pixels.begin(), document.pixels.end());
  return baked;
}

// The array reference accepts only four-letter literals, the fifth char being the terminator. The
// result points into the descriptor and lives no longer than it; null means the key is absent.
const DescriptorItem* Find(const Descriptor& d, const char (&key)[5]) {
  for (const DescriptorItem& item : d.items) {
    if (item.key == FourCharCode(key)) return &item;
  }
  return nullptr;
}

// Joins the items in their stored order, so two descriptors give equal text only when their order
// matches too. An item of a type other than these three shows its key alone.
std::string Describe(const Descriptor& d) {
  std::string text;
  for (const DescriptorItem& item : d.items) {
    text += DisplayFourCharCode(item.key) + "=";
    if (item.type == typeInteger) text += std::to_string(item.integer);
    if (item.type == typeBoolean) text += item.boolean ? "true" : "false";
    if (item.type == typeEnumerated) text += DisplayFourCharCode(item.enumValue);
    text += " ";
  }
  return text;
}

// Reads the module's terminology before each test, since Named() looks parameter names up in it,
// and gives every test an action file of its own name so that tests run side by side do not
// overwrite each other.
class ActionRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadModuleInfo(ORBISFOLD_MODULE_PATH, &properties, &terminology, &error)) << error;
    path = ::testing::TempDir() + "orbisfold-round-trip-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
  }
  void TearDown() override { std::remove(path.c_str()); }

  // Applies the assignments in turn to one descriptor. A refused one fails the test but the rest
  // are still applied.
  Descriptor Named(const std::vector<std::string>& assignments) {
    Descriptor d;
    for (const std::string& a : assignments) {
      std::string error;
      EXPECT_TRUE(ApplyNamedParameter(terminology, a, &d, &error)) << a << ": " << error;
    }
    return d;
  }

  PluginProperties properties;
  Terminology terminology;
  std::string path;
};

// The plain run comes first as a control: if the module ignored its parameters, the recorded and
// the played run would agree without proving anything.
TEST_F(ActionRoundTrip, RecordedRunPlaysBackToTheSameTextureAndParameters) {
  const Baked plain = Bake(std::nullopt);
  ASSERT_EQ(plain.run.result, noErr);

  const Baked first = Bake(Named({"primtype=cylinder", "taperratio=40", "subdivide=3",
                                  "interpolation image=Cubic", "interpolation border=on",
                                  "make template=no", "entire image=yes"}));
  ASSERT_EQ(first.run.result, noErr);
  ASSERT_TRUE(first.run.recorded);
  EXPECT_NE(first.pixels, plain.pixels) << "the parameters given by name changed nothing";
  const Descriptor& recorded = *first.run.recorded;
  ASSERT_NE(Find(recorded, "tapE"), nullptr) << Describe(recorded);
  EXPECT_EQ(Find(recorded, "tapE")->integer, 40);
  EXPECT_EQ(Find(recorded, "subD")->integer, 3);
  // Values given as words arrive typed: Cubic as an enumerated code, "on" and "yes" as booleans.
  EXPECT_EQ(Find(recorded, "intM")->enumValue, FourCharCode("moI2"));
  EXPECT_TRUE(Find(recorded, "intW")->boolean);
  EXPECT_TRUE(Find(recorded, "entI")->boolean);

  std::string error;
  ASSERT_TRUE(WriteActionFile(path, recorded, &error)) << error;
  Descriptor played;
  ASSERT_TRUE(ReadActionFile(path, &played, &error)) << error;

  // This bake loads the module anew, so the parameters can only have come from the file.
  const Baked second = Bake(played);
  ASSERT_EQ(second.run.result, noErr);
  EXPECT_EQ(second.pixels, first.pixels) << "the played run baked another texture";
  ASSERT_TRUE(second.run.recorded);
  EXPECT_EQ(Describe(*second.run.recorded), Describe(recorded));
}

// Three layers are told apart: the reader keeps 300 and -5, the module pins them to 24 and 0, and
// the unknown key does not make the run fail.
TEST_F(ActionRoundTrip, HandEditedValuesOutOfRangeArePinnedWhenRead) {
  {
    // The inner block closes the stream, which flushes the text to disk before ReadActionFile
    // opens it.
    std::ofstream file(path);
    file << R"({"format": "orbisfold action", "version": 1, "descriptor": [
      {"key": "subD", "type": "long", "value": 300},
      {"key": "tapE", "type": "long", "value": -5},
      {"key": "Zzzz", "type": "TEXT", "value": "a key the module does not know"}
    ]})";
  }
  Descriptor played;
  std::string error;
  ASSERT_TRUE(ReadActionFile(path, &played, &error)) << error;
  EXPECT_EQ(Find(played, "subD")->integer, 300) << "the file is read as written";

  const Baked edited = Bake(played);
  ASSERT_EQ(edited.run.result, noErr);
  ASSERT_TRUE(edited.run.recorded);
  EXPECT_EQ(Find(*edited.run.recorded, "subD")->integer, 24);
  EXPECT_EQ(Find(*edited.run.recorded, "tapE")->integer, 0);

  // Giving the limits by name must yield the same texture, which shows that the bake itself used
  // the pinned values and not just that the record lists them.
  const Baked limits = Bake(Named({"subdivide=24", "taperratio=0"}));
  EXPECT_EQ(edited.pixels, limits.pixels);
}

TEST_F(ActionRoundTrip, MalformedFileIsRefusedBeforeAnyRun) {
  {
    std::ofstream file(path);
    file << "{\"format\": \"orbisfold action\", \"version\": 1,\n"
            "  \"descriptor\": [ {\"key\": \"subD\" \"type\": \"long\"} ]}\n";
  }
  Descriptor played;
  std::string error;
  EXPECT_FALSE(ReadActionFile(path, &played, &error));
  EXPECT_NE(error.find(path + ": line 2, column"), std::string::npos) << error;
}

}  // namespace
