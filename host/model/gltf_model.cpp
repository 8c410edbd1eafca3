/*
 * Builds a .glb in memory from a primitive's mesh and an already encoded texture. BuildGlbModel
 * checks its input, has BuildPrimitiveMesh make the geometry, and fills one tinygltf model whose
 * parts refer to each other by index. The helpers append raw bytes to the shared buffer 0,
 * describe them with views and accessors, and return the new index, so that buffer must exist
 * before the first helper runs. The output string is set only on success.
 */
#include "host/model/gltf_model.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include <tiny_gltf.h>

#ifndef ORBISFOLD_VERSION
#define ORBISFOLD_VERSION "0"
#endif

namespace {

// Appends `bytes` to the model's one buffer, 4-byte aligned as glTF asks,
// and returns the index of a new buffer view over them.
int AddBufferView(tinygltf::Model& model, const void* bytes, size_t size, int target) {
  std::vector<unsigned char>& data = model.buffers[0].data;
  while (data.size() % 4 != 0) data.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  // Taken after the padding and before the insert, so it points at the first real byte. If the
  // buffer held 6 bytes, two zeros are added and the view starts at 8.
  view.byteOffset = data.size();
  view.byteLength = size;
  view.target = target;
  const auto* first = static_cast<const unsigned char*>(bytes);
  data.insert(data.end(), first, first + size);
  model.bufferViews.push_back(view);
  return int(model.bufferViews.size() - 1);
}

int AddFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int components,
                     bool withBounds) {
  tinygltf::Accessor accessor;
  accessor.bufferView = AddBufferView(model, values.data(), values.size() * sizeof(float),
                                      TINYGLTF_TARGET_ARRAY_BUFFER);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.count = values.size() / size_t(components);
  accessor.type = components == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC2;
  if (withBounds) {
    // Each bound starts at the opposite extreme so that the first value replaces it. The values
    // are interleaved and i % components picks the axis: with three components, value 4 is the y
    // of vertex 1.
    accessor.minValues.assign(size_t(components), std::numeric_limits<double>::max());
    accessor.maxValues.assign(size_t(components), std::numeric_limits<double>::lowest());
    for (size_t i = 0; i < values.size(); ++i) {
      const size_t c = i % size_t(components);
      accessor.minValues[c] = std::min(accessor.minValues[c], double(values[i]));
      accessor.maxValues[c] = std::max(accessor.maxValues[c], double(values[i]));
    }
  }
  model.accessors.push_back(accessor);
  return int(model.accessors.size() - 1);
}

int AddIndexAccessor(tinygltf::Model& model, const std::vector<uint32_t>& indices, size_t vertices) {
  tinygltf::Accessor accessor;
  accessor.count = indices.size();
  accessor.type = TINYGLTF_TYPE_SCALAR;
  // Indices run from 0 to vertices - 1, so the vertex count decides the width. With 65535 vertices
  // the highest index is 65534, which stays clear of 65535, the 16-bit value glTF reserves for
  // primitive restart. One more vertex switches to 32 bits.
  if (vertices <= 65535) {
    const std::vector<uint16_t> narrow(indices.begin(), indices.end());
    accessor.bufferView = AddBufferView(model, narrow.data(), narrow.size() * sizeof(uint16_t),
                                        TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  } else {
    accessor.bufferView = AddBufferView(model, indices.data(), indices.size() * sizeof(uint32_t),
                                        TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  }
  model.accessors.push_back(accessor);
  return int(model.accessors.size() - 1);
}

}  // namespace

bool BuildGlbModel(const PrimitiveDescription& primitive, const ModelTexture& texture,
                   const ModelFacts& facts, std::string* glb, std::string* error) {
  // The mesh code divides by the picture's width, so a zero must stop here.
  if (primitive.pictureWidth <= 0 || primitive.pictureHeight <= 0) {
    *error = "the texture has no pixels";
    return false;
  }
  if (texture.mimeType != "image/png" && texture.mimeType != "image/jpeg") {
    *error = "a model embeds PNG or JPEG textures only";
    return false;
  }
  const PrimitiveMesh mesh = BuildPrimitiveMesh(primitive);

  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "orbisfold " ORBISFOLD_VERSION;
  // ReadModelFacts looks these up by name, all but segments, under asset.extras.orbisfold. A key
  // renamed only here would quietly read back as its default.
  tinygltf::Value::Object about;
  about["texture"] = tinygltf::Value(texture.name);
  about["width"] = tinygltf::Value(int(texture.width));
  about["height"] = tinygltf::Value(int(texture.height));
  about["bakeType"] = tinygltf::Value(facts.bakeType);
  about["taperRatio"] = tinygltf::Value(int(facts.taperRatio));
  about["segments"] = tinygltf::Value(int(facts.segments));
  about["wholeSphere"] = tinygltf::Value(primitive.wholeSphere);
  tinygltf::Value::Object extras;
  extras["orbisfold"] = tinygltf::Value(about);
  model.asset.extras = tinygltf::Value(extras);
  model.buffers.resize(1);

  tinygltf::Primitive part;
  part.mode = TINYGLTF_MODE_TRIANGLES;
  // Only the positions get bounds, because glTF requires min and max on the POSITION accessor.
  part.attributes["POSITION"] = AddFloatAccessor(model, mesh.positions, 3, true);
  part.attributes["NORMAL"] = AddFloatAccessor(model, mesh.normals, 3, false);
  // v needs no flip: the mesh and glTF both put (0, 0) at the texture's top-left corner.
  part.attributes["TEXCOORD_0"] = AddFloatAccessor(model, mesh.uvs, 2, false);
  part.indices = AddIndexAccessor(model, mesh.indices, mesh.positions.size() / 3);
  part.material = 0;

  tinygltf::Image image;
  image.name = texture.name;
  image.mimeType = texture.mimeType;
  // The image file goes in undecoded. Its target is 0 because it is neither vertex nor index data.
  image.bufferView = AddBufferView(model, texture.imageBytes.data(), texture.imageBytes.size(), 0);
  model.images.push_back(image);

  tinygltf::Sampler sampler;
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
  // The whole sphere's texture meets itself at the back; a half primitive's
  // texture ends at its two edges.
  sampler.wrapS = primitive.wholeSphere ? TINYGLTF_TEXTURE_WRAP_REPEAT : TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  // The top and bottom rows do not meet on any of the shapes; repeating would let linear filtering
  // blend one into the other.
  sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  model.samplers.push_back(sampler);

  tinygltf::Texture gltfTexture;
  gltfTexture.source = 0;
  gltfTexture.sampler = 0;
  model.textures.push_back(gltfTexture);

  // Unlit, so the texture shows as baked; the metal/roughness values are
  // what a renderer without the extension falls back to.
  tinygltf::Material material;
  material.name = "baked texture";
  material.pbrMetallicRoughness.baseColorTexture.index = 0;
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  material.pbrMetallicRoughness.roughnessFactor = 1.0;
  material.doubleSided = !primitive.wholeSphere;  // a half primitive is seen from behind too
  if (texture.hasAlpha) material.alphaMode = "BLEND";
  // The extension has no settings, so an empty object turns it on. It is listed as used but not as
  // required, which lets a reader without it still load the model.
  material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
  model.materials.push_back(material);
  model.extensionsUsed.push_back("KHR_materials_unlit");

  tinygltf::Mesh gltfMesh;
  gltfMesh.name = facts.bakeType;
  gltfMesh.primitives.push_back(part);
  model.meshes.push_back(gltfMesh);

  tinygltf::Node node;
  node.mesh = 0;
  node.name = facts.bakeType;
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The two flags ask for compact JSON and for the binary container, where buffer 0 becomes the
  // binary chunk.
  if (!writer.WriteGltfSceneToStream(&model, out, false, true)) {
    *error = "the model could not be encoded";
    return false;
  }
  *glb = out.str();
  return true;
}
