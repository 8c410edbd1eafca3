// The public host library: a thin layer over the host's loading, run and
// scripting code, with the command's own parameter and result handling.
#include "orbisfold/host.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <map>
#include <mutex>

#include "host/params/color_option.h"
#if ORBISFOLD_API_FRAMING
#include "host/files/framing.h"
#endif
#include "host/params/info_report.h"
#include "host/params/result_names.h"
#include "host/params/run_parameters.h"
#include "host/loading/module_loader.h"
#include "host/loading/plugin_info.h"
#include "host/photo/pad_unseen.h"
#include "host/photo/photo_library_open.h"
#include "host/run/filter_run.h"
#include "host/scripting/action_file.h"
#include "host/scripting/command_defaults.h"
#include "host/scripting/descriptor_json.h"
#include "host/codes/four_char_code.h"
#include "host/scripting/parameter_names.h"

#ifndef ORBISFOLD_VERSION
#define ORBISFOLD_VERSION "0"
#endif
#ifndef ORBISFOLD_DEFAULT_MODULE
// DefaultPath puts this name behind the library's folder, or returns it alone when the folder is
// unknown.
#define ORBISFOLD_DEFAULT_MODULE "orbisfold.so"
#endif

namespace orbisfold {

// Each Action owns one of these through data_, and copying an Action copies the descriptor, so two
// actions never share one.
struct Action::Data {
  Descriptor descriptor;
};

// Filled by Module::Load. The terminology is kept after loading because named parameters and
// action files are resolved through it later.
struct Module::Impl {
  std::unique_ptr<LoadedModule> loaded;
  ModuleInfo info;
  Terminology terminology;
};

namespace {

// The filter side rectangles are signed 16-bit; more planes than this do
// not fit its per-pixel buffers (as for the command).
constexpr int32_t kMaxSide = 32767;
// CheckImage holds this against the whole plane count, not the colour planes alone.
constexpr int kMaxPlanes = 64;

// "cone" is missing on purpose: ChoicesOf turns it into a cylinder with a taper and names it
// separately in its message.
const std::map<std::string, uint32_t> kPrimTypes = {
    {"cylinder", kPrimTypeCylinder}, {"sphere", kPrimTypeSphere}, {"globe", kPrimTypeGlobe}};
const std::map<std::string, uint32_t> kResamplings = {
    {"none", kResampleNone}, {"bilinear", kResampleBilinear}, {"bicubic", kResampleBicubic}};

// The module keeps process-wide state: one run at a time.
std::mutex& RunLock() {
  // One lock serves all Module objects, so runs through two modules also wait for each other.
  static std::mutex lock;
  return lock;
}

// The map is sorted, so the names come out in alphabetical order: "cylinder, globe, sphere".
std::string Names(const std::map<std::string, uint32_t>& names) {
  std::string text;
  for (const auto& entry : names) text += (text.empty() ? "" : ", ") + entry.first;
  return text;
}

// Turns the caller's typed parameters into choices and stops at the first one refused, with `c`
// possibly half filled. `upsideDown` is written only when a top ratio is given, so the caller must
// set it to false beforehand.
bool ChoicesOf(const Parameters& p, ParameterChoices* c, bool* upsideDown, std::string* error) {
  if (p.type) {
    // A cone is a cylinder with a taper, which must then be given.
    const bool cone = *p.type == "cone";
    auto found = kPrimTypes.find(cone ? "cylinder" : *p.type);
    if (found == kPrimTypes.end()) {
      *error = "type '" + *p.type + "' is not one of cone, " + Names(kPrimTypes);
      return false;
    }
    if (cone && !p.taper && !p.topRatio) {
      *error = "type 'cone' needs the taper (" + RangeText(kTaperRatioRange) + ") or the top ratio";
      return false;
    }
    c->primType = found->second;
  }
  if (p.topRatio) {
    if (p.taper) {
      *error = "give the taper or the top ratio, not both";
      return false;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(*p.topRatio >= 0.0 && *p.topRatio <= kMaxTopRatio)) {
      *error = "the top ratio is " + std::to_string(*p.topRatio) + "; it must be 0 to " +
               std::to_string(int(kMaxTopRatio));
      return false;
    }
    // A top ratio becomes a taper plus a flag. When the flag is set, RunOnDocument turns the
    // picture over before the filter and back afterwards.
    const ConeOfTopRatio cone = ConeFromTopRatio(*p.topRatio);
    c->taperRatio = cone.taperRatio;
    *upsideDown = cone.upsideDown;
  }
  if (p.resample) {
    auto found = kResamplings.find(*p.resample);
    if (found == kResamplings.end()) {
      *error = "resample '" + *p.resample + "' is not one of " + Names(kResamplings);
      return false;
    }
    c->interpolation = found->second;
  }
  if (p.subdivide) {
    if (!kSubdivideRange.Holds(*p.subdivide)) {
      *error = "subdivide is " + std::to_string(*p.subdivide) + "; it must be " +
               RangeText(kSubdivideRange);
      return false;
    }
    c->subdivide = *p.subdivide;
  }
  // This cannot overwrite the taper taken from a top ratio, because giving both was refused above.
  if (p.taper) {
    if (!kTaperRatioRange.Holds(*p.taper)) {
      *error = "taper is " + std::to_string(*p.taper) + "; it must be " +
               RangeText(kTaperRatioRange);
      return false;
    }
    c->taperRatio = *p.taper;
  }
  c->wrap = p.wrap;
  c->makeTemplate = p.makeTemplate;
  c->entireImage = p.entireImage;
  return true;
}

int16_t ModeCode(ImageMode mode) {
  switch (mode) {
    case ImageMode::Grayscale: return plugInModeGrayScale;
    case ImageMode::Rgb: return plugInModeRGBColor;
    case ImageMode::Cmyk: return plugInModeCMYKColor;
    case ImageMode::Multichannel: return plugInModeMultichannel;
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return plugInModeRGBColor;
}

// Colour planes without transparency; 0 means that the mode sets no count of its own, and
// CheckImage then skips the comparison.
int PlanesOfMode(ImageMode mode) {
  switch (mode) {
    case ImageMode::Grayscale: return 1;
    case ImageMode::Rgb: return 3;
    case ImageMode::Cmyk: return 4;
    case ImageMode::Multichannel: return 0;
  }
  return 0;
}

// The byte count is a parameter of its own because Bake's pixels lie outside `image`. The sides
// are checked first, so the products below are made from positive, bounded numbers.
bool CheckImage(const Image& image, size_t pixelBytes, std::string* error) {
  if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
    *error = "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " pixels; each side must be 1 to " + std::to_string(kMaxSide);
    return false;
  }
  const int modePlanes = PlanesOfMode(image.mode);
  if (modePlanes != 0 && image.colorPlanes != modePlanes) {
    *error = "the mode has " + std::to_string(modePlanes) + " colour planes, not " +
             std::to_string(image.colorPlanes);
    return false;
  }
  // For Multichannel this is the only limit on the planes, as the mode check above lets any count
  // through.
  if (image.colorPlanes < 1 || image.planes() > kMaxPlanes) {
    *error = "the picture has " + std::to_string(image.planes()) + " planes; the filter takes 1 to " +
             std::to_string(kMaxPlanes);
    return false;
  }
  // Multiplied as size_t, since 46341 x 46341 already overflows 32 bits signed. A 100 x 50 RGB
  // picture with transparency has 5000 pixels and must hold 5000 x 4 = 20000 bytes.
  const size_t pixels = size_t(image.width) * size_t(image.height);
  if (pixelBytes != pixels * size_t(image.planes())) {
    *error = "the picture holds " + std::to_string(pixelBytes) + " bytes, not " +
             std::to_string(pixels * size_t(image.planes())) + " (" + std::to_string(image.width) + " x " +
             std::to_string(image.height) + " x " + std::to_string(image.planes()) + ")";
    return false;
  }
  // An empty selection means that there is none; otherwise it has one byte per pixel, whatever the
  // number of planes.
  if (!image.selection.empty() && image.selection.size() != pixels) {
    *error = "the selection holds " + std::to_string(image.selection.size()) + " bytes, not one per pixel (" +
             std::to_string(pixels) + ")";
    return false;
  }
  return true;
}

#if ORBISFOLD_API_FRAMING
// The framing as the command's options hold it, and the combinations its
// argument parser refuses there.
bool FramingOf(const Framing& f, FramingOptions* o, std::string* error) {
  // The chain reports only the first conflict it meets. It tells success from failure by the
  // message alone, so `error` must be empty on entry. The ranges of fuzz and scale are negated
  // comparisons, which refuse NaN as well.
  if (!f.crop.empty() && f.autoCrop) *error = "crop and autoCrop exclude each other";
  else if (!f.select.empty() && (!f.crop.empty() || f.autoCrop || f.scale || !f.size.empty()))
    *error = "select keeps the rest of the picture: it excludes crop, autoCrop, scale and size";
  else if (f.scale && !f.size.empty()) *error = "scale and size exclude each other";
  else if (f.fuzz && !f.autoCrop) *error = "fuzz is the tolerance of autoCrop, which is not asked for";
  else if (f.fuzz && !(*f.fuzz >= 0.0 && *f.fuzz < 100.0)) *error = "fuzz must be from 0 to below 100 (per cent)";
  else if (f.scale && !(*f.scale >= 0.001 && *f.scale <= 100.0)) *error = "scale must be 0.001 to 100";
  else if (!f.size.empty() && f.size.find('+') != std::string::npos) *error = "size takes WIDTHxHEIGHT, not a box";
  if (!error->empty()) return false;
  o->crop = f.crop;
  o->autoCrop = f.autoCrop;
  o->fuzz = f.fuzz;
  o->select = f.select;
  o->scale = f.scale;
  o->size = f.size;
  o->worldMap = f.worldMap;
  // The copied options still have to pass the check shared with the framing code, which writes its
  // own message.
  return CheckFramingOptions(*o, error);
}
#else
// A build without the picture library has no framing.
struct FramingOptions {
  // The one option RunOnDocument reads directly; nothing sets it in this build, so the world map
  // steps are skipped.
  bool worldMap = false;
};
bool FramingOf(const Framing& f, FramingOptions*, std::string* error) {
  if (f.any()) *error = "framing needs the picture library, which this build lacks";
  return !f.any();
}
// Lets RunOnDocument compile unchanged. It is not reached, because FramingOf has by then refused
// any framing.
bool FramePicture(const FramingOptions&, const std::string&, Document*, std::vector<std::string>*, bool*,
                  std::string*) {
  return true;
}
// Not reached either, as worldMap stays false.
bool PlaceOnWorldMap(Document*, std::string*) { return true; }
#endif

// Builds the public description from the module's properties and its terminology.
ModuleInfo InfoOf(const std::string& path, const PluginProperties& p, const Terminology& t) {
  ModuleInfo info;
  info.path = path;
  info.name = p.name;
  info.category = p.category;
  // A module that names no entry point is shown with the default one rather than with an empty
  // name.
  info.entryPoint = p.entryPoint.empty() ? kDefaultEntryPointName : p.entryPoint;
  info.modes = p.modeNames;
  info.eventName = t.eventName;
  for (const TerminologyParameter& parameter : t.parameters) {
    ParameterInfo entry;
    entry.name = parameter.name;
    entry.key = FourCharCodeText(parameter.key);
    // A parameter's type may be the ID of an enumeration. If the terminology has one with that ID,
    // the entry lists its value names; if not, the type is shown as its four-character code.
    if (const TerminologyEnumeration* e = FindEnumeration(t, parameter.type)) {
      entry.type = "enum";
      for (const TerminologyEnumerator& value : e->enumerators) entry.values.push_back(value.name);
    } else {
      entry.type = FourCharCodeText(parameter.type);
    }
    info.parameters.push_back(entry);
  }
  info.json = InfoReportJson(path, p, t);
  return info;
}

}  // namespace

// Reads the mode from the plane count, with an even count up to 4 meaning a last plane of
// transparency. Four planes are therefore RGB with transparency, never CMYK: a caller with CMYK
// pixels must set the mode itself. Five planes become Multichannel with five colour planes and no
// transparency. The size of `pixels` is not compared here; CheckImage does that when the picture
// is run.
Image Image::FromPlanes(int32_t width, int32_t height, int planes, std::vector<uint8_t> pixels) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  switch (planes) {
    case 1: image.mode = ImageMode::Grayscale; image.colorPlanes = 1; break;
    case 2: image.mode = ImageMode::Grayscale; image.colorPlanes = 1; image.transparency = true; break;
    case 3: image.mode = ImageMode::Rgb; image.colorPlanes = 3; break;
    case 4: image.mode = ImageMode::Rgb; image.colorPlanes = 3; image.transparency = true; break;
    default: image.mode = ImageMode::Multichannel; image.colorPlanes = planes; break;
  }
  return image;
}

Action::Action() : data_(std::make_unique<Data>()) {}
// Defined here, where Data is complete, because unique_ptr needs the full type to delete it.
Action::~Action() = default;
Action::Action(const Action& other) : data_(std::make_unique<Data>(*other.data_)) {}
// Assigns into the Data already owned, so references to this action's descriptor stay valid and
// assigning an action to itself does no harm.
Action& Action::operator=(const Action& other) {
  *data_ = *other.data_;
  return *this;
}

bool Action::ToText(std::string* text, std::string* error) const {
  return DescriptorToActionText(data_->descriptor, text, error);
}

bool Action::FromText(const std::string& text, Action* action, std::string* error) {
  return DescriptorFromActionText(text, &action->data_->descriptor, error);
}

// Reads without a module's terminology; Module::ReadAction passes its own along.
bool Action::Read(const std::string& path, Action* action, std::string* error) {
  return ReadActionFile(path, &action->data_->descriptor, error);
}

bool Action::Write(const std::string& path, std::string* error) const {
  return WriteActionFile(path, data_->descriptor, error);
}

Module::Module(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Destroying Impl also releases the LoadedModule it owns, so nothing taken from the module by
// reference may be used afterwards.
Module::~Module() = default;

// Loads the module's code first, then reads what it declares from the same path. Messages are
// gathered in a local string because `error` may be null. If the second step fails, `impl` goes
// out of scope and takes the loaded module with it.
std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
  std::string message;
  auto impl = std::make_unique<Impl>();
  impl->loaded = LoadedModule::Load(path, &message);
  if (!impl->loaded) {
    if (error) *error = "cannot load the filter module '" + path + "': " + message;
    return nullptr;
  }
  PluginProperties properties;
  Terminology terminology;
  if (!ReadModuleInfo(path, &properties, &terminology, &message)) {
    if (error) *error = "cannot read what the filter module '" + path + "' declares: " + message;
    return nullptr;
  }
  impl->info = InfoOf(path, properties, terminology);
  impl->terminology = terminology;
  return std::unique_ptr<Module>(new Module(std::move(impl)));
}

// Same as Action::Read, but the reader also gets this module's terminology.
bool Module::ReadAction(const std::string& path, Action* action, std::string* error) const {
  return ReadActionFile(path, &action->data().descriptor, error, &impl_->terminology);
}

bool Module::WriteAction(const std::string& path, const Action& action, std::string* error) const {
  return WriteActionFile(path, action.data().descriptor, error, &impl_->terminology);
}

namespace {

// The folder of this library, where the module and the photo library are
// installed, as they are built beside it; empty when unknown.
std::string FolderOfThisLibrary() {
  // dladdr finds the library that holds a given address; DefaultPath serves as an address inside
  // this one.
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&Module::DefaultPath), &self) == 0 || !self.dli_fname) return {};
  // The loader names the library by the run path it was found through
  // (".../orbisfold/../../../orbisfold/..."); the real path reads better.
  std::string file = self.dli_fname;
  // Given a null buffer, realpath allocates the result, which has to be freed here. If it fails,
  // the loader's name is used as it is.
  if (char* real = realpath(self.dli_fname, nullptr)) {
    file = real;
    std::free(real);
  }
  // "/opt/lib/name.so" gives "/opt/lib"; a name without a slash gives the current folder.
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Opens the library on the first call and keeps the answer for the life of the process. A failure
// is kept too: later calls repeat the first reason and do not try again. `error` is written only
// on failure and must not be null.
const PhotoLibrary* LoadPhotoLibrary(std::string* error) {
  static std::string reason;
  static const PhotoLibrary* library = [] {
    return OpenPhotoLibrary(FolderOfThisLibrary() + "/" + kPhotoLibraryFile, &reason);
  }();
  if (!library)
    *error = "photos need the photo library " + std::string(kPhotoLibraryFile) + " and OpenCV: " + reason;
  return library;
}

// Copies pixels and selection, so changes to the document do not reach the image. The background
// is not carried over; RunOnDocument applies that itself.
Document DocumentOf(const Image& image) {
  Document document;
  document.width = image.width;
  document.height = image.height;
  document.imageMode = ModeCode(image.mode);
  document.colorPlanes = int16_t(image.colorPlanes);
  document.hasTransparency = image.transparency;
  document.pixels.assign(image.pixels.begin(), image.pixels.end());
  document.selection = image.selection;
  return document;
}

// What the photos do not show, padded as the command pads it.
void PadUnseenImage(Image* image) {
  Document document = DocumentOf(*image);
  PadUnseen(&document);
  // Copies back into the image's existing buffer without resizing it, which relies on the padding
  // leaving the size of the picture alone.
  std::copy(document.pixels.begin(), document.pixels.end(), image->pixels.begin());
}

// Swaps whole rows from the outside inwards. With a height of 5, rows 0 and 4 and then 1 and 3
// change places, and row 2 stays. A second call restores the picture, which RunPhoto relies on.
void TurnRowsOver(Image* image) {
  const size_t row = size_t(image->width) * size_t(image->planes());
  for (int32_t top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(image->pixels.begin() + top * row, image->pixels.begin() + (top + 1) * row,
                     image->pixels.begin() + bottom * row);
}

}  // namespace

std::string Module::DefaultPath() {
  // The module is installed beside this library, as it is built beside it.
  const std::string folder = FolderOfThisLibrary();
  if (folder.empty()) return ORBISFOLD_DEFAULT_MODULE;
  return folder + "/" + ORBISFOLD_DEFAULT_MODULE;
}

// The reference is valid for as long as the Module lives.
const ModuleInfo& Module::info() const { return impl_->info; }

namespace {

// The run of Run and Bake: `pixels` (the picture's bytes) are copied into
// the document the filter changes; `keptPixels`, when set, stays unchanged
// through the run, so the input is read from there with no copy of its own.
// On success the baked pixels are left in `document`.
RunOutcome RunOnDocument(Module::Impl& impl, const Image& image, const uint8_t* pixels, size_t pixelBytes,
                         const uint8_t* keptPixels, const RunSettings& settings, Document* result) {
  // An early return hands back this outcome with a message set. The parameters, picture, framing
  // and budget are all checked before any pixels are copied.
  RunOutcome outcome;
  ParameterChoices choices;
  bool upsideDown = false;
  if (!ChoicesOf(settings.parameters, &choices, &upsideDown, &outcome.message)) return outcome;
  if (!CheckImage(image, pixelBytes, &outcome.message)) return outcome;
  FramingOptions framing;
  if (!FramingOf(settings.framing, &framing, &outcome.message)) return outcome;
  // A budget of 0 is allowed and leaves the run's own default limit in place.
  if (settings.memoryBudget < 0) {
    outcome.message = "the memory budget must not be negative";
    return outcome;
  }

  Document& document = *result;
  document.width = image.width;
  document.height = image.height;
  document.imageMode = ModeCode(image.mode);
  document.colorPlanes = int16_t(image.colorPlanes);
  document.hasTransparency = image.transparency;
  document.pixels.assign(pixels, pixels + pixelBytes);  // the picture stays as it was unless the run succeeds
  document.selection = image.selection;
  // Framing may change the document's size, so from here on the sizes come from `document`, not
  // from `image`.
  if (settings.framing.any()) {
    bool usage = false;
    if (!FramePicture(framing, "the picture", &document, &outcome.notes, &usage, &outcome.message)) return outcome;
  }
  // The default goes in first, so that a background given with the picture replaces it.
  SetDefaultBackground(&document);
  if (!image.background.empty() && !ApplyBackground(image.background, &document, &outcome.message)) {
    outcome.message = "background: " + outcome.message;
    return outcome;
  }

  // The settings are laid over each other in order: the recorded action, the named assignments as
  // listed, then the typed choices. A later step can replace what an earlier one set, so the order
  // decides which wins.
  Descriptor descriptor;
  if (settings.play) descriptor = settings.play->data().descriptor;
  for (const std::string& assignment : settings.parameters.named) {
    std::string error;
    if (!ApplyNamedParameter(impl.terminology, assignment, &descriptor, &error)) {
      outcome.message = "'" + assignment + "': " + error;
      return outcome;
    }
  }
  ApplyChoices(choices, &descriptor);
  // The command's defaults fill only what nobody set.
  FillCommandDefaults(&descriptor);
  // Checked on the finished descriptor, since the type may have come from the action, an
  // assignment, a choice or the defaults. A missing type is refused; a missing template item
  // counts as no template.
  if (framing.worldMap) {
    const DescriptorItem* type = FindItem(descriptor, kKeyPrimType);
    const DescriptorItem* makeTemplate = FindItem(descriptor, kKeyMakeTemplate);
    if (!type || type->enumValue != kPrimTypeSphere || (makeTemplate && makeTemplate->boolean)) {
      outcome.message = "the world map places the texture of a sphere: bake type sphere, without the template";
      return outcome;
    }
  }
  // The filter gets the cone with its picture turned over, and the result is turned back after the
  // run.
  if (upsideDown) TurnUpsideDown(&document);

  // Remembers a cancel once it is seen: the caller is not asked again, and the run counts as
  // cancelled even if the filter itself reports success.
  bool cancelSeen = false;
  RunOptions run;
  run.personality = HostPersonality::Full;
  if (settings.memoryBudget > 0) run.maxSpace = settings.memoryBudget;
  run.play = descriptor;
  run.playInfo = plugInDialogDontDisplay;
  // The kept pixels are the input only while the document still holds them
  // as they are: framing and turning make a picture of their own.
  run.sourcePixels = settings.framing.any() || upsideDown ? nullptr : keptPixels;
  if (settings.cancelRequested) {
    run.cancelRequested = [&] {
      cancelSeen = cancelSeen || settings.cancelRequested();
      return cancelSeen;
    };
  }
  run.progress = settings.progress;

  // Held until the function returns. Callbacks made during RunFilter run under this lock, so they
  // must not start another run on the same thread.
  std::lock_guard<std::mutex> hold(RunLock());
  // Every run starts from the module's defaults, as a run of the command
  // does: what an earlier run set is not carried over.
  Handle& kept = impl.loaded->parameters();
  // `kept` is a reference to the module's own handle, so setting it to null clears the stored one;
  // otherwise the next run would find a handle already disposed of.
  if (kept) {
    HostDisposeOwnedHandle(kept);
    kept = nullptr;
  }
  const RunResult ran = RunFilter(*impl.loaded, document, run);
  // The filter's own error code goes before the cancel code when both are present.
  if (ran.result != noErr || cancelSeen) {
    outcome.resultCode = ran.result != noErr ? int(ran.result) : int(userCanceledErr);
    outcome.message = "the filter failed: " + ::DescribeResult(OSErr(outcome.resultCode));
    return outcome;
  }
  // Skipped when the run fails, as the callers then drop the document.
  if (upsideDown) TurnUpsideDown(&document);
  if (framing.worldMap && !PlaceOnWorldMap(&document, &outcome.message)) return outcome;
  // Hands back the parameters the filter recorded as an Action, which a later run can take through
  // settings.play.
  if (ran.recorded) {
    outcome.recorded.emplace();
    outcome.recorded->data().descriptor = *ran.recorded;
  }
  return outcome;
}

}  // namespace

// The caller's image is written only after success, so a refused, failed or cancelled run leaves
// it unchanged.
RunOutcome Module::Run(Image& image, const RunSettings& settings) {
  Document document;
  RunOutcome outcome =
      RunOnDocument(*impl_, image, image.pixels.data(), image.pixels.size(), nullptr, settings, &document);
  if (outcome.ok()) {
    // The sides are copied as well as the pixels because framing may have changed them.
    image.width = document.width;
    image.height = document.height;
    image.pixels.assign(document.pixels.begin(), document.pixels.end());
    // An image that came without a selection goes back without one.
    if (!image.selection.empty()) image.selection = document.selection;
  }
  return outcome;
}

// Leaves the result in the document and hands out a pointer to it instead of a copy. `pixels` must
// hold width x height x planes bytes, as no separate size is passed to compare with, and must stay
// unchanged during the call.
RunOutcome Module::Bake(const Image& image, const uint8_t* pixels, BakedPixels* baked, const RunSettings& settings) {
  // Computed before CheckImage has seen the picture: a negative side turned into size_t would be
  // huge, so it counts as 0 and is refused later.
  const size_t bytes = size_t(std::max(image.width, 0)) * size_t(std::max(image.height, 0)) *
                       size_t(std::max(image.planes(), 0));
  auto document = std::make_shared<Document>();
  // A null pointer is passed with 0 bytes, which CheckImage refuses, as a valid picture has at
  // least one.
  RunOutcome outcome = RunOnDocument(*impl_, image, pixels, pixels ? bytes : 0, pixels, settings, document.get());
  if (outcome.ok()) {
    baked->data = document->pixels.data();
    baked->size = document->pixels.size();
    baked->width = document->width;
    baked->height = document->height;
    // The owner keeps the document alive, so `data` is valid only while it is held. It is moved
    // last because the lines above still read through `document`.
    baked->owner = std::move(document);
  }
  return outcome;
}

// Has the photo library work out a front view and the shape's measurements, runs the filter on
// that view, then pads what the photo did not show. The estimate and the new picture reach the
// caller only at the end.
RunOutcome Module::RunPhoto(Image& image, const RunSettings& settings, const PhotoSettings& photo,
                            PhotoEstimate* estimate) {
  RunOutcome outcome;
  if (!CheckImage(image, image.pixels.size(), &outcome.message)) return outcome;
  const std::map<std::string, PhotoShape> shapes = {
      {"cylinder", PhotoShape::Cylinder}, {"cone", PhotoShape::Cone}, {"sphere", PhotoShape::Sphere}};
  const auto shape = shapes.find(photo.type);
  if (shape == shapes.end()) {
    outcome.message = "a photo's type '" + photo.type + "' is not one of cone, cylinder, sphere";
    return outcome;
  }
  // The negated comparison refuses NaN along with 0 and negative values.
  if (!(photo.lens > 0)) {
    outcome.message = "a photo's lens must be above 0 mm";
    return outcome;
  }
  const PhotoLibrary* library = LoadPhotoLibrary(&outcome.message);
  if (!library) return outcome;
  PhotoRequest request;
  request.shape = shape->second;
  // Scales the lens by the ratio of the picture's diagonal to that of a 36 x 24 mm frame. For 50
  // mm and 6000 x 4000 pixels that is 50 x 7211 / 43.27, about 8333 pixels.
  request.focalPixels = photo.lens * std::hypot(double(image.width), double(image.height)) / std::hypot(36.0, 24.0);
  // Only values the caller gave are set; the others keep the request's own defaults.
  if (photo.distance) request.distance = *photo.distance;
  if (photo.elevation) request.elevation = *photo.elevation;
  if (photo.topRatio) request.topRatio = *photo.topRatio;
  if (photo.object) request.object = PixelBox{(*photo.object)[0], (*photo.object)[1], (*photo.object)[2], (*photo.object)[3]};
  request.evenLight = photo.evenLight;
  PhotoView view;
  if (!library->correctPhoto(DocumentOf(image), request, &view, nullptr, &outcome.message)) return outcome;

  const PhotoEstimate fit{view.estimate.distance, view.estimate.elevation, view.estimate.roll,
                          view.estimate.topRatio, request.shape == PhotoShape::Cone ? TaperOfTopRatio(view.estimate.topRatio) : 0};
  // A cone wider at the top is run with its rows turned over, here on the Image rather than
  // through RunOnDocument's own flag.
  const bool upsideDown = request.shape == PhotoShape::Cone && fit.topRatio > 1;
  // The front view is a new picture, with its mode taken from its plane count. Of the original
  // only the background is carried over.
  Image front = Image::FromPlanes(view.front.width, view.front.height, view.front.planes(),
                                  std::vector<uint8_t>(view.front.pixels.begin(), view.front.pixels.end()));
  front.background = image.background;
  if (upsideDown) TurnRowsOver(&front);
  RunSettings run = settings;
  // The caller's type and taper are replaced by the photo's. A cone runs as a cylinder with the
  // fitted taper, while cylinders and spheres get 0.
  run.parameters.type = request.shape == PhotoShape::Sphere ? "sphere" : "cylinder";
  run.parameters.taper = fit.taper;
  outcome = Run(front, run);
  if (!outcome.ok()) return outcome;
  // Turned back before padding, so that the padding works on the picture the right way up.
  if (upsideDown) TurnRowsOver(&front);
  PadUnseenImage(&front);
  // Every failure returns before this line, so the caller's photo is still intact then.
  image = std::move(front);
  if (estimate) *estimate = fit;
  return outcome;
}

// Bakes each photo by itself with RunPhoto, then joins the textures. The first photo that fails
// ends the work, and `whole`, `turns` and `notes` are written only after the join succeeds.
RunOutcome Module::RunAround(const std::vector<Image>& photos, const RunSettings& settings,
                             const PhotoSettings& photo, Image* whole, std::vector<double>* turns,
                             std::vector<std::string>* notes) {
  RunOutcome outcome;
  if (photos.size() < 2 || photos.size() > 8) {
    outcome.message = "one texture all the way round takes 2 to 8 photos, not " + std::to_string(photos.size());
    return outcome;
  }
  std::vector<Document> textures;
  for (const Image& one : photos) {
    // A copy, because RunPhoto replaces the picture it is given.
    Image texture = one;
    outcome = RunPhoto(texture, settings, photo);
    if (!outcome.ok()) return outcome;
    textures.push_back(DocumentOf(texture));
  }
  // Pointers are taken only once `textures` is complete; growing the vector could move the
  // documents and leave earlier pointers dangling.
  std::vector<const Document*> views;
  for (const Document& texture : textures) views.push_back(&texture);
  const PhotoLibrary* library = LoadPhotoLibrary(&outcome.message);
  Document joined;
  std::vector<double> found;
  std::vector<std::string> said;
  if (!library || !library->bakeAround(views, &joined, &found, &said, &outcome.message)) return outcome;
  PadUnseen(&joined);
  *whole = Image::FromPlanes(joined.width, joined.height, joined.planes(),
                             std::vector<uint8_t>(joined.pixels.begin(), joined.pixels.end()));
  // Both lists are optional, and a null pointer skips them. The outcome returned is that of the
  // last photo's run.
  if (turns) *turns = found;
  if (notes) *notes = said;
  return outcome;
}

// The message goes through a local string so that `error` may be null.
bool ParseColor(const std::string& text, std::vector<uint8_t>* values, std::string* error) {
  std::string message;
  if (ParseColorText(text, values, &message)) return true;
  if (error) *error = message;
  return false;
}

// The leading :: picks the host's function; without it this one would call itself without end.
std::string DescribeResult(int resultCode) { return ::DescribeResult(OSErr(resultCode)); }

// Points to a string literal, so the caller must not free it.
const char* Version() { return ORBISFOLD_VERSION; }

}  // namespace orbisfold
