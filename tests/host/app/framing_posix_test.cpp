// Framing before the bake and the canvas after it, each on a small
// fixture whose right answer is known: crop, auto-crop (transparency,
// uniform background, nothing to crop, a tolerance that finds nothing),
// select, the eight EXIF orientations, resizing and the world-map canvas.
// A straight cylinder's template reads every source pixel onto itself, so
// `--template` shows exactly the picture the filter was given.
//
// Linux only: cropping, resizing, turning and widening are done by the
// picture library, which has no MinGW build; the Windows command refuses
// them plainly (windows_refusals_win32_test.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "cli_support.h"

namespace {

class FramingTest : public CliTest {
 protected:
  // The picture the filter saw, through the identity bake.
  Picture Seen(const std::string& input, const std::vector<std::string>& extra,
               const std::string& output = "seen.png") {
    std::vector<std::string> arguments = {"bake", input, "-o", output, "--force", "--template"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    last = Run(arguments);
    EXPECT_EQ(last.exitCode, 0) << last.err;
    return last.exitCode == 0 ? ReadPicture(Path(output)) : Picture();
  }
  CliResult last;
};

Picture Box(const Picture& source, int x, int y, int width, int height) {
  Picture box = source;
  box.width = width;
  box.height = height;
  box.pixels.clear();
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column)
      for (int c = 0; c < source.channels; ++c)
        box.pixels.push_back(source.pixels[(size_t(row) * source.width + column) * source.channels + c]);
  return box;
}

void ExpectSamePixels(const Picture& actual, const Picture& expected, const std::string& reason) {
  ASSERT_EQ(actual.width, expected.width) << reason;
  ASSERT_EQ(actual.height, expected.height) << reason;
  ASSERT_EQ(actual.channels, expected.channels) << reason;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      const size_t pixel = i / size_t(expected.channels);
      FAIL() << reason << ": row " << pixel / size_t(expected.width) << ", column " << pixel % size_t(expected.width)
             << ", plane " << i % size_t(expected.channels) << ": " << int(actual.pixels[i]) << ", expected "
             << int(expected.pixels[i]);
    }
  }
}

TEST_F(FramingTest, CropBakesOnlyTheBoxAndWritesATextureOfItsSize) {
  const Picture source = PatternPicture(40, 30, 3);
  WritePicture(Path("in.png"), source);
  ExpectSamePixels(Seen("in.png", {"--crop", "17x9+5+13"}), Box(source, 5, 13, 17, 9), "crop");
  // The real bake of the box is the bake of the cropped picture.
  WritePicture(Path("box.png"), Box(source, 5, 13, 17, 9));
  ASSERT_EQ(Run({"bake", "in.png", "-o", "a.png", "--crop", "17x9+5+13", "--type", "sphere"}).exitCode, 0);
  ASSERT_EQ(Run({"bake", "box.png", "-o", "b.png", "--type", "sphere"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(Path("a.png")), ReadFileBytes(Path("b.png")));
}

TEST_F(FramingTest, AutoCropFindsTheObjectAndPrintsItsBox) {
  struct Case {
    const char* reason;
    Picture picture;
    std::vector<std::string> extra;
    int x, y, width, height;
  };
  // Transparent around an object with a faint anti-aliased rim.
  Picture layer = PatternPicture(30, 20, 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      uint8_t& alpha = layer.pixels[(size_t(y) * 30 + x) * 4 + 3];
      const bool inside = x >= 7 && x < 19 && y >= 4 && y < 15;
      const bool rim = x >= 6 && x < 20 && y >= 3 && y < 16;
      alpha = inside ? 255 : rim ? 3 : 0;
    }
  // A gray backdrop with JPEG-like noise (up to 6%) around a dark object
  // with a half-covered edge column.
  Picture backdrop{40, 30, 3, std::vector<uint8_t>(40 * 30 * 3), {}, {}};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c) {
        const int noise = ((x * 37 + y * 91 + c * 17) % 31) - 15;
        int value = 180 + noise;
        if (x >= 11 && x < 29 && y >= 6 && y < 25) value = 40 + c * 20;
        if (x == 29 && y >= 6 && y < 25) value = 110;  // the anti-aliased edge
        backdrop.pixels[(size_t(y) * 40 + x) * 3 + c] = uint8_t(value);
      }
  // An object touching all four sides on a white backdrop: nothing to crop.
  Picture ball{24, 16, 3, std::vector<uint8_t>(24 * 16 * 3, 255), {}, {}};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const double u = (x + 0.5 - 12) / 12, v = (y + 0.5 - 8) / 8;
      if (u * u + v * v <= 1.0)
        for (int c = 0; c < 3; ++c) ball.pixels[(size_t(y) * 24 + x) * 3 + c] = uint8_t(20 * c + x);
    }
  const Case cases[] = {
      {"transparency plane, faint rim included", layer, {}, 6, 3, 14, 13},
      {"uniform backdrop, noise ignored, edge kept", backdrop, {}, 11, 6, 19, 19},
      {"uniform backdrop, tolerance in per cent without the sign", backdrop, {"--fuzz", "8"}, 11, 6, 19, 19},
      {"the object fills the picture", ball, {}, 0, 0, 24, 16},
      {"no backdrop: corners of different colours", PatternPicture(20, 14, 3), {}, 0, 0, 20, 14},
  };
  for (const Case& c : cases) {
    WritePicture(Path("in.png"), c.picture);
    std::vector<std::string> extra = {"--auto-crop"};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const Picture seen = Seen("in.png", extra);
    const std::string box = std::to_string(c.width) + "x" + std::to_string(c.height) + "+" + std::to_string(c.x) +
                            "+" + std::to_string(c.y);
    EXPECT_NE(last.err.find(box), std::string::npos) << c.reason << ": " << last.err;
    // The template paints nothing over a transparent pixel's colour, so
    // compare colour and transparency as the filter was given them.
    ExpectSamePixels(seen, Box(c.picture, c.x, c.y, c.width, c.height), c.reason);
  }
  EXPECT_NE(last.err.find("corners differ by more than 20%, so no backdrop surrounds the object), nothing to crop"),
            std::string::npos)
      << last.err;
}

TEST_F(FramingTest, AutoCropRefusesWhatItCannotFrame) {
  // A faint object (5% off the backdrop) and a tolerance of 20%.
  Picture faint{20, 20, 3, std::vector<uint8_t>(20 * 20 * 3, 200), {}, {}};
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) faint.pixels[(size_t(y) * 20 + x) * 3] = 213;
  WritePicture(Path("faint.png"), faint);
  const CliResult none = Run({"bake", "faint.png", "-o", "out.png", "--auto-crop", "--fuzz", "20%"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("every pixel is within 20% of the background colour: no object found"), std::string::npos)
      << none.err;
  // A tolerance below its contrast finds it.
  EXPECT_EQ(Run({"bake", "faint.png", "-o", "found.png", "--auto-crop", "--fuzz", "4%"}).exitCode, 0);
  // Transparent everywhere.
  Picture empty{8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 0), {}, {}};
  WritePicture(Path("empty.png"), empty);
  const CliResult clear = Run({"bake", "empty.png", "-o", "e.png", "--auto-crop"});
  EXPECT_EQ(clear.exitCode, 1);
  EXPECT_NE(clear.err.find("transparent everywhere"), std::string::npos) << clear.err;
  EXPECT_FALSE(FileExists(Path("out.png")));
}

TEST_F(FramingTest, SelectBakesTheBoxInPlaceAndKeepsTheRest) {
  const Picture source = PatternPicture(40, 30, 3);
  WritePicture(Path("in.png"), source);
  WritePicture(Path("box.png"), Box(source, 9, 4, 20, 17));
  ASSERT_EQ(Run({"bake", "in.png", "-o", "selected.png", "--select", "20x17+9+4", "--type", "sphere"}).exitCode, 0);
  ASSERT_EQ(Run({"bake", "box.png", "-o", "box_baked.png", "--type", "sphere"}).exitCode, 0);
  const Picture selected = ReadPicture(Path("selected.png"));
  Picture outside = selected, expectedOutside = source;
  for (int y = 4; y < 21; ++y)
    for (int x = 9; x < 29; ++x)
      for (int c = 0; c < 3; ++c) outside.pixels[(size_t(y) * 40 + x) * 3 + c] = expectedOutside.pixels[(size_t(y) * 40 + x) * 3 + c] = 0;
  ExpectSamePixels(outside, expectedOutside, "outside the box");
  ExpectSamePixels(Box(selected, 9, 4, 20, 17), ReadPicture(Path("box_baked.png")), "inside the box");
}

// Writes `stored` as a TIFF with the EXIF orientation tag.
void WriteOriented(const std::string& path, const Picture& stored, int orientation) {
  auto out = OIIO::ImageOutput::create(path);
  OIIO::ImageSpec spec(stored.width, stored.height, stored.channels, OIIO::TypeDesc::UINT8);
  spec.attribute("Orientation", orientation);
  ASSERT_TRUE(out->open(path, spec));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, stored.pixels.data()));
  out->close();
}

TEST_F(FramingTest, EveryExifOrientationIsTurnedUprightAndNotWrittenBack) {
  const int width = 5, height = 3;
  const Picture stored = PatternPicture(width, height, 3);
  // Where displayed pixel (x, y) comes from in the stored picture.
  struct Orientation {
    int value;
    bool swapsSides;
    int (*sourceX)(int x, int y);
    int (*sourceY)(int x, int y);
  };
  const Orientation orientations[] = {
      {1, false, [](int x, int) { return x; }, [](int, int y) { return y; }},
      {2, false, [](int x, int) { return width - 1 - x; }, [](int, int y) { return y; }},   // mirrored
      {3, false, [](int x, int) { return width - 1 - x; }, [](int, int y) { return height - 1 - y; }},  // 180
      {4, false, [](int x, int) { return x; }, [](int, int y) { return height - 1 - y; }},  // flipped
      {5, true, [](int, int y) { return y; }, [](int x, int) { return x; }},                // transposed
      {6, true, [](int, int y) { return y; }, [](int x, int) { return height - 1 - x; }},   // 90 clockwise
      {7, true, [](int, int y) { return width - 1 - y; }, [](int x, int) { return height - 1 - x; }},  // transverse
      {8, true, [](int, int y) { return width - 1 - y; }, [](int x, int) { return x; }},    // 90 anticlockwise
  };
  for (const Orientation& o : orientations) {
    WriteOriented(Path("phone.tif"), stored, o.value);
    Picture upright = stored;
    upright.width = o.swapsSides ? height : width;
    upright.height = o.swapsSides ? width : height;
    for (int y = 0; y < upright.height; ++y)
      for (int x = 0; x < upright.width; ++x)
        for (int c = 0; c < 3; ++c)
          upright.pixels[(size_t(y) * upright.width + x) * 3 + c] =
              stored.pixels[(size_t(o.sourceY(x, y)) * width + o.sourceX(x, y)) * 3 + c];
    const std::string reason = "orientation " + std::to_string(o.value);
    ExpectSamePixels(Seen("phone.tif", {}, "seen.tif"), upright, reason);
    // The texture is upright: a tag in it would turn it again.
    auto in = OIIO::ImageInput::open(Path("seen.tif"));
    ASSERT_TRUE(in) << reason;
    EXPECT_EQ(in->spec().get_int_attribute("Orientation", 1), 1) << reason;
    if (o.value == 5 || o.value == 6)
      ExpectSamePixels(Seen("phone.tif", {"--ignore-orientation"}), stored, reason + ", ignored");
  }
}

TEST_F(FramingTest, ScaleAndSizeResizeBeforeTheBake) {
  // Left half dark, right half light: a good filter keeps both far from
  // the edge exactly and stays within them near it.
  Picture halves{16, 8, 3, std::vector<uint8_t>(16 * 8 * 3), {}, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) halves.pixels[(size_t(y) * 16 + x) * 3 + c] = x < 8 ? 40 : 200;
  WritePicture(Path("in.png"), halves);
  struct Case {
    std::vector<std::string> options;
    int width, height;
  };
  const Case cases[] = {{{"--scale", "1.5"}, 24, 12}, {{"--scale", "0.5"}, 8, 4}, {{"--size", "40x5"}, 40, 5}};
  for (const Case& c : cases) {
    const Picture seen = Seen("in.png", c.options);
    ASSERT_EQ(seen.width, c.width) << c.options[1];
    ASSERT_EQ(seen.height, c.height) << c.options[1];
    for (int y = 0; y < seen.height; ++y) {
      EXPECT_EQ(seen.pixels[(size_t(y) * seen.width) * 3], 40) << c.options[1];
      EXPECT_EQ(seen.pixels[(size_t(y) * seen.width + seen.width - 1) * 3], 200) << c.options[1];
    }
  }
}

Picture UpsideDown(const Picture& source) {
  Picture turned = source;
  const size_t row = size_t(source.width) * size_t(source.channels);
  for (int y = 0; y < source.height; ++y)
    std::copy(source.pixels.begin() + ptrdiff_t(y * row), source.pixels.begin() + ptrdiff_t((y + 1) * row),
              turned.pixels.begin() + ptrdiff_t((source.height - 1 - y) * row));
  return turned;
}

// A cone wider at the top, as a cup is, is the module's cone of the
// picture upside down: the texture of a top ratio R is the upside-down
// texture of 1/R baked from the upside-down picture.
TEST_F(FramingTest, ATopWiderThanTheBottomIsTheConeOfThePictureUpsideDown) {
  const Picture picture = PatternPicture(40, 30, 3);
  WritePicture(Path("in.png"), picture);
  WritePicture(Path("turned.png"), UpsideDown(picture));
  for (const auto& [wide, narrow] : {std::pair<std::string, std::string>{"2", "0.5"}, {"1.6", "0.625"}}) {
    const CliResult wider = Run({"bake", "in.png", "-o", "wider.png", "--force", "--type", "cone", "--top-ratio", wide,
                                 "--resample", "bicubic", "-v"});
    ASSERT_EQ(wider.exitCode, 0) << wider.err;
    EXPECT_NE(wider.err.find("cone, top wider, taper"), std::string::npos) << wider.err;
    const CliResult turned = Run({"bake", "turned.png", "-o", "narrower.png", "--force", "--type", "cone",
                                  "--top-ratio", narrow, "--resample", "bicubic"});
    ASSERT_EQ(turned.exitCode, 0) << turned.err;
    ExpectSamePixels(ReadPicture(Path("wider.png")), UpsideDown(ReadPicture(Path("narrower.png"))),
                     "top ratio " + wide);
    // Several pictures at once bake each in a process of its own, which
    // gets the same ratio.
    MakeFolder(Path("many"));
    const CliResult many = Run({"bake", "in.png", "turned.png", "-o", "many", "--force", "--type", "cone",
                                "--top-ratio", wide, "--resample", "bicubic", "-q"});
    ASSERT_EQ(many.exitCode, 0) << many.err;
    ExpectSamePixels(ReadPicture(Path("many/in.png")), ReadPicture(Path("wider.png")), "several, top ratio " + wide);
  }
}

TEST_F(FramingTest, WorldMapPlacesTheSphereInTheMiddleOfATwoToOneCanvas) {
  const Picture source = PatternPicture(30, 30, 4);
  WritePicture(Path("in.png"), source);
  ASSERT_EQ(Run({"bake", "in.png", "-o", "sphere.png", "--type", "sphere", "--resample", "bilinear"}).exitCode, 0);
  const CliResult world = Run({"bake", "in.png", "-o", "world.png", "--type", "sphere", "--resample", "bilinear",
                               "--world-map", "--background", "255,0,0"});
  ASSERT_EQ(world.exitCode, 0) << world.err;
  const Picture sphere = ReadPicture(Path("sphere.png"));
  const Picture map = ReadPicture(Path("world.png"));
  ASSERT_EQ(map.width, 60);
  ASSERT_EQ(map.height, 30);
  ExpectSamePixels(Box(map, 15, 0, 30, 30), sphere, "the middle half is the sphere's texture");
  for (int y = 0; y < 30; ++y)
    for (int x : {0, 14, 45, 59}) {
      const uint8_t* p = &map.pixels[(size_t(y) * 60 + x) * 4];
      EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 0, 0, 255})) << "row " << y << ", column " << x;
    }
}

}  // namespace
