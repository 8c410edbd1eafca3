// Command-line validation: every bad value is refused with exit code 2 and
// a message naming the option, before any file is touched.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

// One refused command line. The reason only labels a failure, except where the loop below picks a
// row by it; expectedInMessage is a piece of the message, not the whole of it.
struct UsageCase {
  const char* reason;
  std::vector<std::string> arguments;
  const char* expectedInMessage;
};

class OptionsTest : public CliTest {};

ORBISFOLD_SMOKE("OptionsTest.BadCommandLinesExitWithUsageCode");
// The picture's size matters to the rows on regions. With 12 x 8 pixels, --crop 10x5+3+0 ends at
// column 13, one too far, and --select 4x9+0+0 is one row too tall. Changing the size means
// changing those rows and the size quoted in the crop message.
TEST_F(OptionsTest, BadCommandLinesExitWithUsageCode) {
  WritePicture(Path("in.png"), PatternPicture(12, 8, 3));
  // Most rows break one rule and leave the rest of the line valid, so that the refusal can be
  // traced to it. The text for '--colour' ends in a line break on purpose: no "did you mean" may
  // follow when no option is close, while '--typ' and '--resampel' must get one. The row
  // "background count for RGB" gives two values to a picture with three colour planes, so that
  // refusal depends on the input picture and not on the syntax alone.
  const std::vector<UsageCase> cases = {
      {"no subcommand", {}, "subcommand"},
      {"unknown subcommand", {"squash", "in.png"}, "unknown command 'squash'; the commands are help, bake, info"},
      {"mistyped subcommand", {"bkae", "in.png", "-o", "out.png"}, "did you mean 'bake'?"},
      {"taper not an integer", {"bake", "in.png", "-o", "out.png", "--taper", "40.5"},
       "--taper: an integer is needed, not '40.5'"},
      {"cone without its taper", {"bake", "in.png", "-o", "out.png", "--type", "cone"}, "--taper N (0 to 100) or --top-ratio R"},
      {"taper and top ratio", {"bake", "in.png", "-o", "out.png", "--taper", "30", "--top-ratio", "0.5"}, "--top-ratio"},
      {"top ratio above the largest", {"bake", "in.png", "-o", "out.png", "--top-ratio", "150"}, "--top-ratio"},
      {"mistyped option", {"bake", "in.png", "-o", "out.png", "--typ", "cone"},
       "unknown option '--typ'; did you mean '--type'?"},
      {"mistyped option with its value", {"bake", "in.png", "-o", "out.png", "--resampel=bicubic"},
       "unknown option '--resampel'; did you mean '--resample'?"},
      {"quality of a PNG", {"bake", "in.png", "-o", "out.png", "--quality", "80"},
       "--quality is the quality of JPEG and WebP pictures; 'out.png' is PNG"},
      {"named value out of range", {"bake", "in.png", "-o", "out.png", "--param", "taperratio=150"},
       "takes a whole number from 0 to 100, not 150"},
      {"crop syntax", {"bake", "in.png", "-o", "out.png", "--crop", "10x5-1+0"}, "WIDTHxHEIGHT+X+Y"},
      {"crop beyond the picture", {"bake", "in.png", "-o", "out.png", "--crop", "10x5+3+0"},
       "--crop 10x5+3+0 reaches beyond 'in.png' (12 x 8 pixels)"},
      {"select beyond the picture", {"bake", "in.png", "-o", "out.png", "--select", "4x9+0+0"}, "--select 4x9+0+0"},
      {"crop and auto-crop", {"bake", "in.png", "-o", "out.png", "--crop", "4x4+0+0", "--auto-crop"}, "excludes"},
      {"fuzz without auto-crop", {"bake", "in.png", "-o", "out.png", "--fuzz", "5%"}, "--auto-crop"},
      {"fuzz of 100%", {"bake", "in.png", "-o", "out.png", "--auto-crop", "--fuzz", "100%"}, "from 0 to below 100"},
      {"select with scale", {"bake", "in.png", "-o", "out.png", "--select", "4x4+0+0", "--scale", "2"}, "excludes"},
      {"size syntax", {"bake", "in.png", "-o", "out.png", "--size", "40"}, "--size takes WIDTHxHEIGHT"},
      {"size beyond the filter", {"bake", "in.png", "-o", "out.png", "--size", "40000x10"}, "32767"},
      {"world map of a cylinder", {"bake", "in.png", "-o", "out.png", "--world-map"}, "--type sphere"},
      {"world map of a template", {"bake", "in.png", "-o", "out.png", "--world-map", "--type", "sphere", "--template"},
       "without --template"},
      {"no output", {"bake", "in.png"}, "--output"},
      {"no input", {"bake", "-o", "out.png"}, "inputs"},
      {"unknown option", {"bake", "in.png", "-o", "out.png", "--colour", "cube"}, "unknown option '--colour'\n"},
      {"unknown bake type", {"bake", "in.png", "-o", "out.png", "--type", "cube"}, "--type"},
      {"subdivide below range", {"bake", "in.png", "-o", "out.png", "--subdivide", "0"}, "--subdivide"},
      {"subdivide above range", {"bake", "in.png", "-o", "out.png", "--subdivide", "25"}, "--subdivide"},
      {"subdivide not a number", {"bake", "in.png", "-o", "out.png", "--subdivide", "three"}, "--subdivide"},
      {"taper above range", {"bake", "in.png", "-o", "out.png", "--taper", "101"}, "--taper"},
      {"taper negative", {"bake", "in.png", "-o", "out.png", "--taper", "-1"}, "--taper"},
      {"unknown resampling", {"bake", "in.png", "-o", "out.png", "--resample", "cubic"}, "--resample"},
      {"unknown host", {"bake", "in.png", "-o", "out.png", "--host", "paint"}, "--host"},
      {"memory zero", {"bake", "in.png", "-o", "out.png", "--memory", "0"}, "--memory"},
      {"compression above 9", {"bake", "in.png", "-o", "out.png", "--compression", "10"}, "--compression"},
      {"jobs zero", {"bake", "in.png", "-o", "out.png", "-j", "0"}, "--jobs"},
      {"background unknown name", {"bake", "in.png", "-o", "out.png", "--background", "reddish"},
       "'reddish' is not a colour: give R,G,B[,A], #RRGGBB, a colour name (purple, lightgray, ...: the CSS "
       "names), a gray value or C,M,Y,K"},
      {"background short hex", {"bake", "in.png", "-o", "out.png", "--background", "#FFF"}, "--background"},
      {"background byte too big", {"bake", "in.png", "-o", "out.png", "--background", "0,256,0"}, "--background"},
      {"background count for RGB", {"bake", "in.png", "-o", "out.png", "--background", "10,20"}, "colour plane"},
      {"unknown output format", {"bake", "in.png", "-o", "out.nosuchformat"}, "out.nosuchformat"},
  };
  for (const UsageCase& c : cases) {
    // The row is found by its reason text, so rewording it in the table means rewording it here.
    // Where the picture library is absent, --size is refused as such, and the message would not
    // contain the 32767 this row looks for.
    if (std::string(c.reason) == "size beyond the filter" &&
        LinuxOnlyRow(c.reason, "resizing is the picture library's; --size is refused as such"))
      continue;
    // The rows share one folder. If a row is wrongly accepted and writes out.png, the file stays,
    // and the rows after it fail their last check too; the first row reported is the one to look
    // at.
    const CliResult result = Run(c.arguments);
    // Code 2 also covers refusals that need the picture's size or planes, such as a crop beyond
    // its edge. An exit code of 1 here would mean that the mistake had been taken for a failed
    // run.
    EXPECT_EQ(result.exitCode, 2) << c.reason << "\n" << result.err;
    // Every refusal in the command's own style, with where to read more
    // for the argument library's.
    EXPECT_EQ(TextOf(result.err).rfind("orbisfold: error: ", 0), 0u) << c.reason << ": " << result.err;
    // Kept apart from the exit code, since a command line can be refused with the right code for
    // the wrong reason.
    EXPECT_NE(result.err.find(c.expectedInMessage), std::string::npos)
        << c.reason << ": message was\n" << result.err;
    EXPECT_FALSE(FileExists(Path("out.png"))) << c.reason;
  }
}

TEST_F(OptionsTest, ColourNamesAreTheColoursTheyName) {
  WritePicture(Path("in.png"), PatternPicture(12, 8, 3));
  // Covers a plain name, a name with capitals and a space, and a name checked against the hex
  // form, where #663399 stands for 102,51,153.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"purple", "128,0,128"}, {"Light Gray", "211,211,211"}, {"rebeccapurple", "#663399"}};
  for (const auto& [name, value] : pairs) {
    // Both output names are used again for each pair, hence --force in both runs.
    const CliResult named = Run({"bake", "in.png", "-o", "named.png", "--template", "--background", name, "--force"});
    ASSERT_EQ(named.exitCode, 0) << name << "\n" << named.err;
    const CliResult given = Run({"bake", "in.png", "-o", "given.png", "--template", "--background", value, "--force"});
    ASSERT_EQ(given.exitCode, 0) << value << "\n" << given.err;
    // Comparing the two files avoids having to know where in the template the background shows:
    // the name and its value only have to give the same result.
    EXPECT_EQ(ReadFileBytes(Path("named.png")), ReadFileBytes(Path("given.png"))) << name;
  }
}

TEST_F(OptionsTest, HelpAndVersionSucceed) {
  // Help that was asked for is a success and goes to standard output. A command line without any
  // subcommand is an error instead, with exit code 2, as the table above has it.
  const CliResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Examples"), std::string::npos);
  EXPECT_NE(TextOf(help.out).find("Usage: orbisfold [OPTIONS] SUBCOMMAND"), std::string::npos) << help.out;
  const CliResult bakeHelp = Run({"bake", "--help"});
  EXPECT_EQ(bakeHelp.exitCode, 0);
  EXPECT_NE(TextOf(bakeHelp.out).find("Usage: orbisfold bake [OPTIONS]"), std::string::npos) << bakeHelp.out;
  EXPECT_NE(bakeHelp.out.find("--subdivide"), std::string::npos);
  EXPECT_NE(bakeHelp.out.find("Examples"), std::string::npos);
  // Test-only options stay out of the help.
  EXPECT_EQ(bakeHelp.out.find("--cancel-after-polls"), std::string::npos);
  const CliResult helpWord = Run({"help", "bake"});
  EXPECT_EQ(helpWord.exitCode, 0) << helpWord.err;
  // The two ways to ask for help must print the same text to the byte, so a change to one has to
  // reach the other. The same holds for `help` and `--help` below.
  EXPECT_EQ(helpWord.out, bakeHelp.out);
  const CliResult topHelpWord = Run({"help"});
  EXPECT_EQ(topHelpWord.exitCode, 0) << topHelpWord.err;
  EXPECT_EQ(topHelpWord.out, help.out);
  const CliResult version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Looks for the name only, so a new version number needs no change here.
  EXPECT_NE(version.out.find("orbisfold"), std::string::npos);
}

TEST_F(OptionsTest, ValuesAreAcceptedCaseInsensitivelyAndWithSizeSuffixes) {
  WritePicture(Path("in.png"), PatternPicture(12, 8, 3));
  // Each value is spelled differently from the usual lower case: capitalised, all capitals, and a
  // size with a unit. The test asks only that they are accepted and a picture is written, not what
  // effect they have on it.
  const CliResult result = Run({"bake", "in.png", "-o", "out.png", "--type", "Sphere", "--resample",
                                "BILINEAR", "--host", "Basic", "--memory", "1MB"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(FileExists(Path("out.png")));
}

}  // namespace
