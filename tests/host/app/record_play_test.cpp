// Recorded runs: parameters saved with --record play back with --play to
// the same texture and the same parameters; options and --param given with
// --play override the played keys; --param resolves names through the
// module's terminology.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

class ActionFileTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WritePicture(Path("in.png"), PatternPicture(80, 50, 3));
  }
  std::string Bake(const std::vector<std::string>& extra, const std::string& output) {
    std::vector<std::string> arguments = {"bake", "in.png", "-o", output};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return ReadFileBytes(Path(output));
  }
};

ORBISFOLD_SMOKE("ActionFileTest.RecordedRunPlaysBackToTheSameBytesAndParameters");
TEST_F(ActionFileTest, RecordedRunPlaysBackToTheSameBytesAndParameters) {
  const std::vector<std::string> nonDefault = {"--type", "globe", "--subdivide", "4", "--taper", "30",
                                               "--resample", "bicubic", "--wrap"};
  std::vector<std::string> recording = nonDefault;
  recording.insert(recording.end(), {"--record", "run.json"});
  const std::string recorded = Bake(recording, "recorded.png");
  const std::string action = ReadFileBytes(Path("run.json"));
  ASSERT_NE(action.find("\"moD2\""), std::string::npos) << action;
  ASSERT_NE(action.find("\"moI2\""), std::string::npos) << action;

  const std::string played = Bake({"--play", "run.json", "--record", "again.json"}, "played.png");
  EXPECT_EQ(played, recorded);
  EXPECT_EQ(ReadFileBytes(Path("again.json")), action);
  // The defaults give something else, so the play really carried the
  // parameters.
  EXPECT_NE(Bake({}, "defaults.png"), recorded);
}

TEST_F(ActionFileTest, OptionsAndNamedParametersOverrideThePlayedKeys) {
  Bake({"--type", "sphere", "--subdivide", "6", "--resample", "bilinear", "--record", "run.json"}, "a.png");
  const std::string overridden =
      Bake({"--play", "run.json", "--subdivide", "2", "--param", "interpolation image=None"}, "b.png");
  const std::string direct = Bake({"--type", "sphere", "--subdivide", "2", "--resample", "none"}, "c.png");
  EXPECT_EQ(overridden, direct);
}

// The command's defaults (a straight cylinder) fill only the keys nobody
// set: a played file keeps exactly its values, and options override it.
TEST_F(ActionFileTest, DefaultsFillOnlyWhatNeitherThePlayedFileNorTheOptionsSet) {
  WriteFileBytes(Path("cone.json"),
                 R"({"format": "orbisfold action", "version": 1, "descriptor": [
                      {"key": "tapE", "type": "long", "value": 100}]})");
  const std::string cone = Bake({"--taper", "100"}, "cone.png");
  const std::string straight = Bake({"--taper", "0"}, "straight.png");
  ASSERT_NE(cone, straight);
  EXPECT_EQ(Bake({}, "defaults.png"), straight) << "the default is not a straight cylinder";
  EXPECT_EQ(Bake({"--play", "cone.json"}, "played.png"), cone) << "the defaults replaced a played value";
  EXPECT_EQ(Bake({"--play", "cone.json", "--taper", "20"}, "overridden.png"), Bake({"--taper", "20"}, "t20.png"));
  // A played file without the key gets the command's default, not the
  // new record's taper of 100.
  WriteFileBytes(Path("segments.json"),
                 R"({"format": "orbisfold action", "version": 1, "descriptor": [
                      {"key": "subD", "type": "long", "value": 2}]})");
  EXPECT_EQ(Bake({"--play", "segments.json"}, "segments.png"), Bake({"--subdivide", "2", "--taper", "0"}, "s2.png"));
}

ORBISFOLD_SMOKE("ActionFileTest.NamedParametersMatchTheDedicatedOptions");
TEST_F(ActionFileTest, NamedParametersMatchTheDedicatedOptions) {
  const std::string byName = Bake({"--param", "primtype=sphere", "--param", "taperratio=40", "--param",
                                   "interpolation image=Cubic", "--param", "Interpolation Border=on"},
                                  "named.png");
  const std::string byOption =
      Bake({"--type", "sphere", "--taper", "40", "--resample", "bicubic", "--wrap"}, "options.png");
  EXPECT_EQ(byName, byOption);

  const CliResult unknown = Run({"bake", "in.png", "-o", "bad.png", "--param", "radius=3"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("taperratio"), std::string::npos) << unknown.err;
  const CliResult badValue = Run({"bake", "in.png", "-o", "bad.png", "--param", "primtype=cube"});
  EXPECT_EQ(badValue.exitCode, 2);
  EXPECT_FALSE(FileExists(Path("bad.png")));
}

TEST_F(ActionFileTest, OutOfRangeValueIsPinnedAndMalformedFileRefused) {
  WriteFileBytes(Path("wild.json"),
                 R"({"format": "orbisfold action", "version": 1, "descriptor": [
                      {"key": "subD", "type": "long", "value": 300}]})");
  EXPECT_EQ(Bake({"--play", "wild.json"}, "wild.png"), Bake({"--subdivide", "24"}, "max.png"));

  WriteFileBytes(Path("broken.json"), "{\n  \"format\": \"orbisfold action\",\n  \"descriptor\": [\n}\n");
  const CliResult broken = Run({"bake", "in.png", "-o", "broken.png", "--play", "broken.json"});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find("line 4"), std::string::npos) << broken.err;
  EXPECT_FALSE(FileExists(Path("broken.png")));
}

// Files that must be refused whole, each with one short line that names the
// file: a value nested far too deep (once a stack overflow in building the
// message), a key given twice (once the last one silently won), and a long
// wrong text (quoted only in part).
TEST_F(ActionFileTest, DeepDuplicateAndLongContentIsRefusedInOneShortLine) {
  const std::string head = R"({"format": "orbisfold action", "version": 1, "descriptor": [)";
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* why;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a value nested 100,000 deep", head + R"({"name": "subdivide", "key": )" + deep + "}]}",
       "nest deeper than 256 levels"},
      {"the descriptor nested 100,000 deep", head + deep + "]}", "nest deeper than 256 levels"},
      {"a key twice in an item", head + R"({"key": "subD", "type": "long", "value": 3, "value": 9}]})",
       "the key \"value\" appears twice"},
      {"a key twice at the top", R"({"format": "orbisfold action", "version": 1, "version": 1, "descriptor": []})",
       "the key \"version\" appears twice"},
      {"a long wrong key", head + R"({"key": ")" + std::string(5000, 'k') + R"(", "type": "long", "value": 3}]})",
       "must be four characters"},
      {"a long wrong name", head + R"({"name": ")" + std::string(5000, 'n') + R"(", "value": 3}]})",
       "declares no parameter named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFileBytes(Path("bad.json"), c.text);
    const CliResult run = Run({"bake", "in.png", "-o", "out.png", "--play", "bad.json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err.substr(0, 400);
    EXPECT_NE(run.err.find("bad.json"), std::string::npos) << run.err.substr(0, 400);
    EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err.substr(0, 400);
    EXPECT_FALSE(FileExists(Path("out.png")));
  }
}

}  // namespace
