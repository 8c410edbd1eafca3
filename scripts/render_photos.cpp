// Renders photo-like pictures of a textured can, cup or ball whose true
// texture is known: a pinhole camera at a phone's distance a little above
// or below the object's middle, a lens given as its 35 mm equivalent and
// written to EXIF as phones write it, stored as JPEG. A ray cast of our
// own, so the samples need nothing but this program and the picture
// library. Used by scripts/render_photos.sh; the orthographic form
// (--orthographic) renders the front view the module expects, to compare
// with.
//
//   render_photos --texture T.png --out P.jpg [--shape cylinder|cone|sphere]
//     [--size WxH] [--distance R] [--elevation DEG] [--roll DEG] [--lens MM]
//     [--turn DEG] [--top-ratio R] [--scene plain|floor] [--shift X,Y]
//     [--orthographic] [--quality Q]
//
// The object: radius 1 (the bottom's for a cup), height 2.4, standing on
// y = -1.2 with its axis on y; the ball has radius 1 around the origin.
// The camera is --distance radii from the axis (from the centre for the
// ball), --elevation degrees above the middle, looking at the middle and
// turned by --roll about its view. The texture wraps once around, its
// middle column facing the camera at --turn 0 and turning with the object;
// the ball's texture is a world map (latitude down its rows).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imageio.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfHeight = 1.2;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

struct Options {
  std::string texture, out, shape = "cylinder", scene = "plain";
  int width = 750, height = 1000;
  double distance = 7, elevation = 5, roll = 0, lens = 25, turn = 0, topRatio = 1;
  double shiftX = 0, shiftY = 0;  // the object's middle off the picture's, in radii
  bool orthographic = false;
  int quality = 90;
};

struct Texture {
  int width = 0, height = 0;
  std::vector<float> rgb;
  // Bilinear, wrapping across the columns and clamped down the rows; u and
  // v in 0..1.
  Vec At(double u, double v) const {
    const double x = u * width - 0.5, y = std::clamp(v * height - 0.5, 0.0, height - 1.0);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto px = [&](int cx, int cy) {
      cx = ((cx % width) + width) % width;
      cy = std::clamp(cy, 0, height - 1);
      const float* p = &rgb[(size_t(cy) * width + cx) * 3];
      return Vec{p[0], p[1], p[2]};
    };
    return (1 - fy) * ((1 - fx) * px(x0, y0) + fx * px(x0 + 1, y0)) +
           fy * ((1 - fx) * px(x0, y0 + 1) + fx * px(x0 + 1, y0 + 1));
  }
};

struct Hit {
  double t = INFINITY;
  Vec point, normal;
  Vec colour;
  bool object = false;
};

class Scene {
 public:
  Scene(const Options& o, const Texture& texture) : o_(o), texture_(texture) {
    topRadius_ = o.shape == "cone" ? o.topRatio : 1.0;
    if (o.shape == "cone" && o.topRatio > 1) {
      // A cup wider at the top: the top has radius 1, the bottom 1 / R.
      topRadius_ = 1.0;
      bottomRadius_ = 1.0 / o.topRatio;
    }
  }

  // The radius of the object's side at height y.
  double RadiusAt(double y) const {
    const double s = (y + kHalfHeight) / (2 * kHalfHeight);
    return bottomRadius_ + (topRadius_ - bottomRadius_) * s;
  }
  double FloorY() const { return o_.shape == "sphere" ? -1.0 : -kHalfHeight; }

  // The nearest object surface along the ray, if any.
  bool HitObject(Vec origin, Vec dir, Hit* hit) const {
    return o_.shape == "sphere" ? HitBall(origin, dir, hit) : HitCan(origin, dir, hit);
  }

  Hit Trace(Vec origin, Vec dir) const {
    Hit hit;
    if (HitObject(origin, dir, &hit)) {
      hit.object = true;
      hit.colour = SurfaceColour(hit.point);
    }
    if (o_.scene == "floor") {
      // A checkered floor under the object and a plain wall behind it.
      if (dir.y < 0) {
        const double t = (FloorY() - origin.y) / dir.y;
        if (t > 0 && t < hit.t) {
          hit = Hit{};
          hit.t = t;
          hit.point = origin + t * dir;
          hit.normal = {0, 1, 0};
          const int cx = int(std::floor(hit.point.x / 1.5)), cz = int(std::floor(hit.point.z / 1.5));
          hit.colour = ((cx + cz) & 1) ? Vec{0.78, 0.74, 0.68} : Vec{0.36, 0.30, 0.26};
        }
      }
      const double wallZ = -6.0;
      if (dir.z < 0) {
        const double t = (wallZ - origin.z) / dir.z;
        if (t > 0 && t < hit.t) {
          hit = Hit{};
          hit.t = t;
          hit.point = origin + t * dir;
          hit.normal = {0, 0, 1};
          hit.colour = {0.58, 0.66, 0.72};
        }
      }
    }
    return hit;
  }

  // Plain scenes show each point's own colour; lit ones add two lamps, a
  // shadow of the object on the floor and some ambient light.
  Vec Shade(const Hit& hit) const {
    if (o_.scene != "floor") return hit.colour;
    const Vec lamps[2] = {{-5, 6, 6}, {6, 4, 5}};
    const double power[2] = {0.55, 0.25};
    double light = 0.35;
    for (int i = 0; i < 2; ++i) {
      const Vec toLamp = lamps[i] - hit.point;
      const Vec l = Unit(toLamp);
      const double facing = Dot(hit.normal, l);
      if (facing <= 0) continue;
      Hit blocker;
      if (!hit.object && HitObject(hit.point + 1e-6 * hit.normal, l, &blocker) &&
          blocker.t < std::sqrt(Dot(toLamp, toLamp)))
        continue;
      light += power[i] * facing;
    }
    return light * hit.colour;
  }

 private:
  bool HitCan(Vec o, Vec d, Hit* hit) const {
    // The side: x^2 + z^2 = r(y)^2 with r linear in y: r = a + b y.
    const double b = (topRadius_ - bottomRadius_) / (2 * kHalfHeight);
    const double a = bottomRadius_ + b * kHalfHeight;
    // (ox + t dx)^2 + (oz + t dz)^2 - (a + b (oy + t dy))^2 = 0
    const double ra = a + b * o.y, rb = b * d.y;
    const double qa = d.x * d.x + d.z * d.z - rb * rb;
    const double qb = 2 * (o.x * d.x + o.z * d.z - ra * rb);
    const double qc = o.x * o.x + o.z * o.z - ra * ra;
    const double disc = qb * qb - 4 * qa * qc;
    bool found = false;
    if (disc >= 0 && std::fabs(qa) > 1e-12) {
      const double root = std::sqrt(disc);
      for (double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
        const Vec p = o + t * d;
        if (t <= 1e-9 || t >= hit->t || std::fabs(p.y) > kHalfHeight || ra + rb * t < 0) continue;
        hit->t = t;
        hit->point = p;
        hit->normal = Unit(Vec{p.x, -b * RadiusAt(p.y), p.z});
        found = true;
        break;
      }
    }
    // The top and the bottom: discs of their radii.
    for (const double y : {kHalfHeight, -kHalfHeight}) {
      if (std::fabs(d.y) < 1e-12) break;
      const double radius = y > 0 ? topRadius_ : bottomRadius_;
      const double t = (y - o.y) / d.y;
      const Vec p = o + t * d;
      if (t > 1e-9 && t < hit->t && p.x * p.x + p.z * p.z <= radius * radius) {
        hit->t = t;
        hit->point = p;
        hit->normal = {0, y > 0 ? 1.0 : -1.0, 0};
        found = true;
      }
    }
    return found;
  }

  bool HitBall(Vec o, Vec d, Hit* hit) const {
    const double qb = Dot(o, d), qc = Dot(o, o) - 1;
    const double disc = qb * qb - qc;
    if (disc < 0) return false;
    const double t = -qb - std::sqrt(disc);
    if (t <= 1e-9 || t >= hit->t) return false;
    hit->t = t;
    hit->point = o + t * d;
    hit->normal = hit->point;
    return true;
  }

  Vec SurfaceColour(Vec p) const {
    // Longitude from the camera's side (+z), growing towards +x; the turn
    // moves the texture with the object.
    const double longitude = std::atan2(p.x, p.z) + o_.turn * kPi / 180;
    const double u = longitude / (2 * kPi) + 0.5;
    if (o_.shape == "sphere") {
      const double v = std::acos(std::clamp(p.y, -1.0, 1.0)) / kPi;
      return texture_.At(u - std::floor(u), v);
    }
    if (std::fabs(p.y) > kHalfHeight - 1e-9 &&
        p.x * p.x + p.z * p.z < RadiusAt(p.y) * RadiusAt(p.y) * (1 - 1e-6))
      return {0.72, 0.72, 0.74};  // the top and the bottom: plain metal
    const double v = (kHalfHeight - p.y) / (2 * kHalfHeight);
    return texture_.At(u - std::floor(u), v);
  }

  const Options& o_;
  const Texture& texture_;
  double topRadius_ = 1.0, bottomRadius_ = 1.0;
};

bool ReadTexture(const std::string& path, Texture* texture) {
  OIIO::ImageBuf file(path);
  if (!file.read(0, 0, true, OIIO::TypeDesc::FLOAT)) {
    std::fprintf(stderr, "render_photos: cannot read %s\n", path.c_str());
    return false;
  }
  texture->width = file.spec().width;
  texture->height = file.spec().height;
  texture->rgb.resize(size_t(texture->width) * texture->height * 3);
  file.get_pixels(OIIO::ROI(0, texture->width, 0, texture->height, 0, 1, 0, 3), OIIO::TypeDesc::FLOAT,
                  texture->rgb.data());
  return true;
}

bool ParseArguments(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--orthographic") {
      o->orthographic = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "render_photos: %s needs a value\n", name.c_str());
      return false;
    }
    const char* value = argv[++i];
    if (name == "--texture") o->texture = value;
    else if (name == "--out") o->out = value;
    else if (name == "--shape") o->shape = value;
    else if (name == "--scene") o->scene = value;
    else if (name == "--size") std::sscanf(value, "%dx%d", &o->width, &o->height);
    else if (name == "--shift") std::sscanf(value, "%lf,%lf", &o->shiftX, &o->shiftY);
    else if (name == "--distance") o->distance = std::atof(value);
    else if (name == "--elevation") o->elevation = std::atof(value);
    else if (name == "--roll") o->roll = std::atof(value);
    else if (name == "--lens") o->lens = std::atof(value);
    else if (name == "--turn") o->turn = std::atof(value);
    else if (name == "--top-ratio") o->topRatio = std::atof(value);
    else if (name == "--quality") o->quality = std::atoi(value);
    else {
      std::fprintf(stderr, "render_photos: unknown option %s\n", name.c_str());
      return false;
    }
  }
  if (o->texture.empty() || o->out.empty()) {
    std::fprintf(stderr, "render_photos: give --texture and --out\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  Texture texture;
  if (!ParseArguments(argc, argv, &o) || !ReadTexture(o.texture, &texture)) return 2;
  const Scene scene(o, texture);

  // The camera, looking at the object's middle.
  const double e = o.elevation * kPi / 180, roll = o.roll * kPi / 180;
  const Vec eye{0, o.distance * std::tan(e), o.distance};
  const Vec target{o.shiftX, o.shiftY, 0};
  const Vec forward = Unit(target - eye);
  Vec right = Unit(Cross(forward, Vec{0, 1, 0}));
  Vec up = Cross(right, forward);
  const Vec rolledRight = std::cos(roll) * right + std::sin(roll) * up;
  up = Cross(rolledRight, forward);
  right = rolledRight;
  // The lens: a 35 mm equivalent focal length is on the diagonal of a
  // 36 x 24 mm frame (43.27 mm).
  const double diagonal = std::hypot(double(o.width), double(o.height));
  const double focal = o.lens * diagonal / std::hypot(36.0, 24.0);
  // The orthographic view: the object fills the picture, as the module
  // expects a front view.
  const double orthoWidth = 2.0;  // the wider end's radius is 1
  const double orthoHeight = o.shape == "sphere" ? 2.0 : 2 * kHalfHeight;

  constexpr int kSamples = 3;  // per side of a pixel
  std::vector<float> pixels(size_t(o.width) * o.height * 3);
  for (int y = 0; y < o.height; ++y) {
    for (int x = 0; x < o.width; ++x) {
      Vec sum;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          Vec origin, dir;
          if (o.orthographic) {
            origin = {(px / o.width - 0.5) * orthoWidth, (0.5 - py / o.height) * orthoHeight, 50};
            dir = {0, 0, -1};
          } else {
            origin = eye;
            dir = Unit(focal * forward + (px - 0.5 * o.width) * right - (py - 0.5 * o.height) * up);
          }
          const Hit hit = scene.Trace(origin, dir);
          sum = sum + (std::isinf(hit.t) ? Vec{0.55, 0.58, 0.62} : scene.Shade(hit));
        }
      }
      float* p = &pixels[(size_t(y) * o.width + x) * 3];
      const double n = kSamples * kSamples;
      p[0] = float(sum.x / n);
      p[1] = float(sum.y / n);
      p[2] = float(sum.z / n);
    }
  }

  OIIO::ImageSpec spec(o.width, o.height, 3, OIIO::TypeDesc::UINT8);
  if (!o.orthographic) {
    // As phones write it: the lens's own focal length and its 35 mm
    // equivalent (a phone's sensor is about 7 times smaller than 36 x 24).
    spec.attribute("Make", "Orbisfold");
    spec.attribute("Model", "render_photos");
    spec.attribute("Exif:FocalLengthIn35mmFilm", int(std::lround(o.lens)));
    spec.attribute("Exif:FocalLength", float(o.lens / 7.0));
  }
  const std::string compression = "jpeg:" + std::to_string(o.quality);
  spec.attribute("Compression", compression);
  OIIO::ImageBuf out(spec);
  out.set_pixels(OIIO::ROI(0, o.width, 0, o.height, 0, 1, 0, 3), OIIO::TypeDesc::FLOAT, pixels.data());
  if (!out.write(o.out)) {
    std::fprintf(stderr, "render_photos: cannot write %s: %s\n", o.out.c_str(), out.geterror().c_str());
    return 1;
  }
  return 0;
}
