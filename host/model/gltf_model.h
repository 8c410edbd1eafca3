// A baked texture on its primitive, as a binary glTF 2.0 model (.glb): one
// mesh with positions, normals and texture coordinates, an unlit material
// whose base colour is the texture, embedded as the image file it is.
#pragma once

#include <cstdint>
#include <string>

#include "host/model/primitive_mesh.h"

struct ModelTexture {
  std::string imageBytes;  // a whole PNG or JPEG file
  std::string mimeType;    // "image/png" or "image/jpeg"
  std::string name;        // the texture file's name, shown by viewers
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
};

// What the model remembers of its bake, kept in the asset's extras so a
// viewer can show it.
struct ModelFacts {
  std::string bakeType;  // "cylinder", "cone", "sphere", "globe"
  int32_t taperRatio = 0;
  int32_t segments = 1;
};

// The .glb file's bytes, or false and a message.
bool BuildGlbModel(const PrimitiveDescription& primitive, const ModelTexture& texture,
                   const ModelFacts& facts, std::string* glb, std::string* error);
