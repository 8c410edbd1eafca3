// Action files for people: a recorded file names each key and enumerated
// value as the module's terminology does, --play takes names or codes, and
// a name the module does not declare is refused with the names it does.
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

// Each test drives the command through Run on in.png, a 64 x 40 picture of three channels that the
// fixture writes first. One test records an action and looks for names beside the codes; the
// others let WriteAction wrap a list of items into a whole action file and play it. Accepted
// spellings must give the same file, byte for byte, as a bake with command-line options. Refused
// ones must give exit code 1, a message and no output.
class ActionNamesTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    WritePicture(Path("in.png"), PatternPicture(64, 40, 3));
  }
  // The items are the inside of the descriptor array, JSON objects parted by commas. They are
  // pasted in unescaped, so the caller must pass valid JSON.
  void WriteAction(const std::string& name, const std::string& items) {
    WriteFileBytes(Path(name), "{\"format\": \"orbisfold action\", \"version\": 1, \"descriptor\": [" + items + "]}");
  }
};

TEST_F(ActionNamesTest, RecordedFileNamesKeysAndValues) {
  const CliResult result = Run({"bake", "in.png", "-o", "out.png", "--type", "sphere", "--resample", "bicubic",
                                "--record", "run.json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string action = ReadFileBytes(Path("run.json"));
  // The texts include the space after each colon, so a change of JSON layout fails here too. No
  // taper was given to the run, yet taperratio must be in the record.
  for (const char* text : {"\"key\": \"priM\"", "\"name\": \"primtype\"", "\"value\": \"moD1\"",
                           "\"valueName\": \"sphere\"", "\"name\": \"taperratio\"", "\"valueName\": \"Cubic\""})
    EXPECT_NE(action.find(text), std::string::npos) << text << "\n" << action;
}

TEST_F(ActionNamesTest, NamesAloneOrBesideCodesPlayLikeTheOptions) {
  // The reference bake uses the option spellings: cone with taper 40 stands for the value name
  // cylinder in the cases, bilinear for Linear, and --wrap for a true interpolation border.
  ASSERT_EQ(Run({"bake", "in.png", "-o", "options.png", "--type", "cone", "--taper", "40", "--resample", "bilinear",
                 "--wrap"}).exitCode, 0);
  const std::string expected = ReadFileBytes(Path("options.png"));
  struct Case {
    const char* why;
    const char* items;
  };
  // In the last case two items carry both name and key, and the other two only their codes.
  const std::vector<Case> cases = {
      {"names only",
       R"({"name": "primtype", "valueName": "cylinder"}, {"name": "taperratio", "value": 40},
          {"name": "interpolation image", "valueName": "Linear"}, {"name": "interpolation border", "value": true})"},
      {"names in another case",
       R"({"name": "PrimType", "valueName": "CYLINDER"}, {"name": "TaperRatio", "value": 40},
          {"name": "Interpolation Image", "valueName": "linear"}, {"name": "interpolation border", "value": true})"},
      {"names beside codes",
       R"({"key": "priM", "name": "primtype", "type": "enum", "enumType": "mooD", "value": "moD0", "valueName": "cylinder"},
          {"key": "tapE", "name": "taperratio", "type": "long", "value": 40},
          {"key": "intM", "type": "enum", "enumType": "mooI", "value": "moI1"},
          {"key": "intW", "type": "bool", "value": true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteAction("named.json", c.items);
    const CliResult result = Run({"bake", "in.png", "-o", "played.png", "--force", "--play", "named.json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole PNG files.
    EXPECT_TRUE(ReadFileBytes(Path("played.png")) == expected);
  }
}

TEST_F(ActionNamesTest, NamesTheModuleDoesNotDeclareAreRefused) {
  struct Case {
    const char* why;
    const char* items;
    const char* message;
  };
  // Where an item gives both a name and a code they must agree: sphere is moD1, so sphere beside
  // moD2 is refused rather than one of them winning.
  const std::vector<Case> cases = {
      {"unknown parameter", R"({"name": "taper", "value": 40})",
       "declares no parameter named 'taper'; it declares primtype, subdivide, taperratio"},
      {"unknown value", R"({"name": "primtype", "valueName": "cube"})", "'cube' is not one of cylinder, sphere, globe"},
      {"name and key disagree", R"({"key": "subD", "name": "taperratio", "type": "long", "value": 4})",
       "the name 'taperratio' is the key 'tapE'"},
      {"value name and code disagree",
       R"({"key": "priM", "type": "enum", "enumType": "mooD", "value": "moD2", "valueName": "sphere"})",
       "the value name 'sphere' is 'moD1'"},
      {"value name of a number", R"({"name": "subdivide", "valueName": "three"})", "enumerated parameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteAction("bad.json", c.items);
    const CliResult result = Run({"bake", "in.png", "-o", "out.png", "--play", "bad.json"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("bad.json"), std::string::npos) << result.err;
    // The cases share out.png, so a file left by one would fail the later ones as well.
    EXPECT_FALSE(FileExists(Path("out.png")));
  }
}

}  // namespace
