// The picture a host filters: 8-bit interleaved planes, an image mode, an
// optional transparency plane, an optional selection mask.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/host_api.h"

struct Document {
  int32_t width = 0;
  int32_t height = 0;
  int16_t imageMode = plugInModeRGBColor;
  int16_t colorPlanes = 3;         // planes of the mode; any count for multichannel
  bool hasTransparency = false;    // one more plane after the colour planes (a layer)
  std::vector<uint8_t> pixels;     // row-major, planes() bytes per pixel
  std::vector<uint8_t> selection;  // width * height bytes, 0 unselected; empty: none
  bool floatingSelection = false;
  uint8_t backColor[4] = {255, 255, 255, 255};  // in the image's own planes

  int16_t planes() const { return int16_t(colorPlanes + (hasTransparency ? 1 : 0)); }
  size_t rowBytes() const { return size_t(width) * size_t(planes()); }
  uint8_t* pixel(int32_t row, int32_t column) {
    return pixels.data() + size_t(row) * rowBytes() + size_t(column) * size_t(planes());
  }
};
