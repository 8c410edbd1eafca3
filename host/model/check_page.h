// The 3D check page of a model: one self-contained HTML file holding the
// model (base64), what it shows, and the bundled viewer script.
#pragma once

#include <string>

struct CheckPageFacts {
  std::string modelName;    // the .glb file's name
  std::string textureName;  // the texture's file name
  int width = 0;            // the texture's size
  int height = 0;
  std::string bakeType;     // "cylinder", "cone", "sphere", "globe" or empty
  int taperRatio = 0;
  bool wholeSphere = false;  // the texture is a whole-world canvas
};

// Reads what a .glb model of ours says of its texture (the asset's extras,
// else its first image's name). False and a message when `glb` is not a
// binary glTF 2.0 file.
bool ReadModelFacts(const std::string& glb, CheckPageFacts* facts, std::string* error);

// The page's text. `script` is the bundled viewer.
std::string BuildCheckPage(const std::string& glb, const CheckPageFacts& facts, const char* script);
