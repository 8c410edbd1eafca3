// The bake command's photo mode: --photo turns a phone's photo of a can, a
// cup or a ball into the front view the module expects (through the photo
// library, host/photo/photo_library.h), and --around makes one texture all
// the way round from several photos of one object turned between shots.
// Also a cup wider at the top (--top-ratio above 1), which is baked upside
// down and turned back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/files/image_io.h"
#include "host/photo/photo_library.h"
#include "host/run/document.h"

// The lens assumed when the photo says nothing of it: the most common
// phone lens, as a 35 mm equivalent.
constexpr double kDefaultLens35mm = 26.0;

struct PhotoOptions {
  bool photo = false;                 // --photo
  bool around = false;                // --around
  std::string object;                 // --object WxH+X+Y
  std::optional<double> focalLength;  // --focal-length MM, a 35 mm equivalent
  std::optional<double> distance;     // --distance R
  std::optional<double> elevation;    // --elevation DEG
  bool evenLight = false;             // --even-light
};

// Registers the photo options on `bake`.
void AddPhotoOptions(CLI::App* bake, PhotoOptions* options);
// The same options as arguments, for a child process that bakes one input.
void AppendPhotoArguments(const PhotoOptions& options, std::vector<std::string>* arguments);

// The lens in pixels of the upright photo, and a text saying where it came
// from ("25 mm lens from EXIF").
double FocalPixels(const PhotoOptions& options, const PictureMetadata& metadata, int width, int height,
                   std::string* said);

// The estimate on one line, as the command prints it.
std::string DescribeEstimate(const PhotoEstimate& estimate, PhotoShape shape, const std::string& lens,
                             int taperPercent);

