// Pixels outside the selection leave the command as they went in, byte for
// byte, whatever the bake type, the resampling and the host: the host's
// input and output share one plane order, also under Premiere, and the
// sphere's and globe's protected pixels keep their own position's input.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

ORBISFOLD_SMOKE("SelectionTest.*");
class SelectionTest : public CliTest {};

TEST_F(SelectionTest, PixelsOutsideTheSelectionAreKeptUnderEveryHostAndBakeType) {
  const int width = 61, height = 43;
  const Picture source = PatternPicture(width, height, 3);
  WritePicture(Path("in.png"), source);
  // Unselected pixels all over, the four borders included, so the
  // selection's bounds are the picture.
  Picture mask{width, height, 1, std::vector<uint8_t>(size_t(width) * height), {}, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) mask.pixels[size_t(y) * width + x] = (2 * x + y) % 5 != 0 ? 255 : 0;
  WritePicture(Path("mask.png"), mask);

  const std::vector<std::vector<std::string>> types = {
      {"--type", "cylinder"}, {"--type", "cone", "--taper", "60"}, {"--type", "sphere"}, {"--type", "globe"}};
  std::vector<std::string> hosts = {"full", "gimp"};
#if !defined(_WIN32)
  hosts.push_back("premiere");  // not part of the Windows command
#endif
  for (const std::string& host : hosts)
    for (const std::vector<std::string>& type : types)
      for (const char* resample : {"none", "bicubic"}) {
        const std::string what = "--host " + host + " " + type[1] + " --resample " + resample;
        std::vector<std::string> arguments = {"bake",   "in.png",      "-o",       "out.png",   "--force",
                                              "--host", host,          "--resample", resample, "--selection",
                                              "mask.png"};
        arguments.insert(arguments.end(), type.begin(), type.end());
        const CliResult result = Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << what << "\n" << result.err;
        const Picture baked = ReadPicture(Path("out.png"));
        ASSERT_EQ(baked.pixels.size(), source.pixels.size()) << what;
        size_t kept = 0, changed = 0;
        for (size_t i = 0; i < mask.pixels.size(); ++i) {
          const bool same = std::equal(source.pixels.begin() + ptrdiff_t(3 * i),
                                       source.pixels.begin() + ptrdiff_t(3 * i + 3),
                                       baked.pixels.begin() + ptrdiff_t(3 * i));
          if (mask.pixels[i] == 0) {
            EXPECT_TRUE(same) << what << ": pixel " << i % width << ", " << i / width << " outside the selection";
            kept += same;
          } else {
            changed += !same;
          }
        }
        EXPECT_GT(kept, 0u) << what;
        EXPECT_GT(changed, mask.pixels.size() / 4) << what << ": the selection was baked";
      }
}

}  // namespace
