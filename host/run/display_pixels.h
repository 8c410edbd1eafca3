// The host's displayPixels: draws a module's pixel map into a window's
// device context, its transparency composited over a checkerboard.
#pragma once

#include <cstdint>
#include <vector>

#include "host/scripting/descriptor_service.h"
#include "plugin/host_api.h"

// A picture as shown on the screen: 8-bit RGB, row after row.
struct ShownPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

// Converts `area` of the pixel map (in the map's own coordinates, inside
// its bounds) to RGB as it is shown: grayscale-like modes from their first
// plane, RGB as it is, CMYK and Lab converted, HSB and HSL converted; a
// mask (the first of the list) is the opacity over a checkerboard of light
// and lighter gray squares of 8 pixels. paramErr for a map this host
// cannot read (version other than 1, a bad area, no pixels, planeBytes not
// 1, too few planes for its mode).
OSErr RenderPixelMap(const PSPixelMap& map, const VRect& area, ShownPicture* shown);

// Draws `area` of the map with its top-left pixel at (dstRow, dstCol) of
// the device context; `shown` (may be null) receives what was drawn.
OSErr DrawPixelMap(const PSPixelMap* map, const VRect* area, int32_t dstRow, int32_t dstCol,
                   void* deviceContext, ShownPicture* shown);
