#include "host/model/primitive_mesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMinColumns = 8;
constexpr int32_t kMaxQuads = 2048;  // along either direction

double HalfHeight(const PrimitiveDescription& p) { return 0.5 * p.pictureHeight / p.pictureWidth; }

// The cone's radius as a fraction of the full radius, at picture row
// position `y` (0 at the top edge, height at the bottom edge). The bake
// narrows each row's arc linearly from the last row (full width) to the
// first, where the taper leaves one angle step of a segment's half-width.
double ConeRadiusFraction(const PrimitiveDescription& p, double y) {
  const double height = p.pictureHeight;
  if (p.taperRatio <= 0 || height < 2) return 1.0;
  const double halfSteps = p.pictureWidth * (kPi / 2) / 2;  // one segment's half-width in steps
  const double taper = (p.taperRatio / 100.0) * (1.0 - 1.0 / halfSteps);
  const double rowsFromLast = (height - 0.5) - y;  // row i's centre is at i + 0.5
  return std::clamp(1.0 - taper * rowsFromLast / (height - 1), 0.0, 1.0);
}

void Normalise(double v[3]) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Quads needed over `span` radians of a circle `radiusTexels` across so
// that each chord stays within half a texel of its arc.
int32_t QuadsForArc(double radiusTexels, double span, int32_t minimum) {
  int32_t quads = minimum;
  if (radiusTexels > 0.5) {
    const double widest = 2.0 * std::acos(1.0 - 0.5 / radiusTexels);
    quads = std::max(quads, int32_t(std::ceil(span / widest)));
  }
  return std::min(quads, kMaxQuads);
}

}  // namespace

double ChordDeviation(double radiusTexels, double angle) {
  return radiusTexels * (1.0 - std::cos(angle / 2));
}

void PrimitivePoint(const PrimitiveDescription& p, double u, double v, double point[3],
                    double normal[3]) {
  const double a = 0.5;             // half the width
  const double b = HalfHeight(p);   // half the height
  const bool whole = p.wholeSphere && p.shape == PrimitiveShape::Sphere;
  const double theta = (whole ? 2 * kPi : kPi) * (u - 0.5);  // longitude, 0 facing the viewer
  const double sinT = std::sin(theta), cosT = std::cos(theta);
  double n[3] = {0, 0, 1};
  switch (p.shape) {
    case PrimitiveShape::Cylinder: {
      // A cone wider at the top has the radius the narrowing cone has in
      // the mirrored row, and its normal leans down instead of up.
      const double yPixels = (p.upsideDown ? 1 - v : v) * p.pictureHeight;
      const double r = a * ConeRadiusFraction(p, yPixels);
      point[0] = r * sinT;
      point[1] = b - 2 * b * v;
      point[2] = r * cosT;
      // Outward normal of the surface sqrt(x^2 + z^2) = r(y): the radius
      // grows downward, so a cone's normal leans up.
      double slope = 0;  // -dr/dy in model units
      if (p.taperRatio > 0 && p.pictureHeight >= 2) {
        const double delta = 0.5;
        const double above = a * ConeRadiusFraction(p, yPixels - delta);
        const double below = a * ConeRadiusFraction(p, yPixels + delta);
        slope = (below - above) / (2 * delta / p.pictureWidth);
      }
      n[0] = sinT;
      n[1] = p.upsideDown ? -slope : slope;
      n[2] = cosT;
      break;
    }
    case PrimitiveShape::Sphere: {
      const double phi = kPi * (v - 0.5);  // latitude, -pi/2 at the top row
      point[0] = a * std::cos(phi) * sinT;
      point[1] = -b * std::sin(phi);
      point[2] = a * std::cos(phi) * cosT;
      n[0] = point[0] / (a * a);
      n[1] = point[1] / (b * b);
      n[2] = point[2] / (a * a);
      break;
    }
    case PrimitiveShape::Globe: {
      // Each row keeps its height; its half-width follows sin(pi v).
      const double rho = a * std::sin(kPi * v);
      point[0] = rho * sinT;
      point[1] = b - 2 * b * v;
      point[2] = rho * cosT;
      n[0] = sinT;
      n[1] = a * kPi * std::cos(kPi * v) / (2 * b);  // -d(rho)/dy
      n[2] = cosT;
      break;
    }
  }
  if (normal) {
    Normalise(n);
    for (int i = 0; i < 3; ++i) normal[i] = n[i];
  }
}

PrimitiveMesh BuildPrimitiveMesh(const PrimitiveDescription& p) {
  PrimitiveMesh mesh;
  const bool whole = p.wholeSphere && p.shape == PrimitiveShape::Sphere;
  // Radii in texels of the picture seen from the front.
  const double radiusAround = p.pictureWidth / 2.0;
  mesh.columns = QuadsForArc(radiusAround, whole ? 2 * kPi : kPi, kMinColumns);
  if (p.shape == PrimitiveShape::Cylinder) {
    // Straight generators: a cylinder needs one row; a cone's quads are
    // split into two triangles each, whose texture mapping bends a little,
    // so it gets a row per few texels of narrowing.
    mesh.rows = p.taperRatio > 0 ? std::clamp(int32_t(std::ceil(p.taperRatio * p.pictureHeight / 1600.0)), 1, 256)
                                 : 1;
  } else {
    const double radiusDown = std::max(p.pictureWidth, p.pictureHeight) / 2.0;
    mesh.rows = QuadsForArc(radiusDown, kPi, 4);
  }

  const int32_t across = mesh.columns + 1;
  for (int32_t r = 0; r <= mesh.rows; ++r) {
    for (int32_t c = 0; c <= mesh.columns; ++c) {
      const double u = double(c) / mesh.columns, v = double(r) / mesh.rows;
      double point[3], normal[3];
      PrimitivePoint(p, u, v, point, normal);
      for (int i = 0; i < 3; ++i) {
        mesh.positions.push_back(float(point[i]));
        mesh.normals.push_back(float(normal[i]));
      }
      mesh.uvs.push_back(float(u));
      mesh.uvs.push_back(float(v));
    }
  }
  // Two triangles per quad, counter-clockwise from outside; triangles that
  // collapse at a pole or a cone's apex are left out.
  auto degenerate = [&](uint32_t i, uint32_t j, uint32_t k) {
    const float* a = &mesh.positions[3 * i];
    const float* b = &mesh.positions[3 * j];
    const float* c = &mesh.positions[3 * k];
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
    return cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2] < 1e-20;
  };
  auto triangle = [&](uint32_t i, uint32_t j, uint32_t k) {
    if (degenerate(i, j, k)) return;
    mesh.indices.insert(mesh.indices.end(), {i, j, k});
  };
  for (int32_t r = 0; r < mesh.rows; ++r) {
    for (int32_t c = 0; c < mesh.columns; ++c) {
      const uint32_t topLeft = uint32_t(r * across + c), topRight = topLeft + 1;
      const uint32_t bottomLeft = topLeft + uint32_t(across), bottomRight = bottomLeft + 1;
      triangle(topLeft, bottomLeft, topRight);
      triangle(topRight, bottomLeft, bottomRight);
    }
  }
  return mesh;
}
