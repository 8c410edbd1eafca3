// The command's side of image_io.h: plain PNG files are read and written
// here, and everything else is handed to the picture library, which is
// opened on first use (picture_library_loader.h).
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/files/file_facts.h"
#include "host/files/image_io.h"
#include "host/files/input_checks.h"
#include "host/files/picture_library_loader.h"
#include "host/files/png_reader.h"
#include "host/files/png_writer.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The library's table, or null with "`action`: why it cannot be had".
const PictureLibrary* Library(const std::string& action, std::string* error) {
  std::string reason;
  const PictureLibrary* library = LoadPictureLibrary(&reason);
  if (!library) *error = action + ": " + reason;
  if (library) {
    library->setMaxPixels(MaxPixels());
    library->setMemoryShare(MemoryShare());
  }
  return library;
}

bool IsPngName(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of(kPathSeparators);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return strcasecmp(path.c_str() + dot + 1, "png") == 0;
}

CarriedAttribute TextAttribute(const std::string& name, const std::string& text) {
  CarriedAttribute attribute;
  attribute.name = name;
  attribute.type = "string";
  attribute.text = text;
  return attribute;
}

CarriedAttribute FloatAttribute(const char* name, float value) {
  CarriedAttribute attribute;
  attribute.name = name;
  attribute.type = "float";
  attribute.data.resize(sizeof value);
  std::memcpy(attribute.data.data(), &value, sizeof value);
  return attribute;
}

// Attributes in the order they are set, a name set again keeping its
// place, as the library keeps them.
void SetAttribute(std::vector<CarriedAttribute>* list, CarriedAttribute attribute) {
  for (CarriedAttribute& existing : *list)
    if (existing.name == attribute.name) {
      existing = std::move(attribute);
      return;
    }
  list->push_back(std::move(attribute));
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The name the library gives a text chunk's keyword.
std::string TextAttributeName(const std::string& keyword) {
  if (SameNameIgnoringCase(keyword, "Description")) return "ImageDescription";
  if (SameNameIgnoringCase(keyword, "Author")) return "Artist";
  if (SameNameIgnoringCase(keyword, "Title")) return "DocumentName";
  return keyword;
}

// The attributes the library reports for a plain PNG file, in the order of
// kCarriedAttributes and then in the order the library sets the others:
// the colour space (sRGB, or one named after the file's gamma), the colour
// profile, the time, the text chunks (three keywords under the names other
// formats use), the resolution of a pHYs chunk (per inch when it is given
// per metre). False when a text chunk's keyword could be taken for one of
// those names in another spelling.
bool PlainPngAttributes(const PlainPng& png, std::vector<CarriedAttribute>* attributes) {
  std::vector<CarriedAttribute> set;
  if (png.hasSrgb || png.gamma == 0) {
    SetAttribute(&set, TextAttribute("oiio:ColorSpace", "sRGB"));
  } else {
    // The gamma rounded to hundredths; 1 is linear.
    const float gamma = std::round(100.0f * float(100000.0 / double(png.gamma))) / 100.0f;
    char name[32];
    std::snprintf(name, sizeof name, "Gamma%.2g", double(gamma));
    SetAttribute(&set, FloatAttribute("oiio:Gamma", gamma));
    SetAttribute(&set, TextAttribute("oiio:ColorSpace", gamma == 1.0f ? "linear" : name));
  }
  if (!png.iccProfile.empty()) {
    CarriedAttribute profile;
    profile.name = "ICCProfile";
    profile.type = "uint8[" + std::to_string(png.iccProfile.size()) + "]";
    profile.data = png.iccProfile;
    SetAttribute(&set, std::move(profile));
  }
  if (png.hasTime) {
    char date[64];
    std::snprintf(date, sizeof date, "%4d:%02d:%02d %02d:%02d:%02d", png.year, png.month, png.day, png.hour,
                  png.minute, png.second);
    SetAttribute(&set, TextAttribute("DateTime", date));
  }
  for (const PngText& text : png.texts) {
    const std::string name = TextAttributeName(text.keyword);
    // A name the library sets itself in another spelling, or an
    // orientation: only the library says what it makes of them. Spelt
    // the same, the text takes the place of what was set before.
    for (const char* reserved : kCarriedAttributes)
      if (SameNameIgnoringCase(name, reserved) && name != reserved) return false;
    if (SameNameIgnoringCase(name, "Orientation")) return false;
    for (const CarriedAttribute& attribute : set)
      if (SameNameIgnoringCase(attribute.name, name) && attribute.name != name) return false;
    SetAttribute(&set, TextAttribute(name, text.text));
  }
  if (png.hasResolution) {
    const bool perMetre = png.resolutionUnit == 1;
    const float scale = perMetre ? float(2.54 / 100.0) : 1.0f;
    SetAttribute(&set, TextAttribute("ResolutionUnit", perMetre ? "inch" : "none"));
    SetAttribute(&set, FloatAttribute("XResolution", float(png.xPixelsPerUnit) * scale));
    SetAttribute(&set, FloatAttribute("YResolution", float(png.yPixelsPerUnit) * scale));
    if (png.xPixelsPerUnit != 0) {
      const float aspect = float(png.yPixelsPerUnit) / float(png.xPixelsPerUnit);
      if (aspect != 0 && aspect != 1) SetAttribute(&set, FloatAttribute("PixelAspectRatio", aspect));
    }
  }
  attributes->clear();
  for (const char* name : kCarriedAttributes)
    for (const CarriedAttribute& attribute : set)
      if (attribute.name == name) attributes->push_back(attribute);
  for (const CarriedAttribute& attribute : set) {
    bool listed = false;
    for (const char* name : kCarriedAttributes) listed = listed || attribute.name == name;
    if (!listed && DescribesThePicture(attribute.name)) attributes->push_back(attribute);
  }
  return true;
}

// The document of a plain PNG file.
void DescribePlainPng(PlainPng* png, Document* document, PictureMetadata* metadata) {
  document->width = png->width;
  document->height = png->height;
  document->imageMode = png->channels <= 2 ? plugInModeGrayScale : plugInModeRGBColor;
  document->colorPlanes = png->channels <= 2 ? 1 : 3;
  document->hasTransparency = png->channels == 2 || png->channels == 4;
  document->selection.clear();
  document->floatingSelection = false;
  document->pixels.swap(png->pixels);
  metadata->formatName = "png";
}

float FloatOf(const CarriedAttribute& attribute) {
  float value = 0;
  if (attribute.type == "float" && attribute.data.size() == sizeof value)
    std::memcpy(&value, attribute.data.data(), sizeof value);
  return value;
}

// A keyword the format takes as it is: 1 to 79 printable Latin-1
// characters, no space at either end, no two spaces together.
bool PlainKeyword(const std::string& key) {
  if (key.empty() || key.size() > 79 || key.front() == ' ' || key.back() == ' ') return false;
  for (size_t i = 0; i < key.size(); ++i) {
    const uint8_t c = uint8_t(key[i]);
    if (!((c >= 32 && c <= 126) || c >= 161) || (c == ' ' && i + 1 < key.size() && key[i + 1] == ' ')) return false;
  }
  return true;
}

// The keyword a string attribute is written under, as the library's PNG
// writer names it; empty for the attributes it writes otherwise or not at
// all.
std::string TextKeyword(const std::string& name) {
  for (const char* skipped : {"planarconfig", "compression", "ResolutionUnit", "XResolution", "YResolution", "DateTime"})
    if (SameNameIgnoringCase(name, skipped)) return "";
  if (SameNameIgnoringCase(name, "Artist")) return "Author";
  if (SameNameIgnoringCase(name, "name") || SameNameIgnoringCase(name, "DocumentName")) return "Title";
  if (SameNameIgnoringCase(name, "description") || SameNameIgnoringCase(name, "ImageDescription")) return "Description";
  return name;
}

// A time as "YYYY:MM:DD HH:MM:SS" into a tIME chunk's fields, when it is
// one the format can hold.
bool ParseTime(const std::string& text, PngMetadata* png) {
  int year, month, day, hour, minute, second;
  if (std::sscanf(text.c_str(), "%4d:%02d:%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  if (year < 0 || year > 65535 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return false;
  png->hasTime = true;
  png->year = uint16_t(year);
  png->month = uint8_t(month);
  png->day = uint8_t(day);
  png->hour = uint8_t(hour);
  png->minute = uint8_t(minute);
  png->second = uint8_t(second);
  return true;
}

bool IsCarried(const std::string& name) {
  for (const char* carried : kCarriedAttributes)
    if (name == carried) return true;
  return false;
}

// The metadata our PNG writer writes for the attributes, as the library's
// PNG writer writes them: the colour space, gamma, resolution and colour
// profile, the time, and every other string attribute as a text chunk
// (the library's PNG writer leaves out attributes of other types, Exif
// numbers among them, and so does ours). False when an attribute's name
// is no keyword the format takes as it is (then the library writes it).
bool PngMetadataOf(const PictureMetadata& metadata, PngMetadata* png) {
  for (const CarriedAttribute& attribute : metadata.attributes) {
    const std::string& name = attribute.name;
    if (name == "oiio:ColorSpace") png->colorSpace = attribute.text;
    if (name == "oiio:Gamma") png->gamma = FloatOf(attribute);
    if (name == "XResolution") png->xResolution = FloatOf(attribute);
    if (name == "YResolution") png->yResolution = FloatOf(attribute);
    if (name == "ResolutionUnit") png->resolutionUnit = attribute.text;
    if (name == "PixelAspectRatio") png->pixelAspect = FloatOf(attribute);
    if (name == "ICCProfile" && attribute.type.rfind("uint8", 0) == 0) png->iccProfile = attribute.data;
    if (IsCarried(name) || attribute.type != "string") continue;
    if (SameNameIgnoringCase(name, "DateTime")) {
      ParseTime(attribute.text, png);
      continue;
    }
    const std::string keyword = TextKeyword(name);
    if (keyword.empty()) continue;
    if (!PlainKeyword(keyword)) return false;
    png->texts.emplace_back(keyword, attribute.text);
  }
  return true;
}

}  // namespace

bool ReadPicture(const std::string& path, Document* document, PictureMetadata* metadata,
                 std::vector<std::string>* warnings, std::string* error) {
  // Plain 8-bit PNG files are read here; everything else, and a PNG this
  // reader refuses, goes to the library: this reader is stricter in places
  // (a damaged optional chunk, data past the last row) where the library
  // reads the picture as it is.
  // A device or pipe never gets to a reader, and a PNG header's claim is
  // checked before this reader allocates for it.
  if (!CheckRegularFile(path, "the picture", error) || !CheckPngSides(path, error) ||
      !CheckPngClaim(path, error))
    return false;
  PlainPng png;
  std::string fastError;
  const FastPngResult fast = ReadPlainPng(path, &png, &fastError);
  const std::string action = "cannot read " + Quoted(path);
  if (fast == FastPngResult::Read) {
    // The pixels are ours; the metadata too, unless only the library can
    // say exactly what it makes of it (then it reads the chunks alone).
    const bool described = png.libraryMetadata.empty() && PlainPngAttributes(png, &metadata->attributes);
    if (!described && PictureLibraryIsBuilt()) {
      const PictureLibrary* library = Library(action, error);
      if (!library || !library->readPictureMetadata(path, metadata, error)) return false;
      DescribePlainPng(&png, document, metadata);
      return true;
    }
    metadata->orientation = 1;
    if (!described) {
      // A build without the library (the Windows build) carries what it
      // can tell itself: the text too, unless a keyword is the trouble,
      // and a colour profile that passes the format's checks.
      std::string left = png.libraryMetadata;
      if (!PlainPngAttributes(png, &metadata->attributes)) {
        png.texts.clear();
        PlainPngAttributes(png, &metadata->attributes);
        left = "text chunks";
      }
      if (left == "a colour profile" && !png.iccProfile.empty()) left.clear();
      if (!left.empty())
        warnings->push_back("the metadata of " + Quoted(path) + " (" + left +
                            ") is not carried to the output: this build has no picture library");
    }
    DescribePlainPng(&png, document, metadata);
    return true;
  }
  const PictureLibrary* library = Library(action, error);
  if (!library) return false;
  if (library->readPicture(path, document, metadata, warnings, error)) return true;
  if (fast == FastPngResult::Failed && *error == action + ": unreadable data") *error = action + ": " + fastError;
  return false;
}

bool ReadSelectionMask(const std::string& path, int32_t width, int32_t height,
                       std::vector<uint8_t>* mask, std::string* error) {
  if (!CheckRegularFile(path, "the selection", error) || !CheckPngClaim(path, error)) return false;
  PlainPng png;
  std::string fastError;
  if (ReadPlainPng(path, &png, &fastError) == FastPngResult::Read) {
    if (png.width != width || png.height != height) {
      *error = "the selection " + Quoted(path) + " is " + std::to_string(png.width) + " x " +
               std::to_string(png.height) + " pixels, the picture " + std::to_string(width) + " x " +
               std::to_string(height);
      return false;
    }
    // The first channel of each pixel.
    const size_t pixels = size_t(width) * size_t(height);
    mask->resize(pixels);
    for (size_t i = 0; i < pixels; ++i) (*mask)[i] = png.pixels[i * size_t(png.channels)];
    return true;
  }
  const PictureLibrary* library = Library("cannot read the selection " + Quoted(path), error);
  return library && library->readSelectionMask(path, width, height, mask, error);
}

bool OutputFormatKnown(const std::string& path, std::string* error) {
  if (IsPngName(path)) return true;
  // The library's stand-in format would write nothing at all.
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && strcasecmp(path.c_str() + dot, ".null") == 0) {
    *error = "cannot write " + Quoted(path) + ": no known picture format has its extension";
    return false;
  }
  // A build without the library (the Windows build) knows the extensions
  // the library writes, so that an unknown one is a wrong command line
  // there as well, and a known one fails later as a format it cannot write.
  if (!PictureLibraryIsBuilt()) {
    const size_t slash = path.find_last_of(kPathSeparators);
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      static const char* const kLibraryExtensions[] = {
          "avif", "bmp", "bw", "dib", "dpx", "env", "exr", "fits", "gif", "hdr", "heic", "heics", "heif",
          "ico", "iff", "inta", "int", "j2c", "j2k", "jfi", "jfif", "jif", "jp2", "jpe", "jpeg", "jpg",
          "mxr", "pbm", "pfm", "pgm", "pnm", "ppm", "rgb", "rgba", "rgbe", "rla", "sgi", "sm", "sxr",
          "tga", "tif", "tiff", "tpic", "tx", "vsm", "webp", "z", "zfile"};
      for (const char* extension : kLibraryExtensions)
        if (strcasecmp(path.c_str() + dot + 1, extension) == 0) return true;
    }
    *error = "cannot write " + Quoted(path) + ": no known picture format has its extension";
    return false;
  }
  // Without the library the format cannot be told; CheckOutputFormat then
  // fails as a run that cannot write, not as a wrong command line.
  const PictureLibrary* library = LoadPictureLibrary(nullptr);
  return !library || library->outputFormatKnown(path, error);
}

bool CheckOutputFormat(const std::string& path, const Document& document,
                       std::vector<std::string>* warnings, std::string* error) {
  if (IsPngName(path)) {
    // PNG holds gray or RGB, with or without transparency.
    if (document.imageMode == plugInModeCMYKColor) {
      *error = "the picture is CMYK and png cannot hold CMYK: write a .tif file";
      return false;
    }
    if (document.planes() > 4) {
      *error = "the picture has " + std::to_string(document.planes()) +
               " planes and png cannot hold them: write a .tif file";
      return false;
    }
    return true;
  }
  const PictureLibrary* library = Library("cannot write " + Quoted(path), error);
  return library && library->checkOutputFormat(path, document, warnings, error);
}

bool WritePicture(const std::string& filePath, const std::string& formatPath,
                  const Document& document, const PictureMetadata& metadata,
                  const WriteSettings& settings, std::string* error) {
  // PNG at the default, fast setting goes through our own parallel encoder;
  // an explicit compression level gets the library's adaptive filtering
  // for the smallest file.
  const int channels = document.colorPlanes + (document.hasTransparency ? 1 : 0);
  const bool plainPng = IsPngName(formatPath) && channels >= 1 && channels <= 4 &&
                        document.imageMode != plugInModeCMYKColor;
  // In a build without the library (the Windows build) an explicit level
  // is our encoder's too.
  const bool ownEncoder = settings.compression < 0 || !PictureLibraryIsBuilt();
  PngMetadata png;
  if (plainPng && ownEncoder && PngMetadataOf(metadata, &png)) {
    const int level = settings.compression < 0 ? 1 : settings.compression;
    std::string message;
    if (!WriteFastPng(filePath, document.pixels.data(), document.width, document.height, channels,
                      document.planes(), png, level, &message)) {
      *error = "cannot write " + Quoted(formatPath) + ": " + message;
      return false;
    }
    return true;
  }
  const PictureLibrary* library = Library("cannot write " + Quoted(formatPath), error);
  return library && library->writePicture(filePath, formatPath, document, metadata, settings, error);
}
