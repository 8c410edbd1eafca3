// What the Windows command leaves to the Linux build (the picture
// library's formats and deep samples, cropping, resizing, turning and
// widening, the glTF model and its page, the photo mode) is refused plainly: a message
// that names the Linux build, no crash, and nothing written.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

ORBISFOLD_SMOKE("WindowsRefusalsTest.*");
class WindowsRefusalsTest : public CliTest {};

TEST_F(WindowsRefusalsTest, LinuxOnlyFeaturesAreRefusedPlainly) {
  WritePicture(Path("in.png"), PatternPicture(24, 16, 3));
  WritePicture(Path("deep.png"), PatternPicture(24, 16, 3), false, 16);
  WriteFileBytes(Path("in.jpg"), std::string("\xFF\xD8\xFF\xE0", 4) + "not much of a JPEG");
  WriteFileBytes(Path("m.glb"), "glTF");
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {
      {"TIFF output", {"bake", "in.png", "-o", "out.tif"}, 1},
      {"JPEG input", {"bake", "in.jpg", "-o", "out.png"}, 1},
      {"16-bit PNG", {"bake", "deep.png", "-o", "out.png"}, 1},
      {"crop", {"bake", "in.png", "-o", "out.png", "--crop", "4x4+0+0"}, 1},
      {"auto-crop", {"bake", "in.png", "-o", "out.png", "--auto-crop"}, 1},
      {"scale", {"bake", "in.png", "-o", "out.png", "--scale", "2"}, 1},
      {"world map", {"bake", "in.png", "-o", "out.png", "--type", "sphere", "--world-map"}, 1},
      {"model", {"bake", "in.png", "-o", "out.png", "--model", "m2.glb"}, 1},
      {"view", {"view", "m.glb", "-o", "page.html"}, 1},
      {"photo", {"bake", "in.png", "-o", "out.png", "--photo"}, 1},
  };
  const std::vector<std::string> before = FolderEntries(folder());
  for (const Case& c : cases) {
    const CliResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.why << "\n" << result.err;
    EXPECT_NE(result.err.find("Linux build"), std::string::npos) << c.why << ": " << result.err;
    EXPECT_EQ(FolderEntries(folder()), before) << c.why;
  }
}

}  // namespace
