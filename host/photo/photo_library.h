// The photo library: from a phone's photo of a can, a cup or a ball to the
// orthographic front view the module bakes, behind a small shared object
// of ours (orbisfold_photo.so) that uses OpenCV. The command opens it only
// for --photo, so a bake without it starts as fast as before and runs on a
// machine without OpenCV.
//
// The steps, each in a file of its own: find the object's outline
// (object_finder.cpp), fit a pinhole camera and the primitive to it
// (view_fit.cpp), and resample the photo into the front view
// (front_view.cpp); turns of one object are registered and blended into one
// texture all the way round (around.cpp).
//
// Both sides are built from this header in one build; kPhotoLibraryVersion
// guards against a stale object from another build. Add members at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/files/framing_ops.h"
#include "host/run/document.h"

// Raised whenever a record or the table changes.
constexpr uint32_t kPhotoLibraryVersion = 2;

enum class PhotoShape : int32_t { Cylinder, Cone, Sphere };

// The module's taper, in whole per cent, for a cone of this top ratio
// (top radius over bottom radius); a cup wider at the top is baked upside
// down, narrow end first, with the ratio's inverse.
inline int TaperOfTopRatio(double topRatio) {
  const double narrow = topRatio <= 1 ? topRatio : 1.0 / topRatio;
  const double percent = 100.0 * (1.0 - narrow) + 0.5;
  return int(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

// What the command knows before the fit. NaN: not given, found by the fit.
struct PhotoRequest {
  PhotoShape shape = PhotoShape::Cylinder;
  double focalPixels = 0;    // the lens's focal length in pixels of the upright photo
  PixelBox object;           // a box around the object; width 0: seeded by the middle
  double distance = 0.0 / 0.0;   // from the axis (the centre of a ball), in radii
  double elevation = 0.0 / 0.0;  // degrees above the middle (negative: below)
  double topRatio = 0.0 / 0.0;   // a cone's top radius over its bottom radius
  bool evenLight = false;    // divide out a smooth shading across the object
  int threads = 0;           // for the resampling; 0: all
};

// What the fit found, in the object's terms.
struct PhotoEstimate {
  double distance = 0;   // radii from the axis (from the centre for a ball)
  double elevation = 0;  // degrees above the middle
  double roll = 0;       // degrees the object leans in the picture (clockwise)
  double height = 0;     // of a can or a cup, in radii of its wider end
  double topRatio = 1;   // top radius over bottom radius (1: a cylinder)
  double fitError = 0;   // root mean square distance of the outline from the fit, pixels
  PixelBox outline;      // the object's box in the photo
};

// One photo of a turn: its front view and what the fit found.
struct PhotoView {
  Document front;  // RGBA; transparent where the photo does not show the object
  PhotoEstimate estimate;
};

// The outline found, as a mask of the photo's size (255 the object), for
// pictures of the guide and for tests.
struct PhotoOutline {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> mask;
};

// How the object finder ended.
enum class ObjectVerdict : int32_t {
  Found,       // one whole object
  CutByFrame,  // an object the frame (or the box) cuts: it may fill the picture
  NotOne,      // no object, or several
  TooSmall,    // a picture too small to look in
};

struct PhotoLibrary {
  uint32_t version;
  // Finds the object, fits the view and resamples the photo into the front
  // view. False and a message that says what to try when the photo shows
  // no single whole object.
  bool (*correctPhoto)(const Document& photo, const PhotoRequest& request, PhotoView* view,
                       PhotoOutline* outline, std::string* error);
  // Several front views of one object turned between shots into one
  // texture 360 degrees wide; `turns` gets each view's turn in degrees, and
  // `notes` the gaps the views leave.
  bool (*bakeAround)(const std::vector<const Document*>& textures, Document* whole, std::vector<double>* turns,
                     std::vector<std::string>* notes, std::string* error);
  // The box of the one object in a picture, as --photo finds it (for
  // --auto-crop on a picture without a uniform backdrop); `error` says why
  // when the verdict is not Found.
  ObjectVerdict (*findObjectBox)(const Document& picture, PixelBox* box, std::string* error);
};

// The name of the shared object and of the function it exports.
constexpr const char* kPhotoLibraryFile = "orbisfold_photo.so";
constexpr const char* kPhotoLibrarySymbol = "OrbisfoldPhotoLibrary";
using PhotoLibraryEntry = const PhotoLibrary* (*)();
