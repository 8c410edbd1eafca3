// A bake through the command (file decoding, the host, the loaded module,
// file encoding) gives exactly the bytes of the engine called directly on
// the same pixels in one chunk.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/direct_bake.h"
#include "support/smoke.h"

namespace {

// One bake described twice: `options` is what the command line gets, `settings` is what the engine
// gets directly. Both are written by hand, so a change to one side needs the matching change on
// the other, or the comparison is between two different bakes.
struct IdentityCase {
  // Printed with each failure, and on Windows also a switch: a reason that starts with "premiere"
  // sends the case down the refusal branch. Keep that prefix on cases that pass `--host premiere`,
  // and off the others.
  const char* reason;
  int channels;
  std::vector<std::string> options;
  DirectBakeSettings settings;
  // Has to agree with `options`: true exactly when they name `--selection mask.png`, since it
  // alone decides whether the engine call gets the mask.
  bool withMask;
};

// Fields without a parameter here (background colour, entire image, premiere) keep the defaults of
// DirectBakeSettings until a case sets them afterwards.
DirectBakeSettings Settings(uint32_t primType, int16_t subdivide, int16_t taper, uint32_t interpolation,
                            bool wrap, bool makeTemplate) {
  DirectBakeSettings s;
  s.primType = primType;
  s.subdivide = subdivide;
  s.taperRatio = taper;
  s.interpolation = interpolation;
  s.wrap = wrap;
  s.makeTemplate = makeTemplate;
  return s;
}

class EngineIdentityTest : public CliTest {};

ORBISFOLD_SMOKE("EngineIdentityTest.CommandBakeMatchesTheEngineByteForByte");
TEST_F(EngineIdentityTest, CommandBakeMatchesTheEngineByteForByte) {
  DirectBakeSettings redBackground = Settings(primtypeCylinder, 2, 60, 0, false, true);
  redBackground.backColor[0] = 255;
  redBackground.backColor[1] = 0;
  redBackground.backColor[2] = 0;
  // The gray bake has a single colour plane, so only the first background entry is set, to the 90
  // that `--background 90` asks for.
  DirectBakeSettings grayBackground = Settings(primtypeGlobe, 1, 100, 0, false, true);
  grayBackground.backColor[0] = 90;
  DirectBakeSettings masked = Settings(primtypeSphere, 1, 100, interpolationBilinear, false, false);
  // Copied from `masked`, so the two cases differ in the entire-image flag alone and both still
  // hand the mask over.
  DirectBakeSettings maskedEntire = masked;
  maskedEntire.entireImage = true;
  DirectBakeSettings premiere = Settings(primtypeSphere, 2, 100, interpolationBicubic, true, false);
  premiere.premiere = true;
  // The colour stands in the order it is written on the command line: #FF8000 is 255, 128, 0. The
  // reversal the case is about is not applied here.
  DirectBakeSettings premiereTemplate = Settings(primtypeCylinder, 1, 100, 0, false, true);
  premiereTemplate.premiere = true;
  premiereTemplate.backColor[0] = 255;
  premiereTemplate.backColor[1] = 128;
  premiereTemplate.backColor[2] = 0;

  // Options and settings use different scales in places: a top ratio of 0.6 leaves 40 percent of
  // taper, so that case expects the same settings as `--taper 40`.
  const std::vector<IdentityCase> cases = {
      // The command's defaults: a straight cylinder (taper 0), not the
      // new parameters record's cone.
      {"defaults: a plain cylinder", 3, {}, Settings(primtypeCylinder, 1, 0, 0, false, false), false},
      {"cylinder, segments, bicubic, wrap", 3,
       {"--subdivide", "3", "--resample", "bicubic", "--wrap"},
       Settings(primtypeCylinder, 3, 0, interpolationBicubic, true, false), false},
      {"the record's cone, asked for", 3, {"--taper", "100"}, Settings(primtypeCylinder, 1, 100, 0, false, false),
       false},
      {"cone by top ratio 0.6: taper 40", 3, {"--type", "cone", "--top-ratio", "0.6", "--resample", "bilinear"},
       Settings(primtypeCylinder, 1, 40, interpolationBilinear, false, false), false},
      {"cone, bilinear", 3, {"--taper", "40", "--resample", "bilinear"},
       Settings(primtypeCylinder, 1, 40, interpolationBilinear, false, false), false},
      {"sphere, bilinear, RGBA", 4, {"--type", "sphere", "--resample", "bilinear"},
       Settings(primtypeSphere, 1, 100, interpolationBilinear, false, false), false},
      {"globe, bicubic, wrap, RGBA", 4, {"--type", "globe", "--resample", "bicubic", "--wrap"},
       Settings(primtypeGlobe, 1, 100, interpolationBicubic, true, false), false},
      {"gray sphere, 5 segments", 1, {"--type", "sphere", "--subdivide", "5"},
       Settings(primtypeSphere, 5, 100, 0, false, false), false},
      {"template on a red background", 3,
       {"--template", "--subdivide", "2", "--taper", "60", "--background", "#FF0000"}, redBackground, false},
      {"gray globe template on gray 90", 2, {"--template", "--type", "globe", "--background", "90"},
       grayBackground, false},
      {"selection protects unselected pixels", 3,
       {"--type", "sphere", "--resample", "bilinear", "--selection", "mask.png"}, masked, true},
      {"entire image ignores the selection", 3,
       {"--type", "sphere", "--resample", "bilinear", "--selection", "mask.png", "--entire-image"},
       maskedEntire, true},
      {"premiere: protected pixels as they went in", 3,
       {"--host", "premiere", "--type", "sphere", "--subdivide", "2", "--resample", "bicubic", "--wrap",
        "--selection", "mask.png"},
       premiere, true},
      {"premiere with transparency: the alpha plane keeps its place", 4,
       {"--host", "premiere", "--type", "sphere", "--subdivide", "2", "--resample", "bicubic", "--wrap",
        "--selection", "mask.png"},
       premiere, true},
      {"premiere cone template: the fill colour reversed, the source in place", 3,
       {"--host", "premiere", "--template", "--taper", "100", "--background", "#FF8000"}, premiereTemplate, false},
  };

  // The sides differ, so a mix-up of width and height would move pixels and show in the
  // comparison.
  const int width = 97, height = 61;
  // A selection touching all four borders, so its bounds are the picture.
  Picture mask{width, height, 1, std::vector<uint8_t>(size_t(width) * height), {}, {}};
  // Diagonal stripes, two selected pixels and then a clear one: in row 0, x = 0 is clear while 1
  // and 2 hold 200. 200 is below the full 255, so selected pixels are only partly selected.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) mask.pixels[size_t(y) * width + x] = (x + y) % 3 != 0 ? 200 : 0;
  WritePicture(Path("mask.png"), mask);

  for (const IdentityCase& c : cases) {
    const Picture source = PatternPicture(width, height, c.channels);
    const std::string input = "in" + std::to_string(c.channels) + ".png";
    WritePicture(Path(input), source);
    // Every case writes the same out.png, so from the second case on `--force` is needed to
    // replace the earlier result.
    std::vector<std::string> arguments = {"bake", input, "-o", "out.png", "--force"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
#if defined(_WIN32)
    // orbisfold.exe cannot present itself as Premiere: the run is refused
    // before any work, never baked as the plain result.
    if (std::string(c.reason).rfind("premiere", 0) == 0) {
      // An earlier case may have left an out.png; its bytes are kept to show that the refused run
      // did not touch it.
      const std::string before = FileExists(Path("out.png")) ? ReadFileBytes(Path("out.png")) : "";
      const CliResult refused = Run(arguments);
      EXPECT_EQ(refused.exitCode, 1) << c.reason << "\n" << refused.err;
      EXPECT_NE(refused.err.find("--host premiere is not part of the Windows build"), std::string::npos)
          << c.reason << ": " << refused.err;
      EXPECT_EQ(FileExists(Path("out.png")) ? ReadFileBytes(Path("out.png")) : "", before) << c.reason;
      continue;
    }
#endif
    const CliResult result = Run(arguments);
    // Fatal on purpose: after a failed run, out.png could still be the previous case's picture and
    // would be compared by mistake.
    ASSERT_EQ(result.exitCode, 0) << c.reason << "\n" << result.err;

    // Alpha does not count towards the mode: 1 and 2 channels are gray, 3 and 4 are RGB. The
    // engine learns of the extra plane from the channel count.
    const int16_t mode = c.channels <= 2 ? plugInModeGrayScale : plugInModeRGBColor;
    // Starts as a failure value, so the check for noErr passes only if the direct bake really
    // reported success.
    OSErr engineResult = -1;
    const std::vector<uint8_t> expected =
        DirectBake(source.pixels, width, height, int16_t(c.channels), mode, c.settings,
                   c.withMask ? mask.pixels.data() : nullptr, &engineResult);
    ASSERT_EQ(engineResult, noErr) << c.reason;
    const Picture baked = ReadPicture(Path("out.png"));
    // The loop below indexes both buffers up to `expected.size()`, so unequal sizes must stop the
    // test first.
    ASSERT_EQ(baked.pixels.size(), expected.size()) << c.reason;
    size_t firstDifference = 0;
    while (firstDifference < expected.size() && baked.pixels[firstDifference] == expected[firstDifference])
      ++firstDifference;
    if (firstDifference < expected.size()) {
      // Turns the byte offset into a place in the picture. With 4 channels, offset 1566 is pixel
      // 391, plane 2; at 97 pixels a row that is row 4, column 3.
      const size_t pixel = firstDifference / size_t(c.channels);
      ADD_FAILURE() << c.reason << ": first difference at row " << pixel / width << ", column "
                    << pixel % width << ", plane " << firstDifference % size_t(c.channels) << ": command "
                    << int(baked.pixels[firstDifference]) << ", engine " << int(expected[firstDifference]);
    }
    // Guards against an empty match: if the bake left the source unchanged, a command that merely
    // copied its input would pass too.
    EXPECT_NE(expected, source.pixels) << c.reason << ": the case bakes nothing";
  }
}

}  // namespace
