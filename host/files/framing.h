// Framing the picture before the bake and the canvas after it: EXIF
// orientation, a crop box given or found, a rectangular selection, a resize
// so the texture keeps the detail of the picture's centre, and the
// whole-world canvas for a sphere's texture: the options, their checks and
// their order. The pixel work is the picture library's (framing_ops.h);
// the command's options for them are in host/app/framing_options.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/files/framing_ops.h"
#include "host/run/document.h"

// The tolerance of --auto-crop when none is given, in per cent of the full
// sample range: wide enough for JPEG noise on a plain backdrop, narrow
// enough that the faint edge of an anti-aliased object still counts.
constexpr double kDefaultFuzzPercent = 20.0;

// Parses a box in the geometry syntax of image tools, WxH+X+Y "WxH+X+Y" (the offsets may be left out: "WxH" is "WxH+0+0").
bool ParsePixelBox(const std::string& text, PixelBox* box, std::string* error);
std::string PixelBoxText(const PixelBox& box);

struct FramingOptions {
  std::string crop;            // --crop WxH+X+Y
  bool autoCrop = false;       // --auto-crop
  std::optional<double> fuzz;  // --fuzz N%, per cent
  std::string select;          // --select WxH+X+Y
  bool ignoreOrientation = false;
  std::optional<double> scale;  // --scale F
  std::string size;             // --size WxH
  bool worldMap = false;
};

// Combinations that cannot work together; false and a message (bad usage).
bool CheckFramingOptions(const FramingOptions& options, std::string* error);

// Turns the pixels upright as the file's EXIF orientation (1 to 8) says.
// Values outside 2..8 leave the picture as it is.
bool ApplyOrientation(int orientation, Document* document, std::string* error);

// Crops (given box or found box), marks the --select box as the selection
// and resizes, in that order. `name` names the picture in messages; found
// boxes are reported through `notes`. On failure `usage` tells whether the
// command line was at fault (a box outside the picture) rather than the
// picture (nothing found to crop to).
bool FramePicture(const FramingOptions& options, const std::string& name, Document* document,
                  std::vector<std::string>* notes, bool* usage, std::string* error);

// Places a sphere's texture (180 x 180 degrees) in the middle of a canvas
// twice as wide (360 x 180 degrees), filled with the background colour and
// opaque in the transparency plane.
bool PlaceOnWorldMap(Document* document, std::string* error);
