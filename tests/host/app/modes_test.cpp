// The picture keeps its kind through a bake: gray stays gray, CMYK stays
// CMYK, alpha stays the transparency plane, and the metadata a texture
// artist relies on is carried over.
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <OpenImageIO/imageio.h>
#endif

#include "cli_support.h"
#include "support/smoke.h"

namespace {

class ModesTest : public CliTest {};

// The suite and test name are written out as text, so a rename of the test below has to be made
// here too.
ORBISFOLD_SMOKE("ModesTest.ChannelLayoutSurvivesTheBake");
TEST_F(ModesTest, ChannelLayoutSurvivesTheBake) {
  struct Case {
    const char* reason;
    const char* input;
    const char* output;
    int channels;
    bool cmyk;
    std::vector<std::string> expectedNames;
  };
  // The channel count alone can't tell RGBA from CMYK, as both have four. The expected names and
  // the colour space check separate them.
  const std::vector<Case> cases = {
      {"gray PNG", "gray.png", "gray_out.png", 1, false, {"Y"}},
      {"gray with alpha", "graya.png", "graya_out.png", 2, false, {"Y", "A"}},
      {"RGB PNG", "rgb.png", "rgb_out.png", 3, false, {"R", "G", "B"}},
      {"RGBA PNG", "rgba.png", "rgba_out.png", 4, false, {"R", "G", "B", "A"}},
      {"CMYK TIFF", "cmyk.tif", "cmyk_out.tif", 4, true, {"C", "M", "Y", "K"}},
      {"RGBA TIFF", "rgba.tif", "rgba_out.tif", 4, false, {"R", "G", "B", "A"}},
  };
  for (const Case& c : cases) {
    // LinuxOnlyRow is asked only for inputs that need the picture library, so the PNG rows run
    // everywhere.
    if (NeedsPictureLibrary(c.input) && LinuxOnlyRow(c.reason, "a TIFF file (the picture library)")) continue;
    const Picture source = PatternPicture(33, 21, c.channels);
    WritePicture(Path(c.input), source, c.cmyk);
    const CliResult result = Run({"bake", c.input, "-o", c.output, "--type", "sphere"});
    ASSERT_EQ(result.exitCode, 0) << c.reason << "\n" << result.err;
    const Picture baked = ReadPicture(Path(c.output));
    EXPECT_EQ(baked.channels, c.channels) << c.reason;
    EXPECT_EQ(baked.channelNames, c.expectedNames) << c.reason;
    // Compares two yes-or-no answers: a CMYK row must come back as CMYK, and the others must not,
    // whatever their colour space is called.
    EXPECT_EQ(baked.colorSpace == "CMYK", c.cmyk) << c.reason << ": " << baked.colorSpace;
    // Without this check, a command that merely copied its input would pass the checks above.
    EXPECT_NE(baked.pixels, source.pixels) << c.reason << ": the bake changed nothing";
  }
}

TEST_F(ModesTest, TransparencyValuesAreNotPremultiplied) {
  // Colour under zero alpha must survive reading and writing as stored:
  // the same colours baked under alpha 0 and under alpha 255 come out the
  // same (premultiplying would turn the first into black).
  std::vector<Picture> baked;
  for (uint8_t alpha : {uint8_t(0), uint8_t(255)}) {
    Picture source = PatternPicture(40, 40, 4);
    // Alpha is the fourth byte of each pixel (3, 7, 11, ...). The colour bytes stay as the pattern
    // made them, so the two rounds differ in alpha alone.
    for (size_t i = 3; i < source.pixels.size(); i += 4) source.pixels[i] = alpha;
    WritePicture(Path("alpha.png"), source);
    ASSERT_EQ(Run({"bake", "alpha.png", "-o", "out.png", "--type", "sphere", "--force"}).exitCode, 0);
    baked.push_back(ReadPicture(Path("out.png")));
  }
  // The loop below indexes both pictures by the size of the first, so a difference in size has to
  // end the test here.
  ASSERT_EQ(baked[0].pixels.size(), baked[1].pixels.size());
  for (size_t i = 0; i < baked[0].pixels.size(); ++i) {
    // The alpha plane differs on purpose. Byte 7 is plane 3 of pixel 1 and is skipped; byte 5 is
    // plane 1 of the same pixel and is compared.
    if (i % 4 == 3) continue;
    // ASSERT ends the test at the first difference; EXPECT could print a message for each of the
    // 4,800 colour bytes.
    ASSERT_EQ(baked[0].pixels[i], baked[1].pixels[i]) << "pixel " << i / 4 << ", plane " << i % 4;
  }
}

TEST_F(ModesTest, DeepSamplesAreConvertedWithAWarning) {
  struct Case {
    const char* file;
    int bits;
    const char* kind;
  };
  for (const Case& c : {Case{"deep.png", 16, "16-bit"}, Case{"float.tif", 32, "32-bit float"}}) {
    if (LinuxOnlyRow(c.file, "deep samples are read by the picture library")) continue;
    const Picture source = PatternPicture(24, 16, 3);
    WritePicture(Path(c.file), source, false, c.bits);
    const CliResult result = Run({"bake", c.file, "-o", "out.png", "--force", "--template"});
    ASSERT_EQ(result.exitCode, 0) << c.file << "\n" << result.err;
    // The warning has to name both what the file held and what it became.
    EXPECT_NE(result.err.find(c.kind), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("8 bits"), std::string::npos) << result.err;
    // The bit depth in the PNG header.
    const std::string written = ReadFileBytes(Path("out.png"));
    // A PNG starts with an 8-byte signature, then the header chunk's length and type (8 bytes),
    // then width and height (4 each). The bit depth is therefore the byte at index 24, and the
    // file must be longer than 24 bytes to have one.
    ASSERT_GT(written.size(), 24u);
    EXPECT_EQ(int(written[24]), 8) << c.file;
  }
}

TEST_F(ModesTest, FormatWithoutAlphaDropsTransparencyWithAWarning) {
  if (!HavePictureLibrary()) ORBISFOLD_LINUX_ONLY("JPEG is written by the picture library");
  WritePicture(Path("rgba.png"), PatternPicture(24, 16, 4));
  const CliResult result = Run({"bake", "rgba.png", "-o", "out.jpg"});
  // Losing the transparency is worth a warning but is no failure: the exit code stays 0, and the
  // four channels become three.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("transparency"), std::string::npos) << result.err;
  EXPECT_EQ(ReadPicture(Path("out.jpg")).channels, 3);
}

TEST_F(ModesTest, ResolutionAndColourSpaceAreCarriedOver) {
#if defined(_WIN32)
  ORBISFOLD_LINUX_ONLY("the metadata is written and read back by the picture library");
#else
  const Picture source = PatternPicture(24, 16, 3);
  OIIO::ImageSpec spec(source.width, source.height, 3, OIIO::TypeDesc::UINT8);
  // The two axes get different values, so that a swap of them shows.
  spec.attribute("XResolution", 300.0f);
  spec.attribute("YResolution", 150.0f);
  spec.attribute("ResolutionUnit", "in");
  spec.attribute("oiio:ColorSpace", "Linear");
  auto output = OIIO::ImageOutput::create(Path("meta.png"));
  ASSERT_TRUE(output && output->open(Path("meta.png"), spec));
  ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, source.pixels.data()));
  // Finishes the file before the command reads it; the output object itself lives until the end of
  // the test.
  output->close();

  ASSERT_EQ(Run({"bake", "meta.png", "-o", "meta_out.png"}).exitCode, 0);
  auto png = OIIO::ImageInput::open(Path("meta_out.png"));
  // open returns null on failure, and the lines below dereference the result.
  ASSERT_TRUE(png);
  // PNG stores whole pixels per metre, so an exact match can't be asked for: 300 per inch is
  // 11811.02 per metre, stored as 11811, which reads back as 299.9994. For 150 per inch the
  // rounding costs about 0.01, still within the tolerance.
  EXPECT_NEAR(png->spec().get_float_attribute("XResolution"), 300.0f, 0.1f);
  EXPECT_NEAR(png->spec().get_float_attribute("YResolution"), 150.0f, 0.1f);
  EXPECT_EQ(png->spec().get_string_attribute("oiio:ColorSpace"), "Linear");

  // Another format keeps what it can store.
  ASSERT_EQ(Run({"bake", "meta.png", "-o", "meta_out.tif"}).exitCode, 0);
  auto tiff = OIIO::ImageInput::open(Path("meta_out.tif"));
  ASSERT_TRUE(tiff);
  EXPECT_NEAR(tiff->spec().get_float_attribute("XResolution"), 300.0f, 0.1f);
#endif
}

}  // namespace
