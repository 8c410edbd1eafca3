/*
 * Implements the bake subcommand: AddBakeCommand ties the command line to one BakeOptions, and
 * RunBakeCommand settles derived options, refuses impossible combinations and picks one of three
 * paths. A single picture goes through BakeSingle, which turns streams and folders into file
 * paths; several go through BakeMany, which starts a child process of this program for each;
 * --around goes through BakeAroundPhotos, which bakes the photos one after another and blends
 * them. BakeSingle and BakeAroundPhotos call BakeOne, whose stages share one Bake object and
 * depend on what earlier stages left in it. A stage prints its own message and returns an exit
 * code, and the first code other than success ends the bake.
 */
#include "host/app/bake_command.h"
#include "host/files/echoed_text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "host/scripting/action_file.h"
#include "host/processes/cancel_signal.h"
#include "host/params/color_option.h"
#include "host/app/dialog_run.h"
#include "host/files/file_facts.h"
#include "host/app/framing_options.h"
#include "host/processes/terminal.h"
#include "host/files/image_io.h"
#include "host/files/input_checks.h"
#include "host/model/model_output.h"
#include "host/app/module_path.h"
#include "host/files/output_file.h"
#include "host/processes/parallel_runs.h"
#include "host/files/photo_library_loader.h"
#include "host/photo/pad_unseen.h"
#include "host/processes/processor_count.h"
#include "host/app/progress_bar.h"
#include "host/params/result_names.h"
#include "host/app/name_pattern.h"
#include "host/files/streams.h"
#include "host/app/verbose_report.h"
#include "host/files/target_checks.h"
#include "host/run/filter_run.h"
#include "host/loading/module_loader.h"
#include "host/scripting/command_defaults.h"
#include "host/scripting/parameter_names.h"
#include "host/scripting/played_values.h"
#include "host/loading/plugin_info.h"
#include "host/version/program_version.h"

namespace {

// Parallel bakes beyond this many processes gain nothing on a filter that
// is mostly memory traffic.
constexpr int kMaxDefaultJobs = 8;

// Keys are lower case because values pass through Lower() before at(), which throws on an unknown
// name. A cone has no entry: it is baked as a cylinder with a taper and is told apart by the cone
// flag of the options.
const std::map<std::string, uint32_t> kPrimTypes = {
    {"cylinder", kPrimTypeCylinder}, {"sphere", kPrimTypeSphere}, {"globe", kPrimTypeGlobe}};
// Read in both directions: the --resample callback turns a name into its code, and ChildArguments
// turns the code back into a name for a child's command line.
const std::map<std::string, uint32_t> kResamplings = {
    {"none", kResampleNone}, {"bilinear", kResampleBilinear}, {"bicubic", kResampleBicubic}};
// The --host option checks its value against its own list of these names, so the two lists have to
// be changed together: at() in BuildRunParameters throws for a name missing here.
const std::map<std::string, HostPersonality> kHosts = {
    {"full", HostPersonality::Full}, {"basic", HostPersonality::Basic}, {"gimp", HostPersonality::Gimp},
    {"premiere", HostPersonality::Premiere}};

// Searches the table by value, since the map is keyed by name. A code without an entry gives an
// empty string.
std::string NameOfCode(const std::map<std::string, uint32_t>& names, uint32_t code) {
  for (const auto& [name, value] : names)
    if (value == code) return name;
  return {};
}

// The keys come in the map's sorted order, so --resample is checked against bicubic, bilinear,
// none and a new table entry is accepted without a second list.
std::vector<std::string> KeysOf(const std::map<std::string, uint32_t>& names) {
  std::vector<std::string> keys;
  for (const auto& entry : names) keys.push_back(entry.first);
  return keys;
}

// The whole message passes through Printable here, so callers can put paths and texts read from
// files into it as they are. It is printed through %s, so a percent sign in a path is not taken
// for a format.
void PrintError(const std::string& message) { std::fprintf(stderr, "orbisfold: error: %s\n", Printable(message).c_str()); }
void PrintWarning(const std::string& message) { std::fprintf(stderr, "orbisfold: warning: %s\n", Printable(message).c_str()); }

// Adds the quotes and nothing else: a quote inside the path is not escaped, so the result suits
// messages and not a shell.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Checked before the range, so "40.5" is told that a whole number is
// needed rather than that it is out of range.
CLI::Validator WholeNumber() {
  // CLI11 takes the returned text as the error and an empty string as approval. "-40" passes,
  // "40.5" fails at the dot, and "+" fails because no digit follows the sign.
  return CLI::Validator(
      [](std::string& text) {
        size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        // Starts false when nothing follows the sign, since the loop below does not run for "" or
        // "-" and could not refuse them.
        bool digits = i < text.size();
        // The cast matters: isdigit is undefined for a negative char other than EOF, which bytes
        // above 127 are where char is signed.
        for (; i < text.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
        return digits ? std::string() : "an integer is needed, not '" + text + "'";
      },
      "");
}

// Option values are matched without regard to case.
std::string Lower(std::string text) {
  // tolower has the same limit as isdigit, so each byte goes in as an unsigned char.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsFolder(const std::string& path) { return KindOfPath(path) == PathKind::Folder; }

std::string FileNameOf(const std::string& path) { return NameOfPath(path); }

// Adds a slash only where one is missing: "out" and "out/" both give "out/a.png". Callers pass
// folders that IsFolder has accepted; an empty folder would put the name at the root.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && IsPathSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

// Picks out what a DialogRun needs. The two paths may be left out, as BakeMany does when it calls
// Prepare just for the notice and has no single picture to name.
DialogRunOptions DialogOptionsOf(const BakeOptions& options, const std::string& input = "",
                                 const std::string& output = "") {
  DialogRunOptions d;
  d.input = input;
  d.output = output;
  // A script alone is enough to ask for the dialog, without --dialog beside it.
  d.dialog = options.dialog || !options.dialogScript.empty();
  d.script = options.dialogScript;
  d.previewOut = options.previewOut;
  d.snapshot = options.dialogSnapshot;
  d.force = options.force;
  d.noticeShown = options.dialogNoticeShown;
  return d;
}

// Measures laps without gaps: Lap returns the seconds since the previous lap and starts the next
// at the same instant. Time is therefore credited to whichever stage takes the next lap, and
// moving a Lap call shifts time between the figures of --timings.
class Stopwatch {
 public:
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return seconds;
  }

 private:
  // Starts with the object, so the first lap of a bake counts from the construction of its Bake.
  // The steady clock keeps a change of the system time out of the figures.
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Where the time of one bake went, for --timings.
struct Timings {
  double decode = 0;   // reading and decoding the picture (and the mask)
  double setup = 0;    // module loading, parameters, output checks
  double bake = 0;     // the filter run: the module's selectors, with the
                       // host's band copies inside them
  double module = 0;   // of the bake: inside the module, less the host's callbacks
  double host = 0;     // of the bake: the rest (copies, deliveries, callbacks)
  double encode = 0;   // encoding and writing the output file
  size_t bands = 0;    // bands the filter baked the picture in
};

void PrintTimings(const std::string& input, const Timings& t) {
  // module and host are left out because they are the two parts of bake. With decode 0.2, setup
  // 0.1, bake 1.0 (module 0.7, host 0.3) and encode 0.5 the total is 1.8, not 2.8.
  const double total = t.decode + t.setup + t.bake + t.encode;
  // threads: the processors the run may use, which size the module's
  // workers and the encoder's threads.
  std::fprintf(stderr,
               "orbisfold: timings for %s: decode=%.6f setup=%.6f bake=%.6f module=%.6f host=%.6f "
               "encode=%.6f total=%.6f (seconds) threads=%d bands=%zu\n",
               Quoted(input).c_str(), t.decode, t.setup, t.bake, t.module, t.host, t.encode, total,
               ProcessorsOfProcess(), t.bands);
}

// The module's property list and terminology, read from its file once per
// bake, when first asked for: the names of its parameters for played
// files, --param, the verbose report and the recorded file.
class ModuleInfo {
 public:
  // Keeps the path without opening the file, so a bake that needs no names does not depend on the
  // module's file being readable here.
  explicit ModuleInfo(std::string path) : path_(std::move(path)) {}

  // The module's names for its parameters; null when its file cannot be
  // read, with the reason in `error` (when given).
  const Terminology* Names(std::string* error = nullptr) {
    if (!read_) {
      // Set before the read, so a failed read is not tried again; its reason stays in why_ for
      // every later caller that asks for it.
      read_ = true;
      PluginProperties properties;
      named_ = ReadModuleInfo(path_, &properties, &terminology_, &why_);
    }
    if (!named_ && error) *error = why_;
    // Points into this object, so the names are good for as long as the ModuleInfo lives and must
    // not be kept beyond the Bake that holds it.
    return named_ ? &terminology_ : nullptr;
  }

 private:
  std::string path_;
  bool read_ = false;
  bool named_ = false;
  Terminology terminology_;
  std::string why_;
};

// The descriptor handed to the module: a played action file, then the
// parameters given by name, then the dedicated options, each overriding
// the keys before it.
int BuildDescriptor(const BakeOptions& options, const std::string& modulePath, ModuleInfo* info,
                    Descriptor* descriptor) {
  std::string error;
  // Played files and --param may name parameters by the module's names.
  const Terminology* names = nullptr;
  // From here on names is non-null whenever --play or --param was given. The dereferences of
  // *names below rely on exactly that, so a new use outside these two cases needs its own check.
  if (!options.play.empty() || !options.params.empty()) {
    names = info->Names(&error);
    if (!names) {
      PrintError("cannot read the parameter names of " + Quoted(modulePath) + ": " + error);
      return kExitRunFailed;
    }
  }
  // The command's own look at the path also knows Windows' device names
  // (NUL, CON), which the action file reader takes for missing files.
  const PathKind playKind = options.play.empty() ? PathKind::Missing : KindOfPath(options.play);
  // Missing stands for two cases that are both let through: no --play at all, and a file that is
  // not there, which ReadActionFile is left to report.
  if (playKind != PathKind::Missing && playKind != PathKind::File) {
    PrintError("cannot read " + options.play + ": it is not a regular file");
    return kExitRunFailed;
  }
  // The file is read into the descriptor before anything else touches it, because the steps after
  // it override its keys.
  if (!options.play.empty() && !ReadActionFile(options.play, descriptor, &error, names)) {
    PrintError(error);
    return kExitRunFailed;
  }
  // Checked while the descriptor holds the file's values alone. After the --param loop a warning
  // could blame the file for a value typed on the command line.
  if (!options.play.empty() && !options.quiet) {
    // Values the module does not declare are played as they are, with a word.
    for (const std::string& warning : PlayedValueWarnings(*names, *descriptor))
      PrintWarning(Quoted(options.play) + ": " + warning);
  }
  // Applied in the order given, and the first bad assignment ends the bake. This is a fault of the
  // command line and so a usage error, while an unreadable action file above is a failed run.
  for (const std::string& assignment : options.params) {
    if (!ApplyNamedParameter(*names, assignment, descriptor, &error)) {
      PrintError("--param " + Quoted(assignment) + ": " + error);
      return kExitUsage;
    }
  }
  ApplyChoices(options.choices, descriptor);
  // The command's own defaults fill only what nobody set.
  FillCommandDefaults(descriptor);
  return kExitSuccess;
}

// Whether --quality means anything for the output's format (its name's
// extension): JPEG and WebP are the formats with a quality.
bool QualityApplies(const std::string& output) {
  const size_t dot = output.find_last_of('.');
  // A dot inside a folder's name is no extension: in "out.d/label" the last dot is followed by a
  // separator, so the output has no extension and no quality.
  if (dot == std::string::npos || output.find_first_of(kPathSeparators, dot) != std::string::npos) return false;
  std::string extension = output.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"jpg", "jpeg", "jpe", "jfif", "jif", "jfi", "webp"})
    if (extension == known) return true;
  return false;
}

// What the photo mode cannot be combined with, and its options without it.
bool CheckPhotoUsage(const BakeOptions& o, std::string* error) {
  const PhotoOptions& p = o.photo;
  // Without --photo the first photo option found, in the order tested, is named in the error. With
  // none given alone stays null and the check passes.
  if (!p.photo) {
    const char* alone = p.around ? "--around" : !p.object.empty() ? "--object" : p.focalLength ? "--focal-length"
                        : p.distance ? "--distance" : p.elevation ? "--elevation" : p.evenLight ? "--even-light" : nullptr;
    if (alone) *error = std::string(alone) + " works on photos: give --photo as well";
    return !alone;
  }
  const ParameterChoices& c = o.choices;
  const FramingOptions& f = o.framing;
  // All conditions are worked out first and the first true one is reported, so the order of the
  // entries decides which message a user with several conflicts sees. Entries that begin with
  // p.around apply to --around alone. --subdivide 1 and --no-template pass, since they ask for
  // what a photo bake does in any case.
  const std::pair<bool, const char*> refused[] = {
      {c.primType == kPrimTypeGlobe, "--type globe (a photo shows a ball: --type sphere)"},
      {c.subdivide && *c.subdivide > 1, "--subdivide above 1 (a photo shows the object once)"},
      {c.makeTemplate && *c.makeTemplate, "--template"},
      {!o.selection.empty(), "--selection"},
      {!f.select.empty(), "--select"},
      {!f.crop.empty(), "--crop (give --object WxH+X+Y, a box around the object)"},
      {f.autoCrop, "--auto-crop (the photo mode finds the object itself)"},
      {o.dialog || !o.dialogScript.empty() || !o.previewOut.empty() || !o.dialogSnapshot.empty(),
       "the dialog (--dialog, --dialog-script, --preview-out, --dialog-snapshot)"},
      {p.around && f.worldMap, "--world-map with --around (the texture is already all the way round)"},
      {p.around && o.namePattern != "{name}", "--name with --around (-o names the one texture)"},
      {p.around && o.jobs > 0, "-j with --around (the photos make one texture)"},
      {p.around && (!o.model.empty() || !o.viewPage.empty()), "--model or --view yet"},
      {p.around && !o.record.empty(), "--record (each photo is a run of its own)"},
  };
  // The texts complete a sentence: with --around and a selection the message reads "--photo
  // --around cannot be combined with --selection".
  for (const auto& [given, what] : refused) {
    if (given) {
      *error = std::string("--photo") + (p.around ? " --around" : "") + " cannot be combined with " + what;
      return false;
    }
  }
  return true;
}

// A cone and a cylinder share one primitive type, so the cone flag has to decide between them.
// With no type given the shape is a cylinder; a globe does not get this far, because
// CheckPhotoUsage refuses it.
PhotoShape PhotoShapeOf(const BakeOptions& options) {
  if (options.choices.primType == kPrimTypeSphere) return PhotoShape::Sphere;
  return options.cone ? PhotoShape::Cone : PhotoShape::Cylinder;
}

// Output formats without a transparency plane, where what the photo does
// not show is filled with the background colour instead.
bool FormatHasNoAlpha(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  // "LABEL.JPG" gives "jpg". A name without a dot gives an empty extension, which matches nothing
  // below and so counts as a format that keeps transparency.
  const std::string extension = dot == std::string::npos ? "" : Lower(path.substr(dot + 1));
  return extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "bmp" ||
         extension == "ppm" || extension == "pnm";
}

// Fills what no photo shows with the background colour (white unless
// given), opaque; for a format without a transparency plane the plane
// goes, so nothing is dropped with a warning.
int FillUnseen(const BakeOptions& options, const std::string& output, Document* document) {
  // Expects four interleaved bytes per pixel, the last being the transparency, and relies on that
  // layout in both loops below. The white stays in place when no --background is given.
  std::vector<uint8_t> fill = {255, 255, 255};
  std::string error;
  if (!options.background.empty() && !ParseColorText(options.background, &fill, &error)) {
    PrintError("--background: " + error);
    return kExitUsage;
  }
  for (size_t i = 0; i + 3 < document->pixels.size(); i += 4) {
    // Only fully transparent pixels count as unseen; a pixel with any opacity keeps its colour and
    // its transparency value.
    if (document->pixels[i + 3] != 0) continue;
    // The index stops at the last value of the fill, so one gray value serves all three channels:
    // a fill of {128} is read at index 0 for red, green and blue. A fourth value is not used.
    for (size_t c = 0; c < 3; ++c) document->pixels[i + c] = fill[std::min(c, fill.size() - 1)];
    document->pixels[i + 3] = 255;
  }
  if (FormatHasNoAlpha(output)) {
    // Widened before multiplying, so the product of a large width and height is not computed in
    // int.
    const size_t count = size_t(document->width) * size_t(document->height);
    // Packs four bytes into three within the same buffer. This works front to back because a write
    // is never ahead of its read: pixel 1 moves bytes 4 to 6 down to 3 to 5, pixel 2 moves 8 to 10
    // down to 6 to 8. Going backwards would overwrite pixels not yet moved.
    for (size_t i = 0; i < count; ++i)
      for (size_t c = 0; c < 3; ++c) document->pixels[i * 3 + c] = document->pixels[i * 4 + c];
    document->pixels.resize(count * 3);
    // Kept in step with the pixels, which now hold three bytes each; with the old flag the
    // document would describe a plane that is gone.
    document->hasTransparency = false;
  }
  return kExitSuccess;
}

// --photo: replaces the photo with the front view the module expects,
// and says what the bake needs of the fit: the taper of a cone, whether
// it is baked upside down.
int CorrectPhotoForBake(const BakeOptions& options, const std::string& input, const std::string& output,
                        const PictureMetadata& metadata, Document* document, std::optional<int32_t>* taper,
                        bool* upsideDown, bool keepTransparent) {
  std::string error;
  const PhotoLibrary* library = LoadPhotoLibrary(&error);
  if (!library) {
    PrintError(error);
    return kExitRunFailed;
  }
  PhotoRequest request;
  request.shape = PhotoShapeOf(options);
  std::string lens;
  // Worked out from the document's present size, so the picture must already be upright, as
  // ReadAndFrame makes it. lens is filled for the estimate message further down.
  request.focalPixels = FocalPixels(options.photo, metadata, document->width, document->height, &lens);
  if (!options.photo.object.empty()) {
    if (!ParsePixelBox(options.photo.object, &request.object, &error)) {
      PrintError("--object: " + error);
      return kExitUsage;
    }
    // The sums are made in 64 bits, so a huge offset plus a width cannot wrap round and pass. In a
    // picture 640 wide, a box of width 100 at x 600 reaches 700 and is refused; at x 540 it ends
    // exactly at the border and passes.
    const PixelBox& box = request.object;
    if (box.width < 1 || box.height < 1 || box.x < 0 || box.y < 0 || int64_t(box.x) + box.width > document->width ||
        int64_t(box.y) + box.height > document->height) {
      PrintError("--object " + options.photo.object + " is not inside " + Quoted(input) + " (" +
                 std::to_string(document->width) + " x " + std::to_string(document->height) + ")");
      return kExitUsage;
    }
  }
  // Values not given leave the defaults of the request in place. The same holds for the top ratio
  // below, where a --taper of 40 becomes 1 - 40 / 100 = 0.6.
  if (options.photo.distance) request.distance = *options.photo.distance;
  if (options.photo.elevation) request.elevation = *options.photo.elevation;
  // An explicit taper wins over the fitted one.
  if (options.topRatio) request.topRatio = *options.topRatio;
  else if (options.cone && options.choices.taperRatio) request.topRatio = 1.0 - *options.choices.taperRatio / 100.0;
  request.evenLight = options.photo.evenLight;
  request.threads = options.threads;
  PhotoView view;
  if (!library->correctPhoto(*document, request, &view, nullptr, &error)) {
    PrintError(Quoted(input) + ": " + error + "; nothing was written");
    return kExitRunFailed;
  }
  const PhotoEstimate& estimate = view.estimate;
  // A cone takes the given taper, else the one that follows from the fitted ratio, and a top wider
  // than the bottom has the bake done upside down. A cylinder gets an explicit 0, which replaces a
  // taper that a played file or --param brought in. A sphere leaves the taper unset and the
  // descriptor alone.
  if (request.shape == PhotoShape::Cone) {
    *taper = options.choices.taperRatio ? *options.choices.taperRatio : TaperOfTopRatio(estimate.topRatio);
    *upsideDown = estimate.topRatio > 1;
  } else if (request.shape == PhotoShape::Cylinder) {
    *taper = 0;
  }
  // A sphere has no taper at this point, which is why the message falls back to 0.
  if (!options.quiet)
    std::fprintf(stderr, "orbisfold: %s: %s\n", Quoted(input).c_str(),
                 DescribeEstimate(estimate, request.shape, lens, taper->value_or(0)).c_str());
  *document = std::move(view.front);
  // Where the photo does not show the object: transparent, or the
  // background colour where it is given or the output cannot be
  // transparent.
  if (!keepTransparent && (!options.background.empty() || FormatHasNoAlpha(output)))
    return FillUnseen(options, output, document);
  return kExitSuccess;
}

// One bake of one picture, as it goes through the stages of BakeOne.
struct Bake {
  // Members are initialised in the order they are declared, not in the order written here. shown
  // reads fromStream and info reads modulePath, so those two must stay declared before their
  // readers.
  Bake(const BakeOptions& o, const std::string& in, const std::string& out)
      : options(o), input(in), output(out),
        fromStream(o.inputs.size() == 1 && o.inputs.front() == kStreamName),
        shown(fromStream ? std::string("standard input") : Quoted(in)),
        modulePath(o.module.empty() ? DefaultModulePath() : o.module), info(modulePath),
        upsideDown(o.upsideDown) {}

  // These three are references: the caller's options and path strings have to outlive the Bake.
  const BakeOptions& options;
  const std::string& input;
  const std::string& output;
  // The picture as messages name it: a picture from standard input is kept
  // in a temporary file whose name means nothing to the user.
  const bool fromStream;
  const std::string shown;
  const std::string modulePath;
  ModuleInfo info;
  Stopwatch clock;
  Timings timings;

  std::vector<uint8_t> background;  // --background, when given
  DialogRun dialog;
  Document document;
  PictureMetadata metadata;
  // Also 0 for a photo's cylinder, and empty for a sphere or without --photo. When set, it
  // overrides the taper in the descriptor.
  std::optional<int32_t> fittedTaper;  // of a photo's cone
  // A copy of the option and not a reference, because the fit of a photo can turn it on during the
  // bake.
  bool upsideDown;
  Descriptor descriptor;
  ModelRequest modelRequest;
  std::unique_ptr<LoadedModule> module;
  RunOptions run;
  RunResult result;
};

// Nothing read is written, and the record file is checked like the output
// before any work, so a failed bake writes nothing; the options that need
// no picture are checked with them.
int CheckTargets(Bake& b) {
  // The stage goes from path checks to the text of options, and ends before the picture is opened.
  // Faults in paths are failed runs; an unknown format, a quality or colour that does not fit and
  // a dialog that cannot be prepared are usage errors.
  const BakeOptions& options = b.options;
  std::string error;
  if (!HostCanBePresented(options.host, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  // An option that was not given leaves an empty path in this list.
  const std::vector<InputFile> readFiles = {{b.input, "the input picture"},
                                           {options.selection, "the selection mask"},
                                           {options.play, "the played action file"}};
  // The tests stop at the first failure, so error holds the reason of that one. The record is
  // checked against the output path too, since a run writes both files.
  if (!CheckOutputPath(b.output, b.input, options.force, &error) || !CheckNotRead(b.output, readFiles, &error) ||
      (!options.record.empty() &&
       !CheckRecordPath(options.record, b.output, readFiles, options.force, &error))) {
    PrintError(error);
    return kExitRunFailed;
  }
  if (!OutputFormatKnown(b.output, &error)) {
    PrintError(error);
    return kExitUsage;
  }
  // A quality of 0 or less means that none was given, as the option itself starts at 1.
  if (options.quality > 0 && !QualityApplies(b.output)) {
    const size_t dot = b.output.find_last_of('.');
    std::string format =
        dot == std::string::npos ? std::string("of no known format") : b.output.substr(dot + 1);
    for (char& c : format) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Looks at the option and not at b.output: for standard output the latter is the path of a
    // temporary file the user has not chosen.
    PrintError("--quality is the quality of JPEG and WebP pictures; " +
               (options.output == kStreamName ? std::string("standard output") : Quoted(b.output)) + " is " +
               format + ", which has none");
    return kExitUsage;
  }
  // Parsed here although it is applied in ReadAndFrame, so that a mistyped colour is told before a
  // large picture is decoded.
  if (!options.background.empty() && !ParseColorText(options.background, &b.background, &error)) {
    PrintError("--background: " + error);
    return kExitUsage;
  }
  if (!b.dialog.Prepare(DialogOptionsOf(options, b.input, b.output), &error)) {
    PrintError(error);
    return kExitUsage;
  }
  b.timings.setup += b.clock.Lap();
  return kExitSuccess;
}

// Reads the picture and its selection, corrects a photo, frames the picture
// as the options ask and gives it its background. `keepTransparent`: the
// texture is handed back (--around) rather than written.
int ReadAndFrame(Bake& b, bool keepTransparent) {
  const BakeOptions& options = b.options;
  Document& document = b.document;
  std::string error;
  std::vector<std::string> warnings;
  if (!ReadPicture(b.input, &document, &b.metadata, &warnings, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  // Done before the mask is read and before --object and the framing options are applied, because
  // all of them count in pixels of the upright picture. A 4000 x 3000 picture turned by a quarter
  // needs a mask of 3000 x 4000.
  if (!options.framing.ignoreOrientation && !ApplyOrientation(b.metadata.orientation, &document, &error)) {
    PrintError("cannot turn " + b.shown + " upright: " + error);
    return kExitRunFailed;
  }
  if (!options.selection.empty()) {
    if (!ReadSelectionMask(options.selection, document.width, document.height, &document.selection,
                           &error)) {
      PrintError(error);
      return kExitRunFailed;
    }
    // Any nonzero byte selects its pixel, however faintly. A mask of zeros alone is refused
    // instead of being baked as an empty selection.
    bool anySelected = false;
    for (uint8_t byte : document.selection) anySelected = anySelected || byte != 0;
    if (!anySelected) {
      PrintError("the selection " + Quoted(options.selection) + " selects no pixel");
      return kExitRunFailed;
    }
  }
  // The corrected front view replaces the document, so the framing below works on that view and
  // not on the original photo. No mask can get out of step with it, since --photo refuses
  // --selection.
  if (options.photo.photo) {
    if (int code = CorrectPhotoForBake(options, b.input, b.output, b.metadata, &document, &b.fittedTaper,
                                       &b.upsideDown, keepTransparent);
        code != kExitSuccess)
      return code;
  }
  std::vector<std::string> notes;
  bool usageFault = false;
  // A picture from standard input is named by the stream sign, which keeps the temporary path out
  // of the notes. usageFault tells a bad option from a picture that could not be framed, and so
  // chooses between exit codes 2 and 1.
  if (!FramePicture(options.framing, b.fromStream ? kStreamName : b.input, &document, &notes, &usageFault,
                    &error)) {
    PrintError(error);
    return usageFault ? kExitUsage : kExitRunFailed;
  }
  if (!options.quiet)
    for (const std::string& note : notes) std::fprintf(stderr, "orbisfold: %s\n", Printable(note).c_str());
  // Ends the decode figure, which thus includes turning, photo correction and framing. The
  // background and the format check below are counted as setup by the lap in RunBake.
  b.timings.decode += b.clock.Lap();

  // The default goes in first and a given colour then replaces it; the other way round the default
  // would win.
  SetDefaultBackground(&document);
  if (!b.background.empty() && !ApplyBackground(b.background, &document, &error)) {
    PrintError("--background: " + error);
    return kExitUsage;
  }
  // Asked as soon as the picture's final planes are known, so an output format that cannot hold
  // them is refused before the filter runs.
  if (!CheckOutputFormat(b.output, document, &warnings, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  // Holds the warnings of reading and of the format check together. They are printed once the
  // stage has succeeded, so a failed stage shows its error alone, and --quiet does not silence
  // them.
  for (const std::string& warning : warnings) PrintWarning(warning);
  return kExitSuccess;
}

// The run's parameters: the descriptor the module is handed, what the
// options ask of the model, the loaded module and the host's choices.
int BuildRunParameters(Bake& b) {
  const BakeOptions& options = b.options;
  std::string error;
  if (int code = BuildDescriptor(options, b.modulePath, &b.info, &b.descriptor); code != kExitSuccess)
    return code;
  // Comes after BuildDescriptor so that the fitted taper wins over a played or named one.
  if (b.fittedTaper) SetItem(&b.descriptor, IntegerItem(kKeyTaperRatio, *b.fittedTaper));
  // A cup wider at the top is baked narrow end first, and turned back.
  if (b.upsideDown) TurnUpsideDown(&b.document);
  // Looks into the finished descriptor and not at the options, because the type and the template
  // switch may come from an action file or from --param as well.
  if (options.framing.worldMap) {
    const DescriptorItem* type = FindItem(b.descriptor, kKeyPrimType);
    const DescriptorItem* makeTemplate = FindItem(b.descriptor, kKeyMakeTemplate);
    if (!type || type->enumValue != kPrimTypeSphere || (makeTemplate && makeTemplate->boolean)) {
      PrintError("--world-map places the texture of a sphere: bake with --type sphere and without --template");
      return kExitUsage;
    }
  }
  const DescriptorItem* makesTemplate = FindItem(b.descriptor, kKeyMakeTemplate);
  b.modelRequest = ModelRequest{options.model, options.viewPage, options.framing.worldMap, b.upsideDown};
  // Asked before the module is loaded and run, so a model or page that cannot be written costs no
  // bake.
  if (int code = CheckModelRequest(b.modelRequest, makesTemplate && makesTemplate->boolean, b.input,
                                   options.force);
      code != kExitSuccess)
    return code;
  b.module = LoadedModule::Load(b.modulePath, &error);
  if (!b.module) {
    PrintError("cannot load the filter module " + Quoted(b.modulePath) + ": " + error);
    return kExitRunFailed;
  }

  RunOptions& run = b.run;
  // The lookup needs lower case because the option accepts "GIMP" as well as "gimp".
  run.personality = kHosts.at(Lower(options.host));
  run.userProfileFolder = options.profileFolder;
  // The record holds an int32: a larger budget is the largest it can say.
  if (options.memory) run.maxSpace = int32_t(std::min<int64_t>(*options.memory, INT32_MAX));
  run.play = b.descriptor;
  // Shows the dialog when either the flag or a script asks for it, the same condition as in
  // DialogOptionsOf.
  run.playInfo = options.dialog || !options.dialogScript.empty() ? plugInDialogDisplay
                                                                 : plugInDialogDontDisplay;
  run.faults.cancelAtAbortPoll = options.cancelAfterPolls;
  // The run asks through this function, so a signal that arrives in the middle of a bake can end
  // it without the run knowing about signals.
  run.cancelRequested = [] { return CancelRequested(); };
  return kExitSuccess;
}

// Runs the filter over the picture, with the progress bar and the dialog
// of the run, and says how it went.
int RunBake(Bake& b) {
  const BakeOptions& options = b.options;
  std::string error;
  ProgressBar bar(Printable("baking " + (b.fromStream ? std::string("standard input") : FileNameOf(b.input))),
                  !options.quiet && !options.noProgress);
  // The callback holds a reference to the local bar while b.run lives on after this function, so
  // it has to be cleared below before the bar is destroyed.
  b.run.progress = [&bar](int32_t done, int32_t total) { bar.Update(done, total); };
  b.timings.setup += b.clock.Lap();

  RunResult& result = b.result;
  {
    // The session lasts exactly as long as this block: it begins before the filter starts and is
    // over before Finish looks at the result.
    const std::unique_ptr<DialogSession> session = b.dialog.Begin();
    result = RunFilter(*b.module, b.document, b.run);
  }
  b.run.progress = nullptr;  // the bar ends with this stage
  bar.Clear();
  // Finish comes before the run's own outcome is looked at, so when both fail it is the dialog's
  // error that is reported.
  if (!b.dialog.Finish(result, &error)) {
    PrintError(error + "; nothing was written");
    return kExitRunFailed;
  }
  Timings& timings = b.timings;
  // The module's seconds are measured apart from this lap and could come out slightly larger, so
  // they are capped to keep the host's share from going negative. A bake of 2.0 with 1.5 in the
  // module leaves 0.5 for the host; with 2.01 in the module it is 2.0 and 0.
  timings.bake += b.clock.Lap();
  // Everything of the bake stage that was not the module's is the host's.
  timings.module += std::min(result.moduleSeconds, timings.bake);
  timings.host += timings.bake - std::min(result.moduleSeconds, timings.bake);

  // A run ended by a signal exits as shells expect (128 + its number); a
  // cancel inside the run (the host's, the dialog's) is a failed run.
  if (CancelRequested()) {
    // The signal is looked at before the filter's result, because a cancelled run reports an error
    // of its own and would otherwise exit as an ordinary failure.
    PrintError("cancelled by " + CancelName() + ": " + DescribeResult(userCanceledErr) +
               "; nothing was written");
    return CancelExitCode();
  }
  if (result.result != noErr) {
    PrintError("the filter failed on " + b.shown + ": " + DescribeResult(result.result) +
               "; nothing was written");
    return kExitRunFailed;
  }
  // Bands never change the result; --timings says how many there were.
  for (const HostRequest& request : result.requests)
    if (!request.forShowing && request.outRect.bottom > request.outRect.top &&
        request.outRect.right > request.outRect.left)
      ++timings.bands;

  // The module may hand back no parameters, so recorded is tested before it is read.
  if (options.verbose) {
    std::fprintf(stderr, "orbisfold: %s ran with: %s\n", Printable(b.shown).c_str(),
                 result.recorded
                     ? DescribeRunShape(*result.recorded, b.upsideDown).append(": ")
                           .append(DescribeRunParameters(*result.recorded, b.info.Names())).c_str()
                     : "no parameters handed back");
    // Without --memory there is no budget in the run, and the one the run itself prepared is
    // reported in its place.
    std::fprintf(stderr, "orbisfold: band plan: %s\n",
                 DescribeBandPlan(result, b.run.maxSpace.value_or(result.preparedMaxSpace)).c_str());
  }
  return kExitSuccess;
}

// Writes the texture (safely: a temporary file, checked and renamed), the
// model outputs and the recorded parameters; with `baked`, hands the
// texture back instead.
int WriteResults(Bake& b, Document* baked) {
  const BakeOptions& options = b.options;
  Document& document = b.document;
  const RunResult& result = b.result;
  std::string error;
  // Turned back before the padding, the world map and the encoder, so that every later step sees
  // the texture the right way up.
  if (b.upsideDown) TurnUpsideDown(&document);
  if (options.photo.photo) PadUnseen(&document);
  // Moves the texture out and leaves before any file is touched. The Bake's document is spent
  // afterwards, which is fine because BakeOne ends with this call.
  if (baked) {
    *baked = std::move(document);
    return kExitSuccess;
  }
  if (options.framing.worldMap && !PlaceOnWorldMap(&document, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }

  // Refused before the output is created. Tested after the commit, the texture would already stand
  // under its name although the message says that nothing was written.
  if (!options.record.empty() && !result.recorded) {
    PrintError("the filter handed back no parameters to record in " + Quoted(options.record) +
               "; nothing was written");
    return kExitRunFailed;
  }
  TemporaryOutput temporary;
  if (!temporary.Create(b.output, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  WriteSettings settings;
  settings.compression = options.compression;
  settings.quality = options.quality;
  if (!WritePicture(temporary.path(), b.output, document, b.metadata, settings, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  // The last point at which a cancel still leaves the output untouched: the encoded picture is in
  // the temporary file and has not taken the output's name.
  if (CancelRequested()) {
    PrintError("cancelled by " + CancelName() + ": " + DescribeResult(userCanceledErr) +
               "; nothing was written");
    return CancelExitCode();
  }
  // From here the texture stands under its final name. The model, the page and the record are
  // written after it, so a failure among them leaves the texture in place.
  if (!temporary.Commit(options.force, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  // Covers everything since the filter run, including turning back, padding and the world map. The
  // model outputs and the record come after it and are in no figure.
  b.timings.encode += b.clock.Lap();
  if (result.recorded) {
    if (int code = WriteModelOutputs(b.modelRequest, *result.recorded, b.output, document, options.force);
        code != kExitSuccess)
      return code;
  }

  // Each key is written with the module's name for it, for people.
  if (!options.record.empty() && !WriteActionFile(options.record, *result.recorded, &error, b.info.Names())) {
    PrintError(error);
    return kExitRunFailed;
  }
  // Reached when every output has been written, so a failed bake prints no timings; nor does a
  // photo of --around, which has returned above.
  if (options.timings) PrintTimings(b.input, b.timings);
  return kExitSuccess;
}

// Bakes one picture into `output`; with `baked`, hands the texture back
// instead of writing it (the photos of --around), `output` naming the file
// the whole will go to.
int BakeOne(const BakeOptions& options, const std::string& input, const std::string& output,
            Document* baked = nullptr) {
  Bake bake(options, input, output);
  if (int code = CheckTargets(bake); code != kExitSuccess) return code;
  // A texture that is handed back stays transparent where its photo shows nothing. The background
  // fill has to wait until the photos are blended, when the places that no photo shows are known.
  if (int code = ReadAndFrame(bake, baked != nullptr); code != kExitSuccess) return code;
  if (int code = BuildRunParameters(bake); code != kExitSuccess) return code;
  if (int code = RunBake(bake); code != kExitSuccess) return code;
  return WriteResults(bake, baked);
}

// The command line of a child process that bakes one of several inputs.
std::vector<std::string> ChildArguments(const BakeOptions& options, const std::string& input,
                                        const std::string& output) {
  // Rebuilds the command line from the parsed options. A new option that affects a bake has to be
  // added here too, or it is lost as soon as several pictures are given. --threads is missing
  // because children inherit the narrowed processors, and BakeMany appends --model, --view and
  // --memory-share itself.
  std::vector<std::string> a = {"bake", input, "-o", output, "--no-progress"};
  const ParameterChoices& c = options.choices;
  // The stored type of a cone is cylinder, so passing on the type's name alone would lose the
  // cone.
  if (c.primType) a.insert(a.end(), {"--type", options.cone ? "cone" : NameOfCode(kPrimTypes, *c.primType)});
  if (c.subdivide) a.insert(a.end(), {"--subdivide", std::to_string(*c.subdivide)});
  // A top ratio is handed on as such: the photo mode and a cup wider at
  // the top read it, not only the taper it sets.
  if (options.topRatio) {
    char ratio[40];
    // 17 significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001 and
    // is read as the same value. The longest such text is 24 characters, well within the buffer.
    std::snprintf(ratio, sizeof ratio, "%.17g", *options.topRatio);
    a.insert(a.end(), {"--top-ratio", ratio});
  } else if (c.taperRatio) {
    a.insert(a.end(), {"--taper", std::to_string(*c.taperRatio)});
  }
  if (c.interpolation) a.insert(a.end(), {"--resample", NameOfCode(kResamplings, *c.interpolation)});
  // A switch that was not given adds neither form, so the child still takes the value from a
  // played file or from the defaults.
  if (c.wrap) a.push_back(*c.wrap ? "--wrap" : "--no-wrap");
  if (c.makeTemplate) a.push_back(*c.makeTemplate ? "--template" : "--no-template");
  if (c.entireImage) a.push_back(*c.entireImage ? "--entire-image" : "--selection-only");
  if (!options.selection.empty()) a.insert(a.end(), {"--selection", options.selection});
  if (!options.background.empty()) a.insert(a.end(), {"--background", options.background});
  a.insert(a.end(), {"--host", options.host});
  if (!options.profileFolder.empty()) a.insert(a.end(), {"--profile", options.profileFolder});
  if (options.memory) a.insert(a.end(), {"--memory", std::to_string(*options.memory)});
  if (options.force) a.push_back("--force");
  if (options.compression >= 0) a.insert(a.end(), {"--compression", std::to_string(options.compression)});
  if (options.quality > 0) a.insert(a.end(), {"--quality", std::to_string(options.quality)});
  if (options.verbose) a.push_back("--verbose");
  if (!options.play.empty()) a.insert(a.end(), {"--play", options.play});
  // The hidden second flag tells the child that the notice about the dialog has been given, or it
  // would appear once for each picture.
  if (options.dialog) a.insert(a.end(), {"--dialog", "--dialog-notice-shown"});
  // One --param for each assignment, in the original order, so the children apply them in the same
  // sequence.
  for (const std::string& param : options.params) a.insert(a.end(), {"--param", param});
  AppendFramingArguments(options.framing, &a);
  AppendPhotoArguments(options.photo, &a);
  if (!options.module.empty()) a.insert(a.end(), {"--module", options.module});
  if (options.quiet) a.push_back("--quiet");
  if (options.timings) a.push_back("--timings");
  if (options.maxPixels > 0) a.insert(a.end(), {"--max-pixels", std::to_string(options.maxPixels)});
  if (options.cancelAfterPolls > 0)
    a.insert(a.end(), {"--cancel-after-polls", std::to_string(options.cancelAfterPolls)});
  return a;
}

// Bakes several pictures, each in a child process. All names, folders and command lines are worked
// out before the first child starts, so a usage error in the last input is found while nothing has
// been baked.
int BakeMany(const BakeOptions& options) {
  if (!options.dialogScript.empty() || !options.previewOut.empty() ||
      !options.dialogSnapshot.empty()) {
    PrintError("--dialog-script, --preview-out and --dialog-snapshot run one dialog: give one picture");
    return kExitUsage;
  }
  if (options.dialog && !options.dialogNoticeShown) {
    std::string unused;
    DialogRun().Prepare(DialogOptionsOf(options), &unused);  // says once that no dialog is shown
  }
  if (!IsFolder(options.output)) {
    PrintError("with several pictures, -o names the folder for the results, and " +
               Quoted(options.output) + " is not one");
    return kExitUsage;
  }
  if (!options.record.empty()) {
    PrintError("--record keeps the parameters of one run: give one picture");
    return kExitUsage;
  }
  // An empty string means that the option was not given, so only folders the user named are
  // tested.
  for (const std::string& folder : {options.model, options.viewPage}) {
    if (!folder.empty() && !IsFolder(folder)) {
      PrintError("with several pictures, --model and --view name folders for the models and pages, "
                 "and " + Quoted(folder) + " is not one");
      return kExitUsage;
    }
  }
  // Holds the result names handed out so far. With the pattern {name}, a/can.png and b/can.png
  // both ask for can.png; the second insert fails, and the run is refused before one result could
  // replace the other.
  std::set<std::string> names;
  std::vector<std::vector<std::string>> runs;
  for (const std::string& input : options.inputs) {
    std::string name, error;
    // Each input adds one run, so runs.size() + 1 is the picture's number counted from 1, for
    // {index}.
    if (!ExpandNamePattern(options.namePattern, input, runs.size() + 1, &name, &error)) {
      PrintError(error);
      return kExitUsage;
    }
    if (!names.insert(name).second) {
      PrintError("two pictures get the name " + Quoted(name) + "; their results would collide in " +
                 Quoted(options.output) + " (--name can tell them apart, e.g. '{index}_{name}')");
      return kExitUsage;
    }
    runs.push_back(ChildArguments(options, input, JoinPath(options.output, name)));
    // Each texture's model and page are named after it.
    const std::string stem = name.substr(0, name.find_last_of('.'));
    if (!options.model.empty()) runs.back().insert(runs.back().end(), {"--model", JoinPath(options.model, stem + ".glb")});
    if (!options.viewPage.empty())
      runs.back().insert(runs.back().end(), {"--view", JoinPath(options.viewPage, stem + ".html")});
  }
  const std::string self = OwnExecutablePath();
  // 0 jobs means that -j was not given, and the default is then capped by kMaxDefaultJobs. An
  // explicit -j is taken as it is.
  const int jobs = options.jobs > 0 ? options.jobs : DefaultJobCount(kMaxDefaultJobs);
  // The children bake at the same time: each may count on its share of
  // the memory.
  const size_t share = std::min(size_t(jobs), runs.size());
  if (share > 1)
    for (std::vector<std::string>& run : runs) run.insert(run.end(), {"--memory-share", std::to_string(share)});
  // The lines come in the order of the inputs: a run that ends early waits
  // until those before it have ended.
  std::vector<std::optional<int>> codes(runs.size());
  // Counts the lines already printed, and so is also the index of the next picture to report.
  size_t printed = 0;
  const int failures = RunInChildren(
      self, runs, jobs, [] { return CancelRequested(); },
      [&](size_t finished, int exitCode) {
        codes[finished] = exitCode;
        // Prints as far as the codes reach without a gap. If picture 2 ends first, codes[0] is
        // still empty and nothing appears; when picture 1 ends, the loop prints both lines.
        for (; printed < runs.size() && codes[printed]; ++printed) {
          const size_t index = printed;
          const int code = *codes[index];
          const std::string& input = options.inputs[index];
          if (code == 0) {
            if (!options.quiet)
              std::fprintf(stderr, "orbisfold: [%zu/%zu] baked %s\n", index + 1, runs.size(), Printable(Quoted(input)).c_str());
          } else if (code < 0) {
            std::fprintf(stderr, "orbisfold: [%zu/%zu] skipped %s (cancelled)\n", index + 1, runs.size(),
                         Printable(Quoted(input)).c_str());
          } else {
            std::fprintf(stderr, "orbisfold: [%zu/%zu] failed %s (exit code %d)\n", index + 1, runs.size(),
                         Printable(Quoted(input)).c_str(), code);
          }
        }
      });
  if (failures > 0) {
    PrintError(std::to_string(failures) + " of " + std::to_string(runs.size()) + " pictures were not baked");
    // A cancel decides the exit code over ordinary failures, as it does in a single bake.
    return CancelRequested() ? CancelExitCode() : kExitRunFailed;
  }
  return kExitSuccess;
}

// --photo --around: the photos' textures, registered and blended into one
// texture all the way round, written to -o.
int BakeAroundPhotos(const BakeOptions& options) {
  std::string error;
  // The options check leaves the number of photos open, so a single photo with --around also
  // arrives here and is refused.
  if (options.inputs.size() < 2 || options.inputs.size() > 8) {
    PrintError("--around makes one texture from 2 to 8 photos of one object turned between shots, not " +
               std::to_string(options.inputs.size()));
    return kExitUsage;
  }
  if (options.output == kStreamName || IsFolder(options.output)) {
    PrintError("with --around, -o names the file of the one texture");
    return kExitUsage;
  }
  if (std::count(options.inputs.begin(), options.inputs.end(), kStreamName) > 0) {
    PrintError("with --around, each photo is a file");
    return kExitUsage;
  }
  // Each photo's bake asks for the library again. Loading it here as well reports a missing one
  // before the first photo is read.
  const PhotoLibrary* library = LoadPhotoLibrary(&error);
  if (!library) {
    PrintError(error);
    return kExitRunFailed;
  }
  // Given its full size at once, because views keeps pointers to the elements and a vector that
  // grew would move them.
  std::vector<Document> textures(options.inputs.size());
  std::vector<const Document*> views;
  for (size_t i = 0; i < options.inputs.size(); ++i) {
    // Every photo is checked against the same output path. That works because a bake that hands
    // its texture back writes nothing, so the second photo does not find a file left by the first.
    if (int code = BakeOne(options, options.inputs[i], options.output, &textures[i]); code != kExitSuccess) return code;
    views.push_back(&textures[i]);
  }
  Document whole;
  std::vector<double> turns;
  std::vector<std::string> notes;
  if (!library->bakeAround(views, &whole, &turns, &notes, &error)) {
    PrintError(error + "; nothing was written");
    return kExitRunFailed;
  }
  if (!options.quiet) {
    // Relies on the turns coming in the order of the inputs, one for each, so that the two can be
    // matched by index.
    std::string line = "turns found:";
    for (size_t i = 0; i < turns.size(); ++i) {
      char turn[32];
      std::snprintf(turn, sizeof turn, " %.1f degrees", turns[i]);
      line += (i ? ", " : " ") + Quoted(options.inputs[i]) + turn;
    }
    std::fprintf(stderr, "orbisfold: %s\n", line.c_str());
  }
  for (const std::string& note : notes) PrintWarning(note);
  // Padding has to come before the fill: FillUnseen makes unseen pixels opaque and may drop the
  // transparency plane, after which they can no longer be told from the rest.
  PadUnseen(&whole);
  if (!options.background.empty() || FormatHasNoAlpha(options.output))
    if (int code = FillUnseen(options, options.output, &whole); code != kExitSuccess) return code;
  std::vector<std::string> warnings;
  if (!CheckOutputFormat(options.output, whole, &warnings, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  for (const std::string& warning : warnings) PrintWarning(warning);
  TemporaryOutput temporary;
  WriteSettings settings;
  settings.compression = options.compression;
  settings.quality = options.quality;
  // The steps stop at the first failure, and error then holds its reason; the output's name is not
  // taken before Commit. The empty metadata reflects that the texture comes from several photos
  // and belongs to none of them.
  if (!temporary.Create(options.output, &error) ||
      !WritePicture(temporary.path(), options.output, whole, PictureMetadata{}, settings, &error) ||
      !temporary.Commit(options.force, &error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  return kExitSuccess;
}

// One picture; either side may be a stream (-).
int BakeSingle(const BakeOptions& options) {
  std::string error;
  // A copy, because a picture from standard input is replaced by the path of the file it was saved
  // to.
  std::string input = options.inputs.front();
  // Declared out here and not in the branch, because the file it holds is read by BakeOne long
  // after the branch has ended.
  StreamFile standardInput;
  if (input == kStreamName) {
    // 0 stands for no --stdin-limit and selects the default limit.
    const int64_t limit = options.stdinLimit > 0 ? options.stdinLimit : kStandardInputLimit;
    if (!standardInput.ReadStandardInput(limit, &error)) {
      PrintError(error);
      return kExitRunFailed;
    }
    input = standardInput.path();
  }
  std::string output = options.output;
  StreamFile standardOutput;
  if (output == kStreamName && OutputStreamIsTerminal() && !options.force) {
    // As compressors do: a picture's bytes would only garble the screen.
    PrintError("standard output is a terminal: send it to a file or a program (-o - > out.png), or give "
               "--force to write the picture there anyway");
    return kExitUsage;
  }
  if (output == kStreamName) {
    // The format: --format, else the input's (its data, else its name).
    std::string extension;
    if (!options.format.empty()) {
      if (!ExtensionOfFormat(options.format, &extension, &error)) {
        PrintError(error);
        return kExitUsage;
      }
    } else {
      // The file's data is asked first and the name is a fallback. The piece taken from the name
      // keeps its dot, as in ".png", and a dot in a folder's name is passed over.
      extension = ExtensionOfFile(input);
      const size_t dot = input.find_last_of('.');
      if (extension.empty() && dot != std::string::npos && input.find_first_of(kPathSeparators, dot) == std::string::npos)
        extension = input.substr(dot);
      if (extension.empty()) {
        PrintError("the format of standard output is not known: give --format png (or jpeg, tiff, ...)");
        return kExitUsage;
      }
    }
    // BakeOne works on paths alone, so the texture first goes to a reserved file. The extension
    // matters because the output's format is read from its name.
    if (!standardOutput.ReserveOutput(extension, &error)) {
      PrintError(error);
      return kExitRunFailed;
    }
    output = standardOutput.path();
  } else if (!options.format.empty()) {
    PrintError("--format is the format of standard output (-o -); a file's format is its extension");
    return kExitUsage;
  } else if (IsFolder(output)) {
    // Tests the option, since input has been replaced by a temporary path whose name would
    // otherwise end up in the user's folder.
    if (options.inputs.front() == kStreamName) {
      PrintError("a picture from standard input has no name: give -o FILE or -o -");
      return kExitUsage;
    }
    std::string name;
    // A single picture is number 1 for {index}, just like the first of several.
    if (!ExpandNamePattern(options.namePattern, input, 1, &name, &error)) {
      PrintError(error);
      return kExitUsage;
    }
    output = JoinPath(output, name);
  }
  const int code = BakeOne(options, input, output);
  // The bytes are copied after the bake has fully succeeded, so a program reading standard output
  // receives none of a failed one.
  if (code == kExitSuccess && options.output == kStreamName &&
      !standardOutput.CopyToStandardOutput(&error)) {
    PrintError(error);
    return kExitRunFailed;
  }
  return code;
}

}  // namespace

// Registers the subcommand and returns it; CLI11 keeps ownership through app. The options and
// callbacks hold the pointer o, so the BakeOptions must stay alive until parsing is over. Ranges
// and allowed words are checked during parsing, which leaves combinations of options to
// RunBakeCommand.
CLI::App* AddBakeCommand(CLI::App& app, BakeOptions* o) {
  CLI::App* bake = app.add_subcommand("bake", "Bake pictures into unwrapped textures");
  bake->add_option("inputs", o->inputs,
                   "Picture(s) to bake (PNG, JPEG, TIFF, TGA, BMP, PSD, ...); - reads standard input")
      ->required();
  bake->add_option("-o,--output", o->output,
                   "Output file; with several pictures, an existing folder for the results; - writes "
                   "standard output after a successful bake")
      ->required();
  bake->add_option("--name", o->namePattern,
                   "With -o FOLDER: the result's name, from {name}, {stem}, {ext} and {index}; its "
                   "extension picks the format, e.g. '{stem}_texture.tif' [{name}]");
  bake->add_flag("-v,--verbose", o->verbose, "Print the parameters the module ran with and its band plan");
  bake->add_option("--quality", o->quality, "JPEG and WebP quality, 1 to 100 [the picture library's default]")
      ->check(CLI::Range(1, 100));
  bake->add_option("--format", o->format,
                   "Format of standard output with -o -: png, jpeg, tiff, bmp, tga, exr, webp, pnm "
                   "[the input's]");

  bake->add_option_function<std::string>(
          "--type",
          [o](const std::string& v) {
            // The cone has to be recognised first, because it has no entry in kPrimTypes and at()
            // would throw. It sets the flag and the cylinder type together, and the other types
            // clear the flag.
            o->cone = Lower(v) == "cone";
            o->choices.primType = o->cone ? kPrimTypeCylinder : kPrimTypes.at(Lower(v));
          },
          "Bake type: cylinder (straight), cone (a cylinder with a taper: give --taper or "
          "--top-ratio), sphere or globe [cylinder]")
      ->check(CLI::IsMember({"cylinder", "cone", "sphere", "globe"}, CLI::ignore_case));
  bake->add_option_function<int32_t>(
          "--subdivide", [o](int32_t v) { o->choices.subdivide = v; },
          "Segments across the width: a montage of that many strips, each shot straight on while "
          "turning the object, " + RangeText(kSubdivideRange) + " [1]")
      ->check(WholeNumber())->check(CLI::Range(kSubdivideRange.minimum, kSubdivideRange.maximum));
  // The option is kept so that --top-ratio can exclude it: both end in the same taperRatio, and
  // one would silently overwrite the other.
  CLI::Option* taper = bake->add_option_function<int32_t>(
          "--taper", [o](int32_t v) { o->choices.taperRatio = v; },
          "Taper in percent, " + RangeText(kTaperRatioRange) + ": 0 a straight cylinder, 100 a cone "
          "with its apex at the top; = round(100 x (1 - top width / bottom width)) [0]")
      ->check(WholeNumber())->check(CLI::Range(kTaperRatioRange.minimum, kTaperRatioRange.maximum));
  bake->add_option("--top-ratio", o->topRatio,
                   "The cone's top width over its bottom width: up to 1 it sets --taper to "
                   "round(100 x (1 - R)); above 1 (wider at the top, as a cup) the picture is turned "
                   "over for the bake and the texture turned back")
      ->check(CLI::Range(0.0, kMaxTopRatio))
      ->excludes(taper);
  bake->add_option_function<std::string>(
          "--resample", [o](const std::string& v) { o->choices.interpolation = kResamplings.at(Lower(v)); },
          "Resampling: none, bilinear or bicubic [none]")
      ->check(CLI::IsMember(KeysOf(kResamplings), CLI::ignore_case));
  // CLI11 counts the form marked with ! negatively, so n > 0 means --wrap. Without either form the
  // callback does not run and the choice stays unset, which is different from false.
  bake->add_flag_function(
      "--wrap,!--no-wrap", [o](int64_t n) { o->choices.wrap = n > 0; },
      "Resampling wraps around the left and right border");
  bake->add_flag_function(
      "--template,!--no-template", [o](int64_t n) { o->choices.makeTemplate = n > 0; },
      "Produce the template image instead of the texture");
  bake->add_flag_function(
      "--entire-image,!--selection-only", [o](int64_t n) { o->choices.entireImage = n > 0; },
      "With a selection: bake its whole bounding box, ignoring the mask's shape");
  bake->add_option("--selection", o->selection,
                   "Selection mask picture of the same size (nonzero selects)");
  bake->add_option("--background", o->background,
                   "Background colour in the picture's own planes: R,G,B[,A], #RRGGBB, a gray "
                   "value, or C,M,Y,K [white]")
      ->check([](const std::string& value) {
        // An empty background means "not given" throughout the rest of the code, so an explicit
        // empty value would be ignored without a word if it were not refused here.
        return value.empty() ? std::string("an empty colour: give R,G,B[,A], #RRGGBB, a gray value or C,M,Y,K")
                             : std::string();
      });
  AddFramingOptions(bake, &o->framing);
  AddPhotoOptions(bake, &o->photo);
  bake->add_option("--host", o->host,
                   "How the host drives the filter: full, basic, gimp, or premiere (the filter "
                   "takes the host for Adobe Premiere) [full]")
      ->check(CLI::IsMember({"full", "basic", "gimp", "premiere"}, CLI::ignore_case));
  bake->add_option("--profile", o->profileFolder,
                   "The user profile folder the filter sees; under --host gimp it keeps its last "
                   "settings there [$USERPROFILE, else $XDG_CONFIG_HOME/orbisfold, else ~/.config/orbisfold]")
      ->check(CLI::ExistingDirectory);
  // The transform runs before the check: 64MB becomes 67108864, and the check sees plain digits.
  bake->add_option("--memory", o->memory,
                   "Memory budget offered to the filter, in bytes (suffixes KB, MB, GB); a smaller "
                   "budget bakes in more bands, with the same result [what the picture needs, "
                   "at most 2GB]")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Validator(
          [](std::string& value) {
            // Above int32 is the largest budget the filter can be told.
            char* end = nullptr;
            // Text without digits leaves end at the start and trailing characters leave it short
            // of the end, and both are refused. Values too large for long long are capped by
            // strtoll and still pass; BuildRunParameters cuts them down to the largest int32.
            const long long bytes = std::strtoll(value.c_str(), &end, 10);
            return end != value.c_str() && *end == '\0' && bytes >= 1 ? std::string()
                                                                       : std::string("must be at least 1 byte");
          },
          "BYTES"));
  bake->add_flag("--force", o->force,
                 "Replace an existing output file (also the preview and the dialog's pictures); with -o -, "
                 "write the picture to a terminal too");
  bake->add_option("--compression", o->compression,
                   "PNG/TIFF compression level 0 to 9 for smaller files (slower) [fast]")
      ->check(CLI::Range(0, 9));
  bake->add_option("--record", o->record, "Save the run's parameters to an action file");
  bake->add_option("--play", o->play,
                   "Play the parameters of an action file; options given as well override them");
  bake->add_flag("--dialog", o->dialog, "Ask for the parameters dialog (with --play: as a played step with its dialog)");
  bake->add_option("--dialog-script", o->dialogScript,
                   "Run the dialog, played by this script of user actions (see the README)");
  bake->add_option("--preview-out", o->previewOut,
                   "With --dialog-script: save what the preview shows when the dialog closes");
  bake->add_option("--dialog-snapshot", o->dialogSnapshot,
                   "With --dialog-script: save the dialog as a PNG picture as it closes");
  // The empty group keeps the flag out of the help; ChildArguments is what passes it.
  bake->add_flag("--dialog-notice-shown", o->dialogNoticeShown)->group("");
  // Each --param takes one value. Without this limit an option bound to a list would also swallow
  // the words after it, such as the input picture.
  bake->add_option("--param", o->params,
                   "Set a parameter by its scripting name, e.g. 'taperratio=40', 'primtype=sphere', "
                   "'interpolation image=Cubic' (repeatable)")
      ->allow_extra_args(false);
  bake->add_option("--module", o->module, "The filter module to load [beside the program]");
  bake->add_option("-j,--jobs", o->jobs, "Pictures baked at once with several inputs [cores, at most 8]")
      ->check(CLI::Range(1, 256));
  bake->add_option("--threads", o->threads,
                   "Processors to run on, for the filter's and the encoder's threads [all the "
                   "process may use]")
      ->check(CLI::Range(1, 1024));
  bake->add_flag("-q,--quiet", o->quiet, "No progress bar or per-picture messages");
  bake->add_flag("--timings", o->timings,
                 "Print where the time went: decode (file to pixels, no further copy), setup, bake "
                 "(the filter run, split into module: inside the module, and host: the host's "
                 "copies and callbacks), encode, and the threads the run may use");
  bake->add_option("--max-pixels", o->maxPixels,
                   "Refuse pictures (and masks) of more pixels than this, before decoding them "
                   "[any size up to 32767 x 32767 that the memory holds]")
      ->check(CLI::Range(int64_t(1), int64_t(32767) * 32767));
  bake->add_option("--model", o->model,
                   "Also write the texture on its primitive as a glTF model (.glb); with several "
                   "pictures, a folder for the models");
  bake->add_option("--view", o->viewPage,
                   "With --model, also write its 3D check page (.html); with several pictures, a folder");
  // These four are accepted but not listed in the help. The first and --memory-share are what a
  // parent process adds to the command lines of its children.
  bake->add_flag("--no-progress", o->noProgress)->group("");
  bake->add_option("--stdin-limit", o->stdinLimit)->group("")->check(CLI::Range(int64_t(1), INT64_MAX));
  bake->add_option("--memory-share", o->memoryShare)->group("")->check(CLI::Range(1, 1024));
  bake->add_option("--cancel-after-polls", o->cancelAfterPolls)->group("")->check(CLI::Range(1, INT32_MAX));

  bake->footer(
      "Examples (the samples of the source tree, see docs/guide.md):\n"
      "  orbisfold bake samples/can.png -o can_label.png --scale 1.571 --resample bicubic\n"
      "  orbisfold bake samples/can_photo.jpg -o photo_label.png --auto-crop\n"
      "  orbisfold bake samples/cup.png -o cup_label.png --type cone --top-ratio 0.5 --resample bilinear\n"
      "  orbisfold bake samples/ball.png -o world_map.png --type sphere --world-map --resample bicubic\n"
      "  orbisfold bake samples/strips.png -o strips_label.png --subdivide 4\n"
      "  orbisfold bake samples/cup.png -o cup_fit.png --type cone --taper 50 --template --background '#FF00FF'\n"
      "  orbisfold bake samples/ball.png -o ball_texture.png --type sphere --record ball.json\n"
      "  orbisfold bake samples/ball.png -o ball_again.png --play ball.json --resample bicubic\n"
      "Exit codes: 0 success, 1 the run failed (nothing is written), 2 bad command line,\n" +
      std::string(kCancelExitCodes) + ".");
  return bake;
}

// Settles the options in a copy, checks how they combine, and sets up what holds for the whole
// process before a path is chosen. A child started by BakeMany comes through here again with one
// picture and takes the single path.
int RunBakeCommand(const BakeOptions& given) {
  BakeOptions options = given;
  if (options.topRatio) {
    // Has to come before the cone check below, which accepts a --top-ratio because it has filled
    // in taperRatio by then. topRatio itself stays set, since the photo mode and the children read
    // it.
    const ConeOfTopRatio cone = ConeFromTopRatio(*options.topRatio);
    options.choices.taperRatio = cone.taperRatio;
    // The photo mode turns what its fit finds wider at the top itself.
    options.upsideDown = cone.upsideDown && !options.photo.photo;
  }
  std::string error;
  if (!CheckPhotoUsage(options, &error)) {
    PrintError(error);
    return kExitUsage;
  }
  // A photo is excused, because the fit finds the taper when none is given.
  if (options.cone && !options.choices.taperRatio && !options.photo.photo) {
    PrintError("--type cone needs the taper: give --taper N (" + RangeText(kTaperRatioRange) +
               ") or --top-ratio R (the top width over the bottom width, 0 to 1)");
    return kExitUsage;
  }
  if (!CheckFramingOptions(options.framing, &error)) {
    PrintError(error);
    return kExitUsage;
  }
  // Narrowed before any thread or child starts, so all of them inherit it.
  if (options.threads > 0) {
    // Asking for more processors than the process has is a warning and not an error, so a command
    // line written for a larger machine still runs.
    const int usable = ProcessorsOfProcess();
    if (options.threads > usable && !options.quiet)
      PrintWarning("--threads " + std::to_string(options.threads) + ": this process may run on " +
                   std::to_string(usable) + " processors; it uses them all");
    if (!RestrictProcessors(options.threads, &error)) {
      PrintError(error);
      return kExitRunFailed;
    }
  }
  // Installed before any picture is read or child started, since the stages and the parent's wait
  // learn of a signal by asking CancelRequested.
  InstallCancelHandler();
  // The pixel limit and the memory share are set for the process as a whole, so they must be in
  // place before the first picture is opened.
  SetMaxPixels(options.maxPixels);
  SetMemoryShare(options.memoryShare);
  // Comes before the count of inputs, because --around also takes several pictures but must not
  // send them to separate children.
  if (options.photo.around) return BakeAroundPhotos(options);
  if (options.inputs.size() > 1) {
    if (options.output == kStreamName) {
      PrintError("several pictures cannot all go to standard output: give -o FOLDER");
      return kExitUsage;
    }
    // BakeMany starts a child for each input, and one standard input cannot be shared out among
    // them.
    if (std::count(options.inputs.begin(), options.inputs.end(), kStreamName) > 0) {
      PrintError("standard input holds one picture: bake it on its own (orbisfold bake - -o out.png)");
      return kExitUsage;
    }
    return BakeMany(options);
  }
  return BakeSingle(options);
}
