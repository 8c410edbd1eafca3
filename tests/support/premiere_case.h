// The Premiere host case shared by the whole-run suite (a host that
// presents itself as Premiere through the stand-in) and the Windows host
// identification suite (test hosts with a real version resource): its
// source pictures, its parameters, and the digests of its results, the
// same bytes on every platform.
#pragma once

#include "support/run_fixture.h"

namespace e2e {

inline Params PremiereCaseParams() {
  Params params;
  params.prim = kSphere;
  params.subdivide = 2;
  params.interpolation = kBicubic;
  return params;
}

// A selection touching every border: its bounds are the picture, and the
// unselected pixels inside are restored by copies.
inline Document PremiereCaseSource(bool transparency) {
  Document source = Picture(83, 57, 3, transparency);
  source.selection.resize(size_t(source.width) * size_t(source.height));
  for (size_t i = 0; i < source.selection.size(); ++i) source.selection[i] = i % 3 ? 255 : 0;
  return source;
}

// FNV-1a over the picture's planes.
inline unsigned long long PixelsDigest(const Document& document) {
  unsigned long long hash = 0xcbf29ce484222325ull;
  for (uint8_t byte : document.pixels) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// [transparency][0: any other host, 1: a Premiere host], the same bytes:
// printed by the whole-run suite with ORBISFOLD_PRINT_DIGESTS=1.
constexpr unsigned long long kPremiereCaseDigests[2][2] = {
    {0x36da8a8094507cc3ull, 0x36da8a8094507cc3ull},
    {0x254e00c872364831ull, 0x254e00c872364831ull},
};

}  // namespace e2e
