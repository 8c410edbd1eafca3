// Padding of what the photos do not show: in the front view made from a
// photo (by the photo library, before the module bakes it) and in the
// texture baked (by the command and the C++ API alike, which use it
// without the photo library); plain C++.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/run/document.h"

// Gives every pixel of a picture made from photos (a front view, or the
// texture baked from it) that is less than half opaque the colour of the
// nearest pixel the photos show (nearest as two passes over the picture
// find it, within a pixel or so; its alpha stays as it is), as textures
// are padded so that a renderer's filtering, or the module's resampling,
// does not pull black into the edge of what is seen. A picture without a
// transparency plane is left as it is.
inline void PadUnseen(Document* texture) {
  // The edge of what is seen fades out over a pixel or two, darkened
  // there by the resampling: the colours padded come from pixels at
  // least half opaque, and go to all the others.
  constexpr uint8_t kSeenAlpha = 128;
  if (!texture->hasTransparency || texture->colorPlanes < 1) return;
  const int32_t width = texture->width, height = texture->height;
  const size_t planes = size_t(texture->planes()), alpha = size_t(texture->colorPlanes);
  const size_t count = size_t(width) * size_t(height);
  // For each pixel the nearest seen one found so far (its column and row;
  // a column of -1: none), carried from the neighbours in a pass down and
  // a pass back up: each pixel takes whichever of its neighbours' nearest
  // is nearer to it.
  struct Place {
    int32_t x, y;
  };
  std::vector<Place> nearest(count, Place{-1, 0});
  bool any = false, all = true;
  for (size_t i = 0; i < count; ++i) {
    const bool seen = texture->pixels[i * planes + alpha] >= kSeenAlpha;
    if (seen) nearest[i] = Place{int32_t(i % size_t(width)), int32_t(i / size_t(width))};
    any |= seen;
    all &= seen;
  }
  if (!any || all) return;
  auto take = [&](int32_t x, int32_t y, int32_t nx, int32_t ny) {
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
    const Place candidate = nearest[size_t(ny) * size_t(width) + size_t(nx)];
    if (candidate.x < 0) return;
    Place& mine = nearest[size_t(y) * size_t(width) + size_t(x)];
    auto distance = [&](const Place& p) {
      const int64_t dx = p.x - x, dy = p.y - y;
      return dx * dx + dy * dy;
    };
    if (mine.x < 0 || distance(candidate) < distance(mine)) mine = candidate;
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      take(x, y, x - 1, y);
      take(x, y, x - 1, y - 1);
      take(x, y, x, y - 1);
      take(x, y, x + 1, y - 1);
    }
    for (int32_t x = width - 1; x >= 0; --x) take(x, y, x + 1, y);
  }
  for (int32_t y = height - 1; y >= 0; --y) {
    for (int32_t x = width - 1; x >= 0; --x) {
      take(x, y, x + 1, y);
      take(x, y, x + 1, y + 1);
      take(x, y, x, y + 1);
      take(x, y, x - 1, y + 1);
    }
    for (int32_t x = 0; x < width; ++x) take(x, y, x - 1, y);
  }
  for (size_t i = 0; i < count; ++i) {
    uint8_t* pixel = texture->pixels.data() + i * planes;
    if (pixel[alpha] >= kSeenAlpha) continue;
    const Place& p = nearest[i];
    const uint8_t* from = texture->pixels.data() + (size_t(p.y) * size_t(width) + size_t(p.x)) * planes;
    std::copy(from, from + alpha, pixel);
  }
}
