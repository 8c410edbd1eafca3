/*
 * Checks a request for a 3D model of a baked texture and writes the model, with an optional check
 * page. CheckModelRequest needs just the paths and options, while WriteModelOutputs needs the
 * finished texture file and the parameters the module handed back. From these it derives the
 * primitive, embeds the image, builds the .glb and, if asked, makes the page from those same
 * bytes. Both report their own errors and return an exit code; the files go through
 * WriteFileSafely.
 */
#include "host/model/model_output.h"
#include "host/files/echoed_text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/files/file_facts.h"
#include "host/files/image_io.h"
#include "host/files/output_file.h"
#include "host/params/run_parameters.h"
#include "host/scripting/command_defaults.h"
#include "host/model/check_page.h"
#include "host/model/gltf_model.h"
#include "host/model/viewer_script.h"

namespace {

// kUsage is for requests that contradict themselves or name the wrong kind of file, kFailed for
// those that cannot be carried out.
enum : int { kOk = 0, kFailed = 1, kUsage = 2 };

void PrintError(const std::string& message) { std::fprintf(stderr, "orbisfold: error: %s\n", Printable(message).c_str()); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The directory is cut off first, so that "a.b/model" has no extension rather than "b/model".
// "Ball.GLB" gives "glb". The cast is needed because tolower is undefined for negative char
// values.
std::string LowerExtension(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Binary mode keeps line-end bytes as they are on Windows. An empty file is read successfully, as
// empty bytes.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *bytes = text.str();
  return bool(in) || in.eof();
}

int32_t IntegerOf(const Descriptor& d, DescriptorKeyID key, int32_t fallback) {
  const DescriptorItem* item = FindItem(d, key);
  return item && item->type == typeInteger ? item->integer : fallback;
}

// The primitive the module baked for, from the parameters it handed back,
// clamped as the engine clamps them; an unknown bake type is a cylinder.
void PrimitiveOfRun(const Descriptor& ranWith, const Document& texture, bool wholeSphere, bool upsideDown,
                    PrimitiveDescription* primitive, ModelFacts* facts) {
  const DescriptorItem* type = FindItem(ranWith, kKeyPrimType);
  // A bake type that is absent or not an enumeration gets a code that matches neither branch
  // below, and so ends as a cylinder.
  const uint32_t code = type && type->type == typeEnumerated ? type->enumValue : FourCharCode("moD0");
  primitive->pictureWidth = texture.width;
  primitive->pictureHeight = texture.height;
  primitive->taperRatio =
      std::clamp(IntegerOf(ranWith, kKeyTaperRatio, 0), kTaperRatioRange.minimum, kTaperRatioRange.maximum);
  facts->segments =
      std::clamp(IntegerOf(ranWith, kKeySubdivide, 1), kSubdivideRange.minimum, kSubdivideRange.maximum);
  if (code == FourCharCode("moD1")) {
    primitive->shape = PrimitiveShape::Sphere;
    primitive->taperRatio = 0;
    primitive->wholeSphere = wholeSphere;
    // Half of a whole-world canvas counts as the picture's width: 4096 becomes 2048. The lower
    // bound matters for a width of 1, where the division gives 0.
    if (wholeSphere) primitive->pictureWidth = std::max(1, texture.width / 2);
    facts->bakeType = "sphere";
  } else if (code == FourCharCode("moD2")) {
    primitive->shape = PrimitiveShape::Globe;
    primitive->taperRatio = 0;
    facts->bakeType = "globe";
  } else {
    primitive->shape = PrimitiveShape::Cylinder;
    // Turning upside down is kept for a cone alone; at taper 0 the flag is dropped.
    primitive->upsideDown = upsideDown && primitive->taperRatio > 0;
    facts->bakeType = primitive->taperRatio > 0 ? "cone" : "cylinder";
  }
  // Copied after the branches, because sphere and globe reset the taper to 0. Copied earlier, a
  // sphere run with a taper of 40 would be recorded with 40.
  facts->taperRatio = primitive->taperRatio;
}

}  // namespace

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     std::string* error) {
  TemporaryOutput temporary;
  if (!temporary.Create(path, error)) return false;
  {
    std::ofstream out(temporary.path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // write() may just fill the stream's buffer. Flushing here brings a full disk to light while
    // it can still be reported, as the destructor would close the file without a word. The block
    // ends before Commit so that the stream is closed by then.
    out.flush();
    if (!out) {
      *error = "cannot write " + Quoted(path) + " (is the disk full?)";
      return false;
    }
  }
  return temporary.Commit(replace, error);
}

int CheckModelRequest(const ModelRequest& request, bool makesTemplate, const std::string& input,
                      bool replace) {
  // An empty model path means no model was asked for, which is fine unless a page was asked for,
  // since the page is made from the model.
  if (request.model.empty()) {
    if (!request.viewPage.empty()) {
      PrintError("--view shows the model that --model writes: give --model too, or run "
                 "'orbisfold view MODEL.glb -o PAGE.html'");
      return kUsage;
    }
    return kOk;
  }
  if (makesTemplate) {
    PrintError("--model wraps the baked texture on its primitive; a template is no texture, so "
               "--model and --template cannot go together");
    return kUsage;
  }
  if (LowerExtension(request.model) != "glb") {
    PrintError("--model writes a binary glTF file: give it a name ending in .glb, not " +
               Quoted(request.model));
    return kUsage;
  }
  // Without this test a build lacking the viewer would get a page with an empty script, because
  // BuildCheckPage accepts a null script.
  if (!request.viewPage.empty() && !ViewerScript()) {
    PrintError("this build of orbisfold has no check page (npm was missing when it was built)");
    return kFailed;
  }
  std::string error;
  // The model's path is checked before the page's, and the first refusal ends the check. An empty
  // page path is skipped, as no page is wanted then.
  for (const std::string& path : {request.model, request.viewPage}) {
    if (!path.empty() && !CheckOutputPath(path, input, replace, &error)) {
      PrintError(error);
      return kFailed;
    }
  }
  return kOk;
}

// The texture must already be complete at `texturePath`, since a PNG or JPEG is read back from
// there. The model is written before the page, so a failure with the page leaves the new model in
// place.
int WriteModelOutputs(const ModelRequest& request, const Descriptor& ranWith,
                      const std::string& texturePath, const Document& texture, bool replace) {
  if (request.model.empty()) return kOk;
  PrimitiveDescription primitive;
  ModelFacts facts;
  PrimitiveOfRun(ranWith, texture, request.wholeSphere, request.upsideDown, &primitive, &facts);

  // The texture goes in as the file just written when glTF takes its
  // format, else as a PNG of the same pixels.
  ModelTexture image;
  image.name = FileNameOf(texturePath);
  image.width = texture.width;
  image.height = texture.height;
  image.hasAlpha = texture.hasTransparency;
  std::string error;
  const std::string extension = LowerExtension(texturePath);
  if (extension == "png" || extension == "jpg" || extension == "jpeg") {
    image.mimeType = extension == "png" ? "image/png" : "image/jpeg";
    if (!ReadWholeFile(texturePath, &image.imageBytes)) {
      PrintError("cannot read back the texture " + Quoted(texturePath) + " for the model");
      return kFailed;
    }
  } else {
    image.mimeType = "image/png";
    TemporaryOutput png;
    // For "ball.glb" this is "ball.glb.png". Commit is not called for this file: it serves to get
    // encoded bytes to read back.
    const std::string pngName = request.model + ".png";
    if (!png.Create(pngName, &error) ||
        !WritePicture(png.path(), pngName, texture, PictureMetadata{}, WriteSettings{}, &error) ||
        !ReadWholeFile(png.path(), &image.imageBytes)) {
      PrintError("cannot encode the texture for the model: " + error);
      return kFailed;
    }
  }

  std::string glb;
  // The order of the operands matters: the write is reached when the build has succeeded, and
  // whichever step fails leaves its message in `error`.
  if (!BuildGlbModel(primitive, image, facts, &glb, &error) ||
      !WriteFileSafely(request.model, glb, replace, &error)) {
    PrintError(error);
    return kFailed;
  }
  if (request.viewPage.empty()) return kOk;
  CheckPageFacts page;
  // Reading the facts back from the new bytes makes the page state what the model itself records,
  // not what this run assumed.
  if (!ReadModelFacts(glb, &page, &error)) {
    PrintError(error);
    return kFailed;
  }
  page.modelName = FileNameOf(request.model);
  if (!WriteFileSafely(request.viewPage, BuildCheckPage(glb, page, ViewerScript()), replace, &error)) {
    PrintError(error);
    return kFailed;
  }
  return kOk;
}
