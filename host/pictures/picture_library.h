// The picture library: the formats served by OpenImageIO, behind a small
// shared object of ours (orbisfold_pictures.so). The command opens it the
// first time a file needs it, so that a run that only touches PNG files
// (and `--version`, `info`) never maps the library's dependency tree.
//
// The object exports one function, which hands out a table of the
// image_io.h operations as the library implements them. Both sides are
// built from this header in one build, so the table's layout is checked
// by the compiler; kPictureLibraryVersion guards against a stale object
// from another build. To serve a new operation through the library, add a
// member at the end, fill it in image_io_library.cpp, and call it through
// LoadPictureLibrary (host/files/picture_library_loader.h).
#pragma once

#include <cstdint>

#include "host/files/framing_ops.h"
#include "host/files/image_io.h"

// Raised whenever the table changes.
constexpr uint32_t kPictureLibraryVersion = 5;

struct PictureLibrary {
  uint32_t version;
  decltype(&ReadPicture) readPicture;
  decltype(&ReadSelectionMask) readSelectionMask;
  decltype(&OutputFormatKnown) outputFormatKnown;
  decltype(&CheckOutputFormat) checkOutputFormat;
  decltype(&WritePicture) writePicture;
  decltype(&ReorientPixels) reorientPixels;
  decltype(&CutPixels) cutPixels;
  decltype(&SelectPixelBox) selectPixelBox;
  decltype(&ResizePixels) resizePixels;
  decltype(&FindObjectPixelBox) findObjectPixelBox;
  decltype(&WidenToWorldMap) widenToWorldMap;
  // The --max-pixels limit, for the library's own copy of the input checks.
  void (*setMaxPixels)(int64_t pixels);
  // The share of the memory each of several bakes at once may count on.
  void (*setMemoryShare)(int jobs);
  // The attributes ReadPicture would carry, without reading the pixels:
  // for a PNG file whose pixels the command reads itself.
  bool (*readPictureMetadata)(const std::string& path, PictureMetadata* metadata, std::string* error);
};

// The name of the shared object and of the function it exports.
constexpr const char* kPictureLibraryFile = "orbisfold_pictures.so";
constexpr const char* kPictureLibrarySymbol = "OrbisfoldPictureLibrary";
using PictureLibraryEntry = const PictureLibrary* (*)();
