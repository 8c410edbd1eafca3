/*
 * Converts a rectangle of a module's pixel map to RGB and draws it on a Windows device context.
 * DrawPixelMap has RenderPixelMap check the map and build the picture, then reorders the bytes for
 * GDI and passes the picture on if the caller wants it. RenderPixelMap converts pixel by pixel
 * according to the image mode and blends over a checkerboard where there is a mask.
 */
#include "host/run/display_pixels.h"

#include <algorithm>
#include <cmath>

#include "platform/win32.h"
#include "plugin/interface_tables.h"

namespace {

constexpr int kCheckerSize = 8;
constexpr uint8_t kCheckerLight = 255;
constexpr uint8_t kCheckerDark = 204;

// Rounds before clamping, so small overshoots from the colour arithmetic end at 0 or 255 instead
// of wrapping around.
uint8_t ToByte(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// HSB (hue, saturation, brightness as bytes) to RGB.
void HsbToRgb(uint8_t h, uint8_t s, uint8_t v, uint8_t* rgb) {
  const double hue = h / 255.0 * 6.0, sat = s / 255.0, val = v / 255.0;
  // The remainder closes the colour circle: hue byte 255 gives exactly 6.0, which becomes sector 0
  // with f at 0, the same red as hue 0.
  const int sector = static_cast<int>(hue) % 6;
  const double f = hue - std::floor(hue);
  const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
  double r = val, g = t, b = p;
  switch (sector) {
    case 1: r = q; g = val; b = p; break;
    case 2: r = p; g = val; b = t; break;
    case 3: r = p; g = q; b = val; break;
    case 4: r = t; g = p; b = val; break;
    case 5: r = val; g = p; b = q; break;
    default: break;
  }
  rgb[0] = ToByte(r * 255);
  rgb[1] = ToByte(g * 255);
  rgb[2] = ToByte(b * 255);
}

// Goes through HSB, with hue unchanged. Black has a value of 0, so its saturation is set to 0 to
// avoid dividing by zero.
void HslToRgb(uint8_t h, uint8_t s, uint8_t l, uint8_t* rgb) {
  const double light = l / 255.0, sat = s / 255.0;
  const double chroma = (1 - std::fabs(2 * light - 1)) * sat;
  const double value = light + chroma / 2;
  const double hsbSat = value > 0 ? chroma / value : 0;
  HsbToRgb(h, ToByte(hsbSat * 255), ToByte(value * 255), rgb);
}

// CIE Lab (L 0..255 for 0..100, a and b offset by 128) to sRGB, D50 white.
void LabToRgb(uint8_t lByte, uint8_t aByte, uint8_t bByte, uint8_t* rgb) {
  const double l = lByte * 100.0 / 255.0, a = aByte - 128.0, b = bByte - 128.0;
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  // Undoes the Lab curve: a cube above 6/29 and a straight line below it, which meet at that
  // point.
  auto inverse = [](double f) { return f > 6.0 / 29 ? f * f * f : 3 * (6.0 / 29) * (6.0 / 29) * (f - 4.0 / 29); };
  const double x = 0.9642 * inverse(fx), y = inverse(fy), z = 0.8249 * inverse(fz);
  // D50 XYZ to linear sRGB (Bradford-adapted).
  const double linear[3] = {3.1339 * x - 1.6169 * y - 0.4906 * z,
                            -0.9788 * x + 1.9161 * y + 0.0335 * z,
                            0.0719 * x - 0.2290 * y + 1.4052 * z};
  for (int i = 0; i < 3; ++i) {
    // Lab reaches colours sRGB cannot show; clamping first also keeps negative values out of pow.
    // Bytes 255, 128, 128 give about 1.0 in all three channels and so white.
    const double c = std::clamp(linear[i], 0.0, 1.0);
    rgb[i] = ToByte(255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055));
  }
}

void PixelToRgb(int32_t imageMode, const uint8_t* p, uint8_t* rgb) {
  switch (imageMode) {
    case plugInModeRGBColor:
    case plugInModeIndexedColor:
    case plugInModeRGB48:
      rgb[0] = p[0];
      rgb[1] = p[1];
      rgb[2] = p[2];
      return;
    case plugInModeCMYKColor: {
      // Ink amounts: 255 is full ink.
      const int k = 255 - p[3];
      // The light left by one ink is scaled by the light left by black: ink 100 with black 55
      // gives 155 * 200 / 255, cut down to 121.
      for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>((255 - p[i]) * k / 255);
      return;
    }
    case plugInModeHSBColor:
      HsbToRgb(p[0], p[1], p[2], rgb);
      return;
    case plugInModeHSLColor:
      HslToRgb(p[0], p[1], p[2], rgb);
      return;
    case plugInModeLabColor:
      LabToRgb(p[0], p[1], p[2], rgb);
      return;
    default:
      rgb[0] = rgb[1] = rgb[2] = p[0];
      return;
  }
}

}  // namespace

// Accepts maps of one byte per plane whose pixels lie interleaved, and an area that is not empty
// and lies within the bounds. A refused map leaves the output untouched.
OSErr RenderPixelMap(const PSPixelMap& map, const VRect& area, ShownPicture* shown) {
  if (map.version != 1 || map.baseAddr == nullptr || map.planeBytes != 1 ||
      map.colBytes < PlanesForImageMode(map.imageMode, 1) || area.top < map.bounds.top ||
      area.left < map.bounds.left || area.bottom > map.bounds.bottom ||
      area.right > map.bounds.right || area.bottom <= area.top || area.right <= area.left) {
    return paramErr;
  }
  const PSPixelMask* mask = map.masks;
  // A mask without data counts as no mask, and the pixels are shown opaque.
  if (mask != nullptr && mask->maskData == nullptr) mask = nullptr;
  shown->width = area.right - area.left;
  shown->height = area.bottom - area.top;
  shown->rgb.assign(size_t(shown->width) * size_t(shown->height) * 3, 0);
  const auto* base = static_cast<const uint8_t*>(map.baseAddr);
  for (int32_t y = 0; y < shown->height; ++y) {
    // The map's memory starts at its bounds, not at coordinate zero: with bounds.top at 100 and
    // area.top at 120, the first row read is 20.
    const int32_t row = area.top - map.bounds.top + y;
    for (int32_t x = 0; x < shown->width; ++x) {
      const int32_t column = area.left - map.bounds.left + x;
      const uint8_t* pixel = base + ptrdiff_t(row) * map.rowBytes + ptrdiff_t(column) * map.colBytes;
      uint8_t rgb[3];
      PixelToRgb(map.imageMode, pixel, rgb);
      uint8_t* out = shown->rgb.data() + (size_t(y) * size_t(shown->width) + size_t(x)) * 3;
      if (mask == nullptr) {
        std::copy(rgb, rgb + 3, out);
        continue;
      }
      const auto* maskBase = static_cast<const uint8_t*>(mask->maskData);
      const int alpha = maskBase[ptrdiff_t(row) * mask->rowBytes + ptrdiff_t(column) * mask->colBytes];
      // Counted from the corner of the shown area, so the pattern starts with a light square
      // there: x 8, y 0 is dark and x 8, y 8 is light again.
      const bool light = ((x / kCheckerSize) + (y / kCheckerSize)) % 2 == 0;
      const int checker = light ? kCheckerLight : kCheckerDark;
      for (int i = 0; i < 3; ++i) {
        // Adding 127 rounds to nearest: colour 100 at alpha 128 over dark 204 sums to 38708, which
        // gives 152 instead of 151.
        out[i] = static_cast<uint8_t>((rgb[i] * alpha + checker * (255 - alpha) + 127) / 255);
      }
    }
  }
  return noErr;
}

// Renders into a local picture, so the caller's one is unchanged on failure. It may be null when
// drawing is all that is wanted.
OSErr DrawPixelMap(const PSPixelMap* map, const VRect* area, int32_t dstRow, int32_t dstCol,
                   void* deviceContext, ShownPicture* shown) {
  if (map == nullptr || area == nullptr || deviceContext == nullptr) return paramErr;
  ShownPicture picture;
  const OSErr error = RenderPixelMap(*map, *area, &picture);
  if (error != noErr) return error;
  // A top-down 32-bit bitmap: blue, green, red and an unused byte.
  std::vector<uint8_t> bits(size_t(picture.width) * size_t(picture.height) * 4, 0);
  for (size_t i = 0, n = size_t(picture.width) * size_t(picture.height); i < n; ++i) {
    bits[i * 4 + 0] = picture.rgb[i * 3 + 2];
    bits[i * 4 + 1] = picture.rgb[i * 3 + 1];
    bits[i * 4 + 2] = picture.rgb[i * 3 + 0];
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  // A negative height tells GDI that the first row is the top one; a positive one would show the
  // picture upside down.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // GDI takes x before y, hence the column before the row.
  SetDIBitsToDevice(static_cast<HDC>(deviceContext), dstCol, dstRow, DWORD(picture.width),
                    DWORD(picture.height), 0, 0, 0, UINT(picture.height), bits.data(), &info,
                    DIB_RGB_COLORS);
  if (shown != nullptr) *shown = std::move(picture);
  return noErr;
}
