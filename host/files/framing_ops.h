// The pixel work of framing, done by OpenImageIO's own algorithms in the
// picture library (host/pictures/framing_library.cpp): reorient, cut,
// a rectangular selection, resize, finding an object's box, and the
// whole-world canvas. The command calls them through the library's table
// (framing_ops_dispatch.cpp), so they open the library on first use.
#pragma once

#include <cstdint>
#include <string>

#include "host/run/document.h"

// A box of the picture, in pixels.
struct PixelBox {
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Turns the pixels upright as EXIF orientation 2 to 8 says (1: as stored).
bool ReorientPixels(int orientation, Document* document, std::string* error);
// Keeps only `box` (inside the picture) of the pixels and the selection.
bool CutPixels(const PixelBox& box, Document* document, std::string* error);
// Makes the selection `box`: with a selection mask, its part inside `box`.
bool SelectPixelBox(const PixelBox& box, Document* document, std::string* error);
// Resizes pixels (the library's default filter: Blackman-Harris when
// enlarging, Lanczos when reducing) and the selection (nearest).
bool ResizePixels(int32_t width, int32_t height, Document* document, std::string* error);
// The object's box: from the transparency plane when it holds transparent
// pixels, else from the colour of a uniform background (the picture's
// corners) with `fuzzPercent` tolerance. Without such a backdrop (the
// corners differ) the box is the whole picture. `how` says what was used.
bool FindObjectPixelBox(const Document& document, double fuzzPercent, PixelBox* box, std::string* how,
                        std::string* error);
// How `how` ends when no backdrop surrounds the object (the corners differ).
inline constexpr const char kNoBackdrop[] = "so no backdrop surrounds the object";
// Puts the pixels in the middle of a canvas twice as wide, filled with the
// background colour and opaque in the transparency plane.
bool WidenToWorldMap(Document* document, std::string* error);
