// The smaller inconsistencies: CMYK with alpha stays CMYK, every change of
// colour model or dropped page is warned about, played values the module
// does not declare are warned about, an empty --background is refused, the
// picture library's own lines stay out of the messages, long output names
// work, and the library's stand-in ".null" format is no picture.
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <OpenImageIO/imageio.h>
#endif

#include "cli_support.h"
#include "fault_runner.h"
#include "support/case_names.h"

namespace {

class ConsistencyTest : public CliTest {
 protected:
  // A TIFF of `channels` 8-bit channels named `names`; `cmyk` marks it
  // separated (photometric 5).
  void WriteTiff(const std::string& name, int channels, const std::vector<std::string>& names, bool cmyk,
                 int pages = 1) {
#if defined(_WIN32)
    (void)name, (void)channels, (void)names, (void)cmyk, (void)pages;
    FAIL() << "TIFF files are made by the picture library";
#else
    const Picture picture = PatternPicture(24, 16, channels);
    OIIO::ImageSpec spec(24, 16, channels, OIIO::TypeDesc::UINT8);
    spec.channelnames = names;
    spec.alpha_channel = cmyk && channels == 5 ? 4 : -1;
    if (cmyk) {
      spec.attribute("tiff:ColorSpace", "CMYK");
      spec.attribute("oiio:RawColor", 1);
    }
    auto out = OIIO::ImageOutput::create(Path(name));
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->open(Path(name), spec, pages > 1 ? OIIO::ImageOutput::AppendSubimage : OIIO::ImageOutput::Create));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, picture.pixels.data()));
    for (int page = 1; page < pages; ++page) {
      ASSERT_TRUE(out->open(Path(name), spec, OIIO::ImageOutput::AppendSubimage));
      ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, picture.pixels.data()));
    }
    ASSERT_TRUE(out->close());
#endif
  }
};

TEST_F(ConsistencyTest, CmykWithAlphaStaysCmykWithItsTransparency) {
#if defined(_WIN32)
  ORBISFOLD_LINUX_ONLY("CMYK TIFF files (the picture library)");
#else
  WriteTiff("cmyka.tif", 5, {"C", "M", "Y", "K", "A"}, true);
  const CliResult result = Run({"bake", "cmyka.tif", "-o", "out.tif", "--type", "sphere"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("multichannel"), std::string::npos) << result.err;
  auto in = OIIO::ImageInput::open(Path("out.tif"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->spec().nchannels, 5);
  EXPECT_EQ(in->spec().get_int_attribute("tiff:PhotometricInterpretation"), 5) << "written as RGB";
#endif
}

TEST_F(ConsistencyTest, ChangesOfColourModelAndDroppedPagesAreWarnedAbout) {
  if (!HavePictureLibrary()) ORBISFOLD_LINUX_ONLY("multichannel and multi-page TIFF files (the picture library)");
  WriteTiff("six.tif", 6, {"a", "b", "c", "d", "e", "f"}, false);
  const CliResult six = Run({"bake", "six.tif", "-o", "six_out.tif"});
  EXPECT_EQ(six.exitCode, 0) << six.err;
  EXPECT_NE(six.err.find("planes of a multichannel picture"), std::string::npos) << six.err;

  WriteTiff("pages.tif", 3, {"R", "G", "B"}, false, 3);
  const CliResult pages = Run({"bake", "pages.tif", "-o", "pages_out.png"});
  EXPECT_EQ(pages.exitCode, 0) << pages.err;
  EXPECT_NE(pages.err.find("has 3 pages; the first is baked"), std::string::npos) << pages.err;
}

struct PlayedCase {
  const char* why;
  const char* from;
  const char* to;
  const char* warning;
};

const PlayedCase kPlayed[] = {
    {"unknown bake type code", "\"value\": \"moD1\",\n      \"valueName\": \"sphere\"", "\"value\": \"moD9\"",
     "'moD9' of 'primtype' is not one the module lists"},
    {"bake type given as an integer",
     "\"type\": \"enum\",\n      \"enumType\": \"mooD\",\n      \"value\": \"moD1\",\n      \"valueName\": \"sphere\"",
     "\"type\": \"long\",\n      \"value\": 3", "is of type 'long', not 'enum'"},
};

class PlayedValueTest : public CliTest, public ::testing::WithParamInterface<PlayedCase> {};

TEST_P(PlayedValueTest, UndeclaredValuesAreWarnedAboutAndPlayedAsTheyAre) {
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
  ASSERT_EQ(Run({"bake", "in.png", "-o", "first.png", "--type", "sphere", "--record", "run.json"}).exitCode, 0);
  std::string text = ReadFileBytes(Path("run.json"));
  const size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  WriteFileBytes(Path("edited.json"), text);
  const CliResult result = Run({"bake", "in.png", "-o", "out.png", "--play", "edited.json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find(GetParam().warning), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Played, PlayedValueTest, ::testing::ValuesIn(kPlayed), NameFromWhy());

TEST_F(ConsistencyTest, SmallerFaultsOfTheCommandLine) {
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
  // An empty background is a mistake, not "white".
  const CliResult empty = Run({"bake", "in.png", "-o", "out.png", "--background", ""});
  EXPECT_EQ(empty.exitCode, 2) << empty.err;
  EXPECT_NE(empty.err.find("empty colour"), std::string::npos) << empty.err;

  // Output names up to the file system's 255 bytes.
  const std::string longName = std::string(251, 'n') + ".png";
  const CliResult longOutput = Run({"bake", "in.png", "-o", longName});
  EXPECT_EQ(longOutput.exitCode, 0) << longOutput.err;
  EXPECT_TRUE(FileExists(Path(longName)));

  if (LinuxOnlyRow("the .null format", "the picture library's own stand-in format")) return;
  // The stand-in format of the picture library reads and writes nothing.
  WriteFileBytes(Path("blank.null"), "");
  const CliResult readNull = Run({"bake", "blank.null", "-o", "out2.png"});
  EXPECT_EQ(readNull.exitCode, 1) << readNull.err;
  EXPECT_NE(readNull.err.find("not a picture file"), std::string::npos) << readNull.err;
  const CliResult writeNull = Run({"bake", "in.png", "-o", "out.null"});
  EXPECT_NE(writeNull.exitCode, 0) << writeNull.err;
  EXPECT_FALSE(FileExists(Path("out.null")));
}

TEST_F(ConsistencyTest, TheLibrarysOwnLinesStayOutOfTheMessage) {
  if (!HavePictureLibrary()) ORBISFOLD_LINUX_ONLY("the picture library's PNG reader and its messages");
  // A PNG whose rows end early, with a text chunk so our own reader leaves
  // it to the library.
  WritePicture(Path("whole.png"), PatternPicture(64, 48, 3));
  std::string bytes = ReadFileBytes(Path("whole.png"));
  const size_t idat = bytes.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // Cut the file inside its picture data, then give it a proper end.
  std::string cut = bytes.substr(0, idat + 4 + 200);
  WriteFileBytes(Path("short.png"), cut);
  // The picture library's PNG reader leaks a little when libpng gives up
  // on such a file (its error path jumps past a destructor); that is not
  // what this test is about, so the leak checker stays out of it.
  ChildLimits quiet;
  quiet.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  const CliResult result = RunCliLimited({"bake", "short.png", "-o", "out.png"}, folder(), quiet);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err.find("libpng"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("PNG library error"), std::string::npos) << result.err;
  int lines = 0;
  for (char c : result.err) lines += c == '\n';
  EXPECT_EQ(lines, 1) << result.err;
}

}  // namespace
