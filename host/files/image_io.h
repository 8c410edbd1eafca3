// Picture files in and out, as the filter sees them: 8-bit interleaved
// planes in a Document, with the metadata a texture artist cares about
// (colour space, resolution, ICC profile) carried from the input to the
// output. Plain PNG files are read and written by the command itself;
// every other file goes through OpenImageIO in the picture library
// (orbisfold_pictures.so), which is opened only when a file needs it, so
// that runs on PNG files never load the library's large dependency tree.
// Both sides implement these declarations: the command in
// image_io_dispatch.cpp, the library in host/pictures/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/run/document.h"

// Attributes worth keeping from input to output, by the library's names.
inline constexpr const char* kCarriedAttributes[] = {
    "oiio:ColorSpace", "oiio:Gamma",       "ICCProfile",      "XResolution",
    "YResolution",     "ResolutionUnit",   "PixelAspectRatio", "Exif:ColorSpace",
};

// Whether an attribute the reader reports is about the picture (the
// camera's EXIF data, XMP and IPTC fields, the ICC profile, resolution,
// colour space, copyright, ...), which the texture keeps, rather than about
// how the file read was stored (its compression, strips, subsampling, bit
// depth, orientation, size), which the written file sets for itself.
inline bool DescribesThePicture(const std::string& name) {
  auto startsWith = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (name == "oiio:ColorSpace" || name == "oiio:Gamma") return true;
  for (const char* prefix : {"oiio:", "jpeg:", "png:", "tiff:", "bmp:", "targa:", "psd:", "openexr:", "exr:",
                             "webp:", "gif:", "pnm:", "heif:", "raw:", "ICCProfile:", "thumbnail_"})
    if (startsWith(prefix)) return false;
  for (const char* encoding : {"compression", "Compression", "CompressionQuality", "Orientation", "planarconfig",
                               "Exif:PixelXDimension", "Exif:PixelYDimension", "ImageWidth", "ImageLength",
                               "BitsPerSample", "SamplesPerPixel"})
    if (name == encoding) return false;
  return true;
}

// One carried attribute, in a form of our own so that the command needs
// none of the library's headers: the library's type name ("float",
// "string", "uint8[3144]", ...) with the text of a string or the bytes of
// any other value.
struct CarriedAttribute {
  std::string name;
  std::string type;
  std::string text;
  std::vector<uint8_t> data;
};

struct PictureMetadata {
  std::vector<CarriedAttribute> attributes;  // carried over to the output unchanged
  std::string formatName;                    // of the file read, e.g. "png"
  int orientation = 1;                       // EXIF orientation 1..8 of the file; never written back
};

// Reads a picture into `document` (mode, planes, transparency, pixels).
// 16-bit and float samples are converted to 8 bits, with a warning.
// False and a message for anything that cannot be filtered: missing file,
// folder, unreadable or truncated data, no pixels, sides beyond 32767.
bool ReadPicture(const std::string& path, Document* document, PictureMetadata* metadata,
                 std::vector<std::string>* warnings, std::string* error);

// Reads a selection mask: first channel, 8 bits, nonzero selected. It must
// have the picture's size.
bool ReadSelectionMask(const std::string& path, int32_t width, int32_t height,
                       std::vector<uint8_t>* mask, std::string* error);

// Whether `path`'s extension names a format we can write. Cheap; used to
// refuse a run before any work is done. True when the picture library
// cannot be loaded: CheckOutputFormat then says why nothing can be written.
bool OutputFormatKnown(const std::string& path, std::string* error);

// Whether a picture like `document` can be stored in the format of `path`
// (CMYK needs TIFF, a transparency plane is dropped by formats without
// alpha, with a warning).
bool CheckOutputFormat(const std::string& path, const Document& document,
                       std::vector<std::string>* warnings, std::string* error);

struct WriteSettings {
  int compression = -1;  // PNG/TIFF zip level 0..9; -1: fast
  int quality = -1;      // JPEG/WebP quality 1..100; -1: the library's
};

// Writes `document` to `filePath` in the format that `formatPath`'s
// extension names (they differ when writing to a temporary file).
bool WritePicture(const std::string& filePath, const std::string& formatPath,
                  const Document& document, const PictureMetadata& metadata,
                  const WriteSettings& settings, std::string* error);
