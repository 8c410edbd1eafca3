// Every angle whose sine or cosine the engine's tables take, for a picture
// of `columns` x `rows` and S segments, computed with the engine's own
// expressions: the edge sine, the horizontal steps of every segment
// (sines), and the latitudes (sines and cosines). Shared by the maths tests.
#pragma once

#include <cstdint>
#include <vector>

#include "bake/chunk_frame.h"

namespace engine_angles {

inline void Collect(int32_t columns, int32_t rows, int32_t S, std::vector<double>* sines,
                    std::vector<double>* latitudes) {
  sines->push_back(kHalfPi / S);
  const double hsegment_size = (columns * kHalfPi) / S;
  const double hsegment_half = hsegment_size / 2.0;
  const double angle_step = (kHalfPi / hsegment_half) / S;
  for (int32_t k = 0; k < hsegment_size; ++k) sines->push_back((k - hsegment_half) * angle_step);
  const double vsegment_size = rows * kHalfPi;
  const double vsegment_half = vsegment_size / 2.0;
  const double latitude_step = kHalfPi / vsegment_half;
  for (int32_t i = 0; i < vsegment_size; ++i) latitudes->push_back((i - vsegment_half) * latitude_step);
}

// The table of sizes the maths tests walk: picture sizes up to 32767 with
// several segment counts (latitudes once per size).
inline void CollectTable(std::vector<double>* sines, std::vector<double>* latitudes) {
  const int32_t sizes[] = {1, 2, 3, 5, 17, 512, 1000, 4097, 8000, 32767};
  const int32_t subdivisions[] = {1, 2, 3, 7, 24};
  for (int32_t size : sizes) {
    for (int32_t S : subdivisions) Collect(size, S == 1 ? size : 0, S, sines, latitudes);
  }
}

}  // namespace engine_angles
