/*
 * Takes in the photo options, turns them back into arguments for a child process, finds the lens's
 * focal length in pixels and words the estimate for the user. Numbers that were not typed stay
 * empty optionals, so that "not given" differs from any value. FocalPixels falls back from the
 * option to two kinds of EXIF data and last to an assumed lens, and the text it leaves in `*said`
 * fits the `lens` argument of DescribeEstimate.
 */
#include "host/app/photo_mode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A number among the carried attributes, by the library's name; NaN when
// missing or not a number.
double NumberAttribute(const PictureMetadata& metadata, const char* name) {
  for (const CarriedAttribute& a : metadata.attributes) {
    if (a.name != name) continue;
    // The argument only sets the type to read. The bytes are copied, as they need not be aligned
    // for that type, and too few of them give NaN.
    auto read = [&](auto value) {
      if (a.data.size() < sizeof(value)) return double(NAN);
      std::memcpy(&value, a.data.data(), sizeof(value));
      return double(value);
    };
    if (a.type == "int") return read(int32_t());
    if (a.type == "uint") return read(uint32_t());
    if (a.type == "int16") return read(int16_t());
    if (a.type == "uint16") return read(uint16_t());
    if (a.type == "float") return read(float());
    if (a.type == "double") return read(double());
    // Text without a leading number gives 0 here, not NaN; FocalPixels accepts only focal lengths
    // and resolutions above zero, so both count as missing.
    if (!a.text.empty()) return std::atof(a.text.c_str());
  }
  return NAN;
}

// A 35 mm equivalent focal length is measured on the diagonal of a
// 36 x 24 mm frame.
double PixelsOf35mm(double millimetres, int width, int height) {
  // A 4000 x 3000 photo has a diagonal of 5000 pixels and the frame one of about 43.27 mm, so a 26
  // mm lens gives about 3005 pixels.
  return millimetres * std::hypot(double(width), double(height)) / std::hypot(36.0, 24.0);
}

std::string Millimetres(double value) {
  char text[32];
  // %g drops a needless decimal: 34.613 becomes "34.6 mm", but 26.0 becomes "26 mm".
  std::snprintf(text, sizeof text, "%g mm", std::round(value * 10) / 10);
  return text;
}

}  // namespace

// The parser keeps references to the fields of `o` and fills them during the parse, so `o` must
// outlive it. Ranges are checked there too; the --object box is taken as plain text.
void AddPhotoOptions(CLI::App* bake, PhotoOptions* o) {
  const char* group = "Photos";
  bake->add_flag("--photo", o->photo,
                 "The picture is a photo: find the object, work out the camera and correct the "
                 "perspective into the front view, then bake (cylinder, cone or sphere)")
      ->group(group);
  bake->add_flag("--around", o->around,
                 "With --photo: several photos of one object turned between shots make one texture "
                 "all the way round, written to -o")
      ->group(group);
  bake->add_option("--object", o->object, "With --photo: a box WxH+X+Y around the object to find")->group(group);
  bake->add_option("--focal-length", o->focalLength,
                   "With --photo: the lens as a 35 mm equivalent, in mm [from EXIF, else 26]")
      ->check(CLI::Range(1.0, 2000.0))
      ->group(group);
  bake->add_option("--distance", o->distance,
                   "With --photo: the camera's distance from the object's axis, in radii [fitted]")
      ->check(CLI::Range(1.2, 1000.0))
      ->group(group);
  bake->add_option("--elevation", o->elevation,
                   "With --photo: degrees the camera is above the object's middle, negative below "
                   "[fitted; 0 for a ball]")
      ->check(CLI::Range(-75.0, 75.0))
      ->group(group);
  bake->add_flag("--even-light", o->evenLight,
                 "With --photo: divide out a smooth shading across the object (a lamp on one side)")
      ->group(group);
}

void AppendPhotoArguments(const PhotoOptions& o, std::vector<std::string>* a) {
  auto number = [](double value) {
    char text[40];
    // 17 significant digits bring back the same double in the child, so it works with exactly the
    // parent's numbers.
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  if (o.photo) a->push_back("--photo");
  if (!o.object.empty()) a->insert(a->end(), {"--object", o.object});
  if (o.focalLength) a->insert(a->end(), {"--focal-length", number(*o.focalLength)});
  if (o.distance) a->insert(a->end(), {"--distance", number(*o.distance)});
  // This asks whether a value was given, not whether it is zero: an elevation of 0 must be passed
  // on, or the child would take it as not given.
  if (o.elevation) a->insert(a->end(), {"--elevation", number(*o.elevation)});
  if (o.evenLight) a->push_back("--even-light");
}

double FocalPixels(const PhotoOptions& options, const PictureMetadata& metadata, int width, int height,
                   std::string* said) {
  if (options.focalLength) {
    *said = Millimetres(*options.focalLength) + " lens as given";
    return PixelsOf35mm(*options.focalLength, width, height);
  }
  const double equivalent = NumberAttribute(metadata, "Exif:FocalLengthIn35mmFilm");
  // A missing tag is NaN, which fails this comparison as a zero does, and the next source is
  // tried.
  if (equivalent > 0) {
    *said = Millimetres(equivalent) + " lens from EXIF";
    return PixelsOf35mm(equivalent, width, height);
  }
  // The lens's own focal length over the sensor's pixel pitch.
  const double focal = NumberAttribute(metadata, "Exif:FocalLength");
  const double resolution = NumberAttribute(metadata, "Exif:FocalPlaneXResolution");
  const double unit = NumberAttribute(metadata, "Exif:FocalPlaneResolutionUnit");
  // Millimetres in one resolution unit; other values, and NaN for a missing tag, count as an inch.
  const double unitMillimetres = unit == 3 ? 10.0 : unit == 4 ? 1.0 : unit == 5 ? 0.001 : 25.4;
  if (focal > 0 && resolution > 0) {
    // A 4 mm lens with 10000 pixels per 10 mm gives 4 * 10000 / 10 = 4000 pixels. For the message
    // this is turned back into an equivalent: 34.6 mm on a 4000 x 3000 photo.
    const double pixels = focal * resolution / unitMillimetres;
    *said = Millimetres(pixels / PixelsOf35mm(1.0, width, height)) + " lens (35 mm equivalent) from EXIF";
    return pixels;
  }
  *said = Millimetres(kDefaultLens35mm) + " lens assumed (the photo does not say; give --focal-length)";
  return PixelsOf35mm(kDefaultLens35mm, width, height);
}

std::string DescribeEstimate(const PhotoEstimate& e, PhotoShape shape, const std::string& lens,
                             int taperPercent) {
  char text[256];
  const bool ball = shape == PhotoShape::Sphere;
  // Rounded before the sign is looked at, so that -0.04 reads "0.0 degrees above" and not "0.0
  // degrees below".
  const double elevation = std::round(e.elevation * 10) / 10;
  std::snprintf(text, sizeof text, "seen from %.1f radii, %.1f degrees %s the middle, ", e.distance,
                std::fabs(elevation), elevation < 0 ? "below" : "above");
  std::string line = text;
  // Appended to the string, not printed into `text`, so a long lens description is not cut at the
  // buffer's size.
  line += lens;
  if (!ball && std::fabs(e.roll) >= 0.5) {
    std::snprintf(text, sizeof text, ", leaning %.1f degrees", e.roll);
    line += text;
  }
  if (shape == PhotoShape::Cone) {
    line += ", taper " + std::to_string(taperPercent);
    if (e.topRatio > 1) line += " (wider at the top)";
  }
  return line;
}

