// `bake --model OUT.glb` and `--view PAGE`: the baked texture on its
// primitive as a glTF model, and its 3D check page, written beside the
// texture after a successful bake.
#pragma once

#include <string>

#include "host/run/document.h"
#include "host/scripting/descriptor.h"

struct ModelRequest {
  std::string model;     // .glb path; empty: none
  std::string viewPage;  // .html path; empty: none
  bool wholeSphere = false;  // the texture is a whole-world canvas
  bool upsideDown = false;   // a cone wider at the top (--top-ratio above 1)
};

// Refuses what cannot work before any bake: a model of a template, a page
// without a model, outputs that exist (unless `replace`) or are an input.
// Returns an exit code (0: fine) after printing the message.
int CheckModelRequest(const ModelRequest& request, bool makesTemplate, const std::string& input,
                      bool replace);

// Writes the model (and the page) for the texture just written at
// `texturePath`, from the parameters the module ran with. Returns an exit
// code after printing any message.
int WriteModelOutputs(const ModelRequest& request, const Descriptor& ranWith,
                      const std::string& texturePath, const Document& texture, bool replace);

// Writes `html` (or any bytes) to `path` the safe way: temporary file,
// then rename. False and a message on failure.
bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     std::string* error);
