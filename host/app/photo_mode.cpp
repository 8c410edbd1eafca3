#include "host/app/photo_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A number among the carried attributes, by the library's name; NaN when
// missing or not a number.
double NumberAttribute(const PictureMetadata& metadata, const char* name) {
  for (const CarriedAttribute& a : metadata.attributes) {
    if (a.name != name) continue;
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
    if (!a.text.empty()) return std::atof(a.text.c_str());
  }
  return NAN;
}

// A 35 mm equivalent focal length is measured on the diagonal of a
// 36 x 24 mm frame.
double PixelsOf35mm(double millimetres, int width, int height) {
  return millimetres * std::hypot(double(width), double(height)) / std::hypot(36.0, 24.0);
}

std::string Millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g mm", std::round(value * 10) / 10);
  return text;
}

}  // namespace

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
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  if (o.photo) a->push_back("--photo");
  if (!o.object.empty()) a->insert(a->end(), {"--object", o.object});
  if (o.focalLength) a->insert(a->end(), {"--focal-length", number(*o.focalLength)});
  if (o.distance) a->insert(a->end(), {"--distance", number(*o.distance)});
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
  if (equivalent > 0) {
    *said = Millimetres(equivalent) + " lens from EXIF";
    return PixelsOf35mm(equivalent, width, height);
  }
  // The lens's own focal length over the sensor's pixel pitch.
  const double focal = NumberAttribute(metadata, "Exif:FocalLength");
  const double resolution = NumberAttribute(metadata, "Exif:FocalPlaneXResolution");
  const double unit = NumberAttribute(metadata, "Exif:FocalPlaneResolutionUnit");
  const double unitMillimetres = unit == 3 ? 10.0 : unit == 4 ? 1.0 : unit == 5 ? 0.001 : 25.4;
  if (focal > 0 && resolution > 0) {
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
  const double elevation = std::round(e.elevation * 10) / 10;
  std::snprintf(text, sizeof text, "seen from %.1f radii, %.1f degrees %s the middle, ", e.distance,
                std::fabs(elevation), elevation < 0 ? "below" : "above");
  std::string line = text;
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

void PadUnseen(Document* texture) {
  // The edge of what is seen fades out over a pixel or two, darkened
  // there by the resampling: the colours padded come from pixels at
  // least half opaque, and go to all the others.
  constexpr uint8_t kSeenAlpha = 128;
  if (!texture->hasTransparency || texture->colorPlanes < 1) return;
  const int32_t width = texture->width, height = texture->height;
  const size_t planes = size_t(texture->planes()), alpha = size_t(texture->colorPlanes);
  const size_t count = size_t(width) * size_t(height);
  // For each pixel the nearest seen one found so far (its index; -1 none),
  // carried from the neighbours in a pass down and a pass back up: each
  // pixel takes whichever of its neighbours' nearest is nearer to it.
  std::vector<int64_t> nearest(count, -1);
  bool any = false, all = true;
  for (size_t i = 0; i < count; ++i) {
    const bool seen = texture->pixels[i * planes + alpha] >= kSeenAlpha;
    if (seen) nearest[i] = int64_t(i);
    any |= seen;
    all &= seen;
  }
  if (!any || all) return;
  auto distance = [&](int64_t from, int32_t x, int32_t y) {
    const int64_t dx = from % width - x, dy = from / width - y;
    return dx * dx + dy * dy;
  };
  auto take = [&](int32_t x, int32_t y, int32_t nx, int32_t ny) {
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
    const int64_t candidate = nearest[size_t(ny) * size_t(width) + size_t(nx)];
    int64_t& mine = nearest[size_t(y) * size_t(width) + size_t(x)];
    if (candidate >= 0 && (mine < 0 || distance(candidate, x, y) < distance(mine, x, y))) mine = candidate;
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      take(x, y, x - 1, y);
      take(x, y, x - 1, y - 1);
      take(x, y, x, y - 1);
      take(x, y, x + 1, y - 1);
    }
    for (int32_t x = width - 1; x >= 0; --x) take(x, y, x + 1, y);
  }
  for (int32_t y = height - 1; y >= 0; --y) {
    for (int32_t x = width - 1; x >= 0; --x) {
      take(x, y, x + 1, y);
      take(x, y, x + 1, y + 1);
      take(x, y, x, y + 1);
      take(x, y, x - 1, y + 1);
    }
    for (int32_t x = 0; x < width; ++x) take(x, y, x - 1, y);
  }
  for (size_t i = 0; i < count; ++i) {
    uint8_t* pixel = texture->pixels.data() + i * planes;
    if (pixel[alpha] >= kSeenAlpha) continue;
    const uint8_t* from = texture->pixels.data() + size_t(nearest[i]) * planes;
    std::copy(from, from + alpha, pixel);
  }
}
