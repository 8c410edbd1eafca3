// Bad input files and output places: a clear message, exit code 1, no
// crash, the input untouched and no output (not even a temporary file).
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

// One folder is filled with unusable files, and a table of cases bakes them one by one, each
// expecting exit code 1 and its own words in the message. The folder's listing is taken once,
// after the inputs are made, and compared after each run, so a leftover from one case also shows
// in those after it.
class BadInputTest : public CliTest {};

// A PNG whose header claims a 0 x 0 picture (with correct checksums).
std::string ZeroSizePng() {
  // The CRC-32 that PNG uses, one bit at a time. Subtracting the low bit from zero gives a mask of
  // all ones or all zeros, so the polynomial is mixed in only when that bit is set.
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    // The length counts the data alone, while the checksum covers type and data.
    return be32(uint32_t(data.size())) + type + data + be32(crc(type + data));
  };
  // After width and height come 8 bits, colour type 2 (RGB) and three zero bytes, 13 bytes in all
  // as an IHDR chunk must have.
  std::string ihdr = be32(0) + be32(0) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

ORBISFOLD_SMOKE("BadInputTest.UnusableInputsAreRefusedClearly");
TEST_F(BadInputTest, UnusableInputsAreRefusedClearly) {
  WritePicture(Path("good.png"), PatternPicture(40, 30, 3));
  const std::string good = ReadFileBytes(Path("good.png"));
  WriteFileBytes(Path("truncated.png"), good.substr(0, good.size() / 2));
  WriteFileBytes(Path("zero.png"), ZeroSizePng());
  WriteFileBytes(Path("garbage.png"), "this is not a picture at all");
  WritePicture(Path("wide.png"), PatternPicture(40000, 10, 1));
  WritePicture(Path("small_mask.png"), PatternPicture(20, 30, 1));
  // The mask has the size of good.png, so only its zeros can be the reason for the refusal.
  WritePicture(Path("empty_mask.png"), Picture{40, 30, 1, std::vector<uint8_t>(40 * 30, 0), {}, {}});
  MakeFolder(Path("folder.png"));

  struct Case {
    const char* reason;
    std::vector<std::string> arguments;
    const char* expectedInMessage;
  };
  // The second argument is the input picture in each row; the loop relies on that place to find
  // the rows that need the picture library.
  const std::vector<Case> cases = {
      {"missing file", {"bake", "missing.png", "-o", "out.png"}, "No such file"},
      {"a folder", {"bake", "folder.png", "-o", "out.png"}, "is a folder"},
      {"truncated PNG", {"bake", "truncated.png", "-o", "out.png"}, "truncated.png"},
      {"not a picture", {"bake", "garbage.png", "-o", "out.png"}, "garbage.png"},
      {"zero-size picture", {"bake", "zero.png", "-o", "out.png"}, "zero.png"},
      {"beyond 16-bit rectangles", {"bake", "wide.png", "-o", "out.png"}, "at most 32767"},
      {"mask of another size", {"bake", "good.png", "-o", "out.png", "--selection", "small_mask.png"}, "20 x 30"},
      {"mask missing", {"bake", "good.png", "-o", "out.png", "--selection", "nomask.png"}, "nomask.png"},
      {"mask selects nothing", {"bake", "good.png", "-o", "out.png", "--selection", "empty_mask.png"}, "selects no pixel"},
      {"output in a missing folder", {"bake", "good.png", "-o", "nowhere/out.png"}, "does not exist"},
      {"output is the input", {"bake", "good.png", "-o", "good.png", "--force"}, "never overwritten"},
      {"output names a missing folder", {"bake", "good.png", "-o", "nofolder/"}, "names no file"},
      {"play file missing", {"bake", "good.png", "-o", "out.png", "--play", "none.json"}, "none.json"},
      {"CMYK into PNG", {"bake", "cmyk.tif", "-o", "out.png"}, "CMYK"},
  };
  // This has to come before the listing is taken, or cmyk.tif would count as a new file in each
  // comparison.
  if (HavePictureLibrary()) WritePicture(Path("cmyk.tif"), PatternPicture(16, 8, 4), /*cmyk=*/true);
  const std::vector<std::string> before = FolderEntries(folder());
  for (const Case& c : cases) {
    if (NeedsPictureLibrary(c.arguments[1]) && LinuxOnlyRow(c.reason, "a TIFF file (the picture library)"))
      continue;
    const CliResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << c.reason << "\n" << result.err;
    EXPECT_NE(result.err.find(c.expectedInMessage), std::string::npos)
        << c.reason << ": message was\n" << result.err;
    // The C++ runtime on Linux prints this word when an exception goes uncaught, so it tells a
    // crash from a refusal.
    EXPECT_EQ(result.err.find("terminate"), std::string::npos) << c.reason;
    // Nothing new in the folder: no output, no temporary file.
    EXPECT_EQ(FolderEntries(folder()), before) << c.reason;
  }
  // One row names good.png as its own output with --force, so this also shows that --force does
  // not lift the protection of the input.
  EXPECT_EQ(ReadFileBytes(Path("good.png")), good);
}

}  // namespace
