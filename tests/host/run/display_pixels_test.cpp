// The host's displayPixels: a pixel map of version 1 shown as RGB, its
// mask the opacity over a checkerboard, and maps it cannot read refused.
#include <gtest/gtest.h>

#include <vector>

#include "host/run/display_pixels.h"

namespace {

// Planes lie one byte apart, pixels follow each other after all their planes, and rows have no
// gap: a 2 x 2 RGB map steps 3 bytes per pixel and 6 per row over 12 bytes. The map borrows the
// vector's storage, so the vector must outlive it and must not be resized meanwhile.
PSPixelMap Map(int32_t mode, int32_t width, int32_t height, int32_t planes, std::vector<uint8_t>* bytes) {
  PSPixelMap map = {};
  map.version = 1;
  map.bounds = VRect{10, 20, 10 + height, 20 + width};  // the map's own coordinates
  map.imageMode = mode;
  map.rowBytes = width * planes;
  map.colBytes = planes;
  map.planeBytes = 1;
  map.baseAddr = bytes->data();
  return map;
}

TEST(DisplayPixels, ModesBecomeRgb) {
  struct Case {
    const char* why;
    int32_t mode;
    std::vector<uint8_t> pixel;
    std::vector<uint8_t> rgb;
  };
  const Case cases[] = {
      {"RGB as it is", plugInModeRGBColor, {10, 20, 30}, {10, 20, 30}},
      {"gray from its plane", plugInModeGrayScale, {77}, {77, 77, 77}},
      {"multichannel from its first plane", plugInModeMultichannel, {5, 200}, {5, 5, 5}},
      {"CMYK: no ink is white", plugInModeCMYKColor, {0, 0, 0, 0}, {255, 255, 255}},
      {"CMYK: full black", plugInModeCMYKColor, {0, 0, 0, 255}, {0, 0, 0}},
      {"CMYK: full cyan", plugInModeCMYKColor, {255, 0, 0, 0}, {0, 255, 255}},
      {"HSB: pure red", plugInModeHSBColor, {0, 255, 255}, {255, 0, 0}},
      {"Lab: white", plugInModeLabColor, {255, 128, 128}, {255, 255, 255}},
      {"Lab: black", plugInModeLabColor, {0, 128, 128}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> bytes = c.pixel;
    // The length of the pixel gives the plane count, so the multichannel case {5, 200} has two
    // planes and shows that the second does not reach the picture.
    const PSPixelMap map = Map(c.mode, 1, 1, int32_t(c.pixel.size()), &bytes);
    ShownPicture shown;
    ASSERT_EQ(RenderPixelMap(map, map.bounds, &shown), noErr);
    EXPECT_EQ(shown.rgb, c.rgb);
  }
}

TEST(DisplayPixels, AMaskIsTheOpacityOverACheckerboard) {
  // 16 x 1 pixels of pure red; opacity 255 on the left half, 0 on the
  // right, 128 in the middle pixel.
  const int32_t width = 16;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> alpha(width, 255);
  for (int32_t x = 0; x < width; ++x) bytes.insert(bytes.end(), {255, 0, 0});
  for (int32_t x = 8; x < width; ++x) alpha[size_t(x)] = 0;
  alpha[4] = 128;
  PSPixelMap map = Map(plugInModeRGBColor, width, 1, 3, &bytes);
  PSPixelMask mask = {nullptr, alpha.data(), width, 1, 0};
  map.masks = &mask;
  ShownPicture shown;
  ASSERT_EQ(RenderPixelMap(map, map.bounds, &shown), noErr);
  auto at = [&](int x) { return std::vector<uint8_t>(shown.rgb.begin() + x * 3, shown.rgb.begin() + x * 3 + 3); };
  EXPECT_EQ(at(0), (std::vector<uint8_t>{255, 0, 0}));
  // Green and blue come to 0 * 128/255 + 255 * 127/255 = 127. Red is 255 in both the pixel and the
  // square, so blending leaves it at 255.
  EXPECT_EQ(at(4), (std::vector<uint8_t>{255, 127, 127}));  // half over the light square
  EXPECT_EQ(at(8), (std::vector<uint8_t>{204, 204, 204}));  // the second square is darker
  // Only part of the map: the area's own coordinates.
  const VRect right{10, 28, 11, 36};
  ASSERT_EQ(RenderPixelMap(map, right, &shown), noErr);
  EXPECT_EQ(shown.width, 8);
  // This is map column 28 - 20 = 8, dark in the full rendering above and white here: the
  // checkerboard starts at the corner of the drawn area, not at that of the map.
  EXPECT_EQ(at(0), (std::vector<uint8_t>{255, 255, 255}));
}

TEST(DisplayPixels, MapsItCannotReadAreRefused) {
  std::vector<uint8_t> bytes(12, 0);
  const PSPixelMap good = Map(plugInModeRGBColor, 2, 2, 3, &bytes);
  ShownPicture shown;
  struct Case {
    const char* why;
    PSPixelMap map;
    VRect area;
  };
  std::vector<Case> cases;
  // Each bad map starts from the good one again, so a refusal can be traced to the one member
  // changed.
  PSPixelMap m = good;
  m.version = 2;
  cases.push_back({"version 2", m, good.bounds});
  m = good;
  m.baseAddr = nullptr;
  cases.push_back({"no pixels", m, good.bounds});
  m = good;
  m.colBytes = 1;
  cases.push_back({"too few planes for RGB", m, good.bounds});
  m = good;
  m.planeBytes = 2;
  cases.push_back({"16-bit planes", m, good.bounds});
  // The good map holds rows 10 and 11; a bottom of 13 asks for row 12 as well.
  cases.push_back({"an area beyond the bounds", good, VRect{10, 20, 13, 22}});
  cases.push_back({"an empty area", good, VRect{10, 20, 10, 22}});
  for (const Case& c : cases) {
    EXPECT_EQ(RenderPixelMap(c.map, c.area, &shown), paramErr) << c.why;
  }
  // Map and area are the good ones, so the refusal has to come from the remaining arguments, here
  // the null pointer.
  EXPECT_EQ(DrawPixelMap(&good, &good.bounds, 0, 0, nullptr, &shown), paramErr);
}

}  // namespace
