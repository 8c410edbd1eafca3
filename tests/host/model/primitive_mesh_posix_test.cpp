// The primitive's mesh: tessellated finely enough, facing outward, and
// closed where the bake's texture ends.
//
// Linux only: the glTF model (TinyGLTF) is not in the Windows command.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "host/model/primitive_mesh.h"

namespace {

struct MeshCase {
  std::string name;
  PrimitiveDescription primitive;
};

std::string CaseName(const testing::TestParamInfo<MeshCase>& info) { return info.param.name; }
void PrintTo(const MeshCase& c, std::ostream* out) { *out << c.name; }

PrimitiveDescription Shape(PrimitiveShape shape, int width, int height, int taper = 0, bool whole = false,
                           bool upsideDown = false) {
  PrimitiveDescription p;
  p.upsideDown = upsideDown;
  p.shape = shape;
  p.pictureWidth = width;
  p.pictureHeight = height;
  p.taperRatio = taper;
  p.wholeSphere = whole;
  return p;
}

class PrimitiveMeshTest : public testing::TestWithParam<MeshCase> {};

const float* Vertex(const std::vector<float>& values, uint32_t index) { return &values[3 * index]; }

// Between any two neighbouring vertices, the straight edge stays within half
// a texel of the true surface at the midpoint of their texture coordinates.
TEST_P(PrimitiveMeshTest, EdgesStayWithinHalfATexelOfTheSurface) {
  const PrimitiveDescription& p = GetParam().primitive;
  const PrimitiveMesh mesh = BuildPrimitiveMesh(p);
  const int across = mesh.columns + 1;
  const double texelsPerUnit = p.pictureWidth;  // the mesh is one unit wide
  double worst = 0;
  for (int r = 0; r <= mesh.rows; ++r) {
    for (int c = 0; c <= mesh.columns; ++c) {
      const uint32_t here = uint32_t(r * across + c);
      for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
        if (r + dr > mesh.rows || c + dc > mesh.columns) continue;
        const uint32_t there = uint32_t((r + dr) * across + c + dc);
        const double u = (mesh.uvs[2 * here] + mesh.uvs[2 * there]) / 2.0;
        const double v = (mesh.uvs[2 * here + 1] + mesh.uvs[2 * there + 1]) / 2.0;
        double surface[3];
        PrimitivePoint(p, u, v, surface, nullptr);
        double squared = 0;
        for (int k = 0; k < 3; ++k) {
          const double middle = (Vertex(mesh.positions, here)[k] + Vertex(mesh.positions, there)[k]) / 2.0;
          squared += (middle - surface[k]) * (middle - surface[k]);
        }
        worst = std::max(worst, std::sqrt(squared) * texelsPerUnit);
      }
    }
  }
  EXPECT_LT(worst, 0.5) << "texels";
}

// Every triangle turns counter-clockwise seen from outside (its winding
// agrees with the vertex normals), and every normal is a unit vector.
TEST_P(PrimitiveMeshTest, TrianglesAndNormalsFaceOutward) {
  const PrimitiveMesh mesh = BuildPrimitiveMesh(GetParam().primitive);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (size_t i = 0; i < mesh.normals.size(); i += 3) {
    const double length = std::hypot(mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]);
    ASSERT_NEAR(length, 1.0, 1e-5) << "vertex " << i / 3;
  }
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const float* a = Vertex(mesh.positions, mesh.indices[t]);
    const float* b = Vertex(mesh.positions, mesh.indices[t + 1]);
    const float* c = Vertex(mesh.positions, mesh.indices[t + 2]);
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    double agreement = 0;
    for (int k = 0; k < 3; ++k) {
      const double normal = (mesh.normals[3 * mesh.indices[t] + k] + mesh.normals[3 * mesh.indices[t + 1] + k] +
                             mesh.normals[3 * mesh.indices[t + 2] + k]);
      agreement += face[k] * normal;
    }
    ASSERT_GT(agreement, 0) << "triangle " << t / 3;
  }
}

// Seen from the front, the mesh covers the picture: x from -0.5 to 0.5 and
// y from +h/2 to -h/2, nothing of it behind the picture plane but the
// whole sphere's back half.
TEST_P(PrimitiveMeshTest, FrontViewSpansThePicture) {
  const PrimitiveDescription& p = GetParam().primitive;
  const PrimitiveMesh mesh = BuildPrimitiveMesh(p);
  const double halfHeight = 0.5 * p.pictureHeight / p.pictureWidth;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, minZ = 1e9;
  for (size_t i = 0; i < mesh.positions.size(); i += 3) {
    minX = std::min(minX, double(mesh.positions[i]));
    maxX = std::max(maxX, double(mesh.positions[i]));
    minY = std::min(minY, double(mesh.positions[i + 1]));
    maxY = std::max(maxY, double(mesh.positions[i + 1]));
    minZ = std::min(minZ, double(mesh.positions[i + 2]));
  }
  // Where no vertex sits on the widest row, the outline is a chord within
  // half a texel of it.
  const double halfTexel = 0.5 / p.pictureWidth;
  EXPECT_NEAR(minX, -0.5, halfTexel);
  EXPECT_NEAR(maxX, 0.5, halfTexel);
  EXPECT_NEAR(maxY, halfHeight, 1e-6);
  EXPECT_NEAR(minY, -halfHeight, 1e-6);
  if (!p.wholeSphere) EXPECT_GT(minZ, -1e-6);
  else EXPECT_NEAR(minZ, -0.5, halfTexel);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    testing::Values(MeshCase{"CylinderSquare", Shape(PrimitiveShape::Cylinder, 512, 512)},
                    MeshCase{"CylinderTallNarrow", Shape(PrimitiveShape::Cylinder, 37, 300)},
                    MeshCase{"ConeHalfTaper", Shape(PrimitiveShape::Cylinder, 400, 600, 50)},
                    MeshCase{"ConeApexAtTop", Shape(PrimitiveShape::Cylinder, 256, 256, 100)},
                    MeshCase{"ConeWiderAtTheTop", Shape(PrimitiveShape::Cylinder, 400, 600, 38, false, true)},
                    MeshCase{"SphereSquare", Shape(PrimitiveShape::Sphere, 1024, 1024)},
                    MeshCase{"SphereWide", Shape(PrimitiveShape::Sphere, 640, 200)},
                    MeshCase{"SphereTiny", Shape(PrimitiveShape::Sphere, 3, 2)},
                    MeshCase{"WholeSphere", Shape(PrimitiveShape::Sphere, 512, 512, 0, true)},
                    MeshCase{"GlobeSquare", Shape(PrimitiveShape::Globe, 512, 512)},
                    MeshCase{"GlobeLarge", Shape(PrimitiveShape::Globe, 8192, 8192)}),
    CaseName);

// The cone's radius: the full half-width at the bottom row, and at the top
// row what the bake's taper leaves (one angle step at 100 per cent).
TEST(PrimitivePointTest, ConeNarrowsTowardTheTop) {
  const PrimitiveDescription cone = Shape(PrimitiveShape::Cylinder, 400, 100, 100);
  double top[3], bottom[3];
  PrimitivePoint(cone, 1.0, 0.5 / 100, top, nullptr);        // right edge, first row's centre
  PrimitivePoint(cone, 1.0, 99.5 / 100, bottom, nullptr);    // right edge, last row's centre
  const double oneStep = 1.0 / (3.14159265358979323846 / 2) / 400;  // one angle step, in units
  EXPECT_NEAR(top[0], oneStep, 1e-9);
  EXPECT_NEAR(bottom[0], 0.5, 1e-9);
}

// A cone wider at the top is the narrowing cone mirrored top to bottom:
// each row has the radius of its mirrored row, and the normals lean down.
TEST(PrimitivePointTest, ConeWiderAtTheTopMirrorsTheNarrowingCone) {
  const PrimitiveDescription narrowing = Shape(PrimitiveShape::Cylinder, 400, 100, 60);
  const PrimitiveDescription widening = Shape(PrimitiveShape::Cylinder, 400, 100, 60, false, true);
  for (double v : {0.005, 0.3, 0.5, 0.995}) {
    double mirrored[3], point[3], mirroredNormal[3], normal[3];
    PrimitivePoint(narrowing, 0.8, 1 - v, mirrored, mirroredNormal);
    PrimitivePoint(widening, 0.8, v, point, normal);
    EXPECT_NEAR(point[0], mirrored[0], 1e-12) << v;
    EXPECT_NEAR(point[1], -mirrored[1], 1e-12) << v;
    EXPECT_NEAR(point[2], mirrored[2], 1e-12) << v;
    EXPECT_NEAR(normal[1], -mirroredNormal[1], 1e-12) << v;
  }
  double top[3], bottom[3];
  PrimitivePoint(widening, 1.0, 0.5 / 100, top, nullptr);
  PrimitivePoint(widening, 1.0, 99.5 / 100, bottom, nullptr);
  EXPECT_NEAR(top[0], 0.5, 1e-9);
  EXPECT_LT(bottom[0], 0.3);
}

TEST(PrimitiveMeshTest, TessellationFollowsTheTextureSize) {
  const PrimitiveMesh small = BuildPrimitiveMesh(Shape(PrimitiveShape::Sphere, 64, 64));
  const PrimitiveMesh large = BuildPrimitiveMesh(Shape(PrimitiveShape::Sphere, 4096, 4096));
  EXPECT_GT(large.columns, 2 * small.columns);
  EXPECT_GT(large.rows, 2 * small.rows);
  EXPECT_LT(ChordDeviation(2048, 3.14159265358979323846 / large.columns), 0.5);
}

}  // namespace
