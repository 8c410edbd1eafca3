// The primitive a texture is baked for, as a triangle mesh whose texture
// coordinates put every texel where the bake took it from. Seen straight
// on (orthographic, looking down -Z), the mesh covers the picture the
// texture was baked from: x from -0.5 to 0.5 across its width, y from
// +h/2 at its top row to -h/2 at its bottom row (h = height / width).
#pragma once

#include <cstdint>
#include <vector>

enum class PrimitiveShape {
  Cylinder,  // a cylinder, or a cone when the taper is above 0
  Sphere,    // the sphere seen from the front: an ellipsoid inscribed in the picture
  Globe,     // the bake's globe: rows kept in place, each row's width a sine arch
};

struct PrimitiveDescription {
  PrimitiveShape shape = PrimitiveShape::Cylinder;
  // The picture seen from the front: the texture's size, but for the whole
  // sphere, whose texture is twice as wide as the baked front half.
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  int32_t taperRatio = 0;     // 0..100, cylinder only: 100 narrows the top to a point
  // Cylinder only: the cone widens towards the top instead (a cup), as the
  // bake of a picture turned upside down and the texture turned back.
  bool upsideDown = false;
  // The whole sphere, with the texture a 2:1 canvas whose middle half holds
  // the baked front half (sphere only).
  bool wholeSphere = false;
};

struct PrimitiveMesh {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // unit, outward, per vertex
  std::vector<float> uvs;        // u, v per vertex; (0, 0) is the texture's top-left corner
  std::vector<uint32_t> indices; // triangles, counter-clockwise seen from outside
  int32_t columns = 0;           // tessellation: quads around ...
  int32_t rows = 0;              // ... and down
};

// The point of the primitive that texture coordinate (u, v) shows, in the
// mesh's units; `normal` receives the outward unit normal when not null.
void PrimitivePoint(const PrimitiveDescription& primitive, double u, double v, double point[3],
                    double normal[3]);

// Builds the mesh, with enough quads that no edge between two vertices
// strays more than half a texel from the true surface.
PrimitiveMesh BuildPrimitiveMesh(const PrimitiveDescription& primitive);

// How far, in texels, a chord over `angle` radians of a circle `radius`
// texels across strays from the arc at most.
double ChordDeviation(double radiusTexels, double angle);
