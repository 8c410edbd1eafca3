// The picture a host filters: 8-bit interleaved planes, an image mode, an
// optional transparency plane, an optional selection mask.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "plugin/host_api.h"

// Pixel buffers are filled by a decoder or a copy right after they are
// sized, so growing one leaves its new bytes as they are instead of
// zeroing them first (for a 32767 x 32767 RGBA picture, 4 GB written for
// nothing). Otherwise it is a vector of bytes like any other.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  // Value-initialisation (what resize asks for) becomes default
  // initialisation, which for bytes is none.
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using PixelBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

struct Document {
  int32_t width = 0;
  int32_t height = 0;
  int16_t imageMode = plugInModeRGBColor;
  int16_t colorPlanes = 3;         // planes of the mode; any count for multichannel
  bool hasTransparency = false;    // one more plane after the colour planes (a layer)
  PixelBytes pixels;               // row-major, planes() bytes per pixel
  std::vector<uint8_t> selection;  // width * height bytes, 0 unselected; empty: none
  bool floatingSelection = false;
  uint8_t backColor[4] = {255, 255, 255, 255};  // in the image's own planes

  int16_t planes() const { return int16_t(colorPlanes + (hasTransparency ? 1 : 0)); }
  size_t rowBytes() const { return size_t(width) * size_t(planes()); }
  uint8_t* pixel(int32_t row, int32_t column) {
    return pixels.data() + size_t(row) * rowBytes() + size_t(column) * size_t(planes());
  }
};
