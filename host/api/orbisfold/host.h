// The Orbisfold host as a library, for programs that bake pictures
// themselves: load the filter module, describe a picture, run the bake,
// record its parameters and play them back.
//
//   std::string error;
//   auto module = orbisfold::Module::Load(orbisfold::Module::DefaultPath(), &error);
//   orbisfold::Image image = orbisfold::Image::Rgb(width, height, pixels);
//   orbisfold::RunSettings settings;
//   settings.parameters.type = "sphere";
//   orbisfold::RunOutcome outcome = module->Run(image, settings);  // in place
//   if (!outcome.ok()) ... outcome.message ...
//
// The module runs behind the same shared-library boundary as for the
// orbisfold command, driven through the same selectors, so a bake gives the
// bytes the command gives. The module keeps process-wide state and is not
// re-entrant: one Run at a time per process (Run serialises callers).
// Callbacks are called on the thread that called Run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#define ORBISFOLD_API
#else
#define ORBISFOLD_API __attribute__((visibility("default")))
#endif

namespace orbisfold {

enum class ImageMode {
  Grayscale,     // 1 colour plane
  Rgb,           // 3
  Cmyk,          // 4; colour values as stored, 0 is no ink
  Multichannel,  // any count
};

// A picture as the host hands it to the filter: 8-bit interleaved planes,
// row-major, the colour planes first and then, when `transparency` is
// set, one transparency plane.
struct ORBISFOLD_API Image {
  int32_t width = 0;
  int32_t height = 0;
  ImageMode mode = ImageMode::Rgb;
  int colorPlanes = 3;
  bool transparency = false;
  std::vector<uint8_t> pixels;     // width * height * planes() bytes
  std::vector<uint8_t> selection;  // width * height bytes, nonzero selected; empty: all
  // The fill colour, in the picture's own colour planes; empty: white
  // (no ink for CMYK). Up to four values.
  std::vector<uint8_t> background;

  int planes() const { return colorPlanes + (transparency ? 1 : 0); }
  // A picture of the mode that `planes` interleaved planes suggest, as the
  // command reads files: 1 gray, 2 gray and transparency, 3 RGB, 4 RGB and
  // transparency, more: multichannel.
  static Image FromPlanes(int32_t width, int32_t height, int planes, std::vector<uint8_t> pixels);
};

// The filter's parameters. A value left unset has the command's default
// (a straight cylinder of one segment, no resampling, no wrap, no
// template), or what a played action set. Each run starts afresh: nothing
// of an earlier run is carried over.
struct ORBISFOLD_API Parameters {
  std::optional<std::string> type;      // "cylinder", "cone" (needs taper or topRatio), "sphere" or "globe"
  std::optional<int> subdivide;         // 1 to 24
  std::optional<int> taper;             // 0 to 100
  // The cone's top width over its bottom width, 0 to 100, instead of the
  // taper: above 1 (wider at the top) the picture is baked upside down and
  // the texture turned back, as the command does.
  std::optional<double> topRatio;
  std::optional<std::string> resample;  // "none", "bilinear" or "bicubic"
  std::optional<bool> wrap;
  std::optional<bool> makeTemplate;
  std::optional<bool> entireImage;
  // Parameters by the module's scripting names, as the command's --param
  // takes them: "taperratio=40", "primtype=sphere". Applied after a played
  // action and before the fields above.
  std::vector<std::string> named;
};

// The picture framed before the bake and the canvas after it, as the
// command's options of the same names do it (the pixel work is the
// picture library's, installed beside this library).
struct ORBISFOLD_API Framing {
  std::string crop;              // "WxH+X+Y": bake only this box; the texture has its size
  bool autoCrop = false;         // crop to the object (transparency, else a uniform backdrop)
  std::optional<double> fuzz;    // the tolerance of autoCrop, in per cent [20]
  std::string select;            // "WxH+X+Y": bake only this box, in place
  std::optional<double> scale;   // resize by this factor before the bake
  std::string size;              // "WxH": resize to this size before the bake
  bool worldMap = false;         // a sphere's texture in the middle of a 2:1 canvas

  bool any() const {
    return !crop.empty() || autoCrop || fuzz || !select.empty() || scale || !size.empty() || worldMap;
  }
};

// A recorded run: the parameters the module handed back, as an action
// file holds them. Opaque; read and written as action files.
class ORBISFOLD_API Action {
 public:
  Action();
  ~Action();
  Action(const Action&);
  Action& operator=(const Action&);

  // The action file's text (JSON), and back. False with a message.
  bool ToText(std::string* text, std::string* error) const;
  static bool FromText(const std::string& text, Action* action, std::string* error);
  // Action files: written through a temporary file that is renamed.
  static bool Read(const std::string& path, Action* action, std::string* error);
  bool Write(const std::string& path, std::string* error) const;

  struct Data;
  Data& data() { return *data_; }
  const Data& data() const { return *data_; }

 private:
  std::unique_ptr<Data> data_;
};

struct ORBISFOLD_API RunSettings {
  Parameters parameters;
  Framing framing;
  // Played first; `parameters` override its keys.
  std::optional<Action> play;
  // Memory budget offered to the filter; 0: what the whole picture needs in
  // one band. A picture larger than the budget is baked in bands, with the
  // same result.
  int32_t memoryBudget = 0;
  // Polled during the run on the calling thread, at least every few
  // milliseconds' worth of samples; true cancels the run.
  std::function<bool()> cancelRequested;
  // Progress as the module reports it; may be empty.
  std::function<void(int32_t done, int32_t total)> progress;
};

struct ORBISFOLD_API RunOutcome {
  int resultCode = 0;     // the module's result code; 0 success, -128 cancelled
  std::string message;    // what went wrong, empty on success
  std::optional<Action> recorded;  // the parameters of a successful run

  // What framing found, as the command prints it ("auto-crop: 320x384+48+48
  // of the picture (from ...)").
  std::vector<std::string> notes;

  bool ok() const { return resultCode == 0 && message.empty(); }
  bool cancelled() const { return resultCode == -128; }
};

// The pixels of a bake, held for as long as `owner` (or a copy of it) is
// kept: data() stays valid, and the bytes may be changed, until then.
struct ORBISFOLD_API BakedPixels {
  uint8_t* data = nullptr;
  size_t size = 0;
  // The result's size, which framing may make other than the picture's.
  int32_t width = 0;
  int32_t height = 0;
  std::shared_ptr<void> owner;
};

// One parameter of the module's scripting terminology.
struct ORBISFOLD_API ParameterInfo {
  std::string name;                 // "taperratio"
  std::string key;                  // four characters, "tapE"
  std::string type;                 // "long", "bool" or "enum"
  std::vector<std::string> values;  // enumerator names of an enumerated parameter
};

// What a module declares about itself.
struct ORBISFOLD_API ModuleInfo {
  std::string path;
  std::string name;        // menu name
  std::string category;    // menu category
  std::string entryPoint;
  std::vector<std::string> modes;
  std::string eventName;   // the scripting event
  std::vector<ParameterInfo> parameters;
  std::string json;        // all of it, as `orbisfold info --json` prints it
};

// A phone's photo of a can, a cup or a ball (Linux builds, with OpenCV):
// what is known of it before the fit. Unset values are fitted.
struct ORBISFOLD_API PhotoSettings {
  std::string type = "cylinder";        // "cylinder", "cone" or "sphere"
  double lens = 26;                     // the lens as a 35 mm equivalent, mm (a phone's EXIF says it)
  std::optional<double> distance;       // of the camera from the axis, in radii
  std::optional<double> elevation;      // degrees above the middle (0 for a ball unless given)
  std::optional<double> topRatio;       // a cup's top width over its bottom width
  std::optional<std::array<int32_t, 4>> object;  // a box around the object: width, height, x, y
  bool evenLight = false;               // divide out a smooth shading across the object
};

// What the fit found.
struct ORBISFOLD_API PhotoEstimate {
  double distance = 0;   // radii from the axis
  double elevation = 0;  // degrees above the middle
  double roll = 0;       // degrees the object leans, clockwise
  double topRatio = 1;   // a cup's top width over its bottom width
  int taper = 0;         // the taper the cone was baked with
};

class ORBISFOLD_API Module {
 public:
  // Loads the module at `path`. Null and a message on failure.
  static std::unique_ptr<Module> Load(const std::string& path, std::string* error);
  // The module installed with this library (beside it).
  static std::string DefaultPath();
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const ModuleInfo& info() const;

  // Action files as the command reads and writes them: with this module's
  // names for its keys and values beside the codes, and read by either.
  bool ReadAction(const std::string& path, Action* action, std::string* error) const;
  bool WriteAction(const std::string& path, const Action& action, std::string* error) const;

  // Bakes `image` in place; framing may change its size. On failure or
  // cancel the picture is left as it was and the outcome says why.
  // Invalid parameter values are refused before the module is called
  // (resultCode 0, a message).
  RunOutcome Run(Image& image, const RunSettings& settings);
  // The same for pixels the caller keeps: `image` describes the picture and
  // its selection (its own `pixels` are not used), `pixels` holds its
  // width * height * planes() bytes and is only read, and a successful
  // bake hands its result over in `baked` without a copy. Made for callers
  // with buffers of their own, as the Python module's arrays.
  RunOutcome Bake(const Image& image, const uint8_t* pixels, BakedPixels* baked, const RunSettings& settings);

  // Bakes a photo (an RGB or gray picture): finds the object, fits the
  // camera, corrects the perspective into the front view and bakes that,
  // as `orbisfold bake --photo` does. The type and a cone's taper come
  // from `photo` and the fit (settings.parameters' type and taper are not
  // used). On success `image` holds the texture, RGBA, transparent where
  // the photo does not show the object, and `estimate` the fit.
  RunOutcome RunPhoto(Image& image, const RunSettings& settings, const PhotoSettings& photo,
                      PhotoEstimate* estimate = nullptr);
  // Photos of one object turned between shots into one texture all the
  // way round (`orbisfold bake --photo --around`); `turns` gets each
  // photo's turn in degrees, `notes` what the photos leave unseen.
  RunOutcome RunAround(const std::vector<Image>& photos, const RunSettings& settings, const PhotoSettings& photo,
                       Image* whole, std::vector<double>* turns = nullptr, std::vector<std::string>* notes = nullptr);

  struct Impl;

 private:
  explicit Module(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A colour in the syntax of the command's --background: "R,G,B[,A]",
// "#RRGGBB", a CSS colour name ("purple"), a gray value or "C,M,Y,K".
// False and a message when the text is none of them.
ORBISFOLD_API bool ParseColor(const std::string& text, std::vector<uint8_t>* values, std::string* error);

// A result code as people read it: "userCanceledErr (-128)".
ORBISFOLD_API std::string DescribeResult(int resultCode);

// The library's version, "major.minor.patch".
ORBISFOLD_API const char* Version();

}  // namespace orbisfold
