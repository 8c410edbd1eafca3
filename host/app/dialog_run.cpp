#include "host/app/dialog_run.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "host/files/echoed_text.h"
#include "host/files/image_io.h"
#include "host/files/output_file.h"
#include "host/run/run_callbacks.h"
#include "host/params/run_parameters.h"

namespace {

// Reads a parameter from the descriptor the module recorded at the end of
// the run.
DialogParamReader RecordedReader(const Descriptor& recorded) {
  // The descriptor is captured by reference, so the reader must not outlive the run result that
  // holds it.
  return [&recorded](DialogParam param, long long* value) {
    DescriptorKeyID key = 0;
    switch (param) {
      case DialogParam::Subdivide: key = kKeySubdivide; break;
      case DialogParam::TaperRatio: key = kKeyTaperRatio; break;
      case DialogParam::PrimType: key = kKeyPrimType; break;
      case DialogParam::Interpolation: key = kKeyInterpolation; break;
      case DialogParam::Wraparound: key = kKeyInterpolationWrap; break;
      case DialogParam::Template: key = kKeyMakeTemplate; break;
      case DialogParam::EntireImage: key = kKeyEntireImage; break;
    }
    // The first item with the key decides. The value is widened to one integer type whatever its
    // form; an item of another type, or a missing key, makes the reader return false and leaves
    // the value untouched.
    for (const DescriptorItem& item : recorded.items) {
      if (item.key != key) continue;
      if (item.type == typeInteger) *value = item.integer;
      else if (item.type == typeBoolean) *value = item.boolean ? 1 : 0;
      else if (item.type == typeEnumerated) *value = item.enumValue;
      else return false;
      return true;
    }
    return false;
  };
}

bool SavePreview(const ShownPicture& picture, const std::string& path, bool force,
                 std::string* error) {
  Document document;
  document.width = picture.width;
  document.height = picture.height;
  document.imageMode = plugInModeRGBColor;
  document.colorPlanes = 3;
  document.pixels.assign(picture.rgb.begin(), picture.rgb.end());
  if (!CheckOutputPath(path, "", force, error)) return false;
  TemporaryOutput temporary;
  if (!temporary.Create(path, error)) return false;
  if (!WritePicture(temporary.path(), path, document, PictureMetadata{}, WriteSettings{}, error)) {
    return false;
  }
  return temporary.Commit(force, error);
}

// Saves each picture of the dialog, from --dialog-snapshot or a script's
// snapshot line, as the bake saves its results: never the input, an
// existing file only with --force, through a temporary file that is then
// renamed (so a link in its place is replaced, never written through).
// The user's actions go to the platform's driver as they are.
class SnapshotDriver : public DialogDriver {
 public:
  SnapshotDriver(DialogDriver* platform, std::string input, bool force)
      : platform_(platform), input_(std::move(input)), force_(force) {}
  void Click(HWND dialog, int item) override { platform_->Click(dialog, item); }
  void PressKey(HWND dialog, DialogKey key) override { platform_->PressKey(dialog, key); }
  void TypeChar(HWND dialog, char character) override { platform_->TypeChar(dialog, character); }
  bool SavePicture(HWND dialog, const std::string& path, std::string* error) override {
    if (!CheckOutputPath(path, input_, force_, error)) return false;
    TemporaryOutput temporary;
    if (!temporary.Create(path, error)) return false;
    if (!platform_->SavePicture(dialog, temporary.path(), error)) return false;
    return temporary.Commit(force_, error);
  }

 private:
  DialogDriver* platform_;
  std::string input_;
  bool force_;
};

// Windows shows the module's own dialog to the user; the platform
// stand-in shows a dialog only to a script.
#ifdef _WIN32
constexpr bool kDialogNeedsScript = false;
#else
constexpr bool kDialogNeedsScript = true;
#endif

}  // namespace

bool DialogRun::Prepare(const DialogRunOptions& options, std::string* error) {
  options_ = options;
  if (options.script.empty()) {
    if (!options.previewOut.empty() || !options.snapshot.empty()) {
      *error = "--preview-out and --dialog-snapshot need --dialog-script: the dialog runs only "
               "from a script here";
      return false;
    }
    if (options.dialog && !options.noticeShown && kDialogNeedsScript) {
      std::fprintf(stderr,
                   "orbisfold: no dialog can be shown without --dialog-script; the run goes on "
                   "with the parameters as they stand\n");
    }
    return true;
  }
  for (const std::string* path : {&options.previewOut, &options.snapshot}) {
    if (!path->empty() && !OutputFormatKnown(*path, error)) return false;
  }
  DialogScript script;
  if (!LoadDialogScript(options.script, &script, error)) return false;
  // Every picture the run will save, checked before the dialog opens: the
  // bake's output, the preview, the dialog's pictures, each a file of its
  // own and none of them the input.
  struct Picture {
    std::string path;
    std::string from;  // for messages: the option or the script line
  };
  std::vector<Picture> pictures;
  if (!options.previewOut.empty()) pictures.push_back({options.previewOut, "--preview-out"});
  if (!options.snapshot.empty()) pictures.push_back({options.snapshot, "--dialog-snapshot"});
  for (const DialogStep& step : script.steps) {
    if (step.kind == DialogStep::Kind::Snapshot)
      pictures.push_back({step.text, options.script + ":" + std::to_string(step.line)});
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& picture = pictures[i];
    if (picture.path == options.input) {
      *error = picture.from + ": '" + picture.path + "' is the input picture; it is never overwritten";
      return false;
    }
    bool taken = picture.path == options.output;
    for (size_t k = 0; k < i; ++k) taken = taken || pictures[k].path == picture.path;
    if (taken) {
      *error = picture.from + ": '" + picture.path + "' is already the output or another picture of the run";
      return false;
    }
    std::string why;
    if (!CheckOutputPath(picture.path, options.input, options.force, &why)) {
      *error = picture.from + ": " + why;
      return false;
    }
  }
  snapshots_ = std::make_unique<SnapshotDriver>(PlatformDialogDriver(), options.input, options.force);
  runner_ = std::make_unique<DialogScriptRunner>(std::move(script), snapshots_.get(), nullptr,
                                                 options.snapshot);
  return true;
}

// The session holds a plain pointer to the runner, so this object must outlive it.
std::unique_ptr<DialogSession> DialogRun::Begin() {
  if (!runner_) return nullptr;
  return std::make_unique<DialogSession>(runner_.get());
}

bool DialogRun::Finish(const RunResult& result, std::string* error) {
  if (!runner_) return true;
  if (runner_->failed()) {
    *error = "dialog script " + runner_->error();
    return false;
  }
  if (result.recorded && !runner_->CheckAfterRun(RecordedReader(*result.recorded))) {
    *error = "dialog script " + runner_->error();
    return false;
  }
  if (!runner_->unwrittenFile().empty()) {
    // The picture is not lost for it: said once, and the run succeeds.
    std::fprintf(stderr, "orbisfold: warning: the filter could not save its settings in %s; the next dialog "
                 "opens without them\n", Printable(runner_->unwrittenFile()).c_str());
  }
  if (!runner_->dialogShown()) {
    *error = "the filter did not open its dialog, so the dialog script " + options_.script +
             " did not run";
    return false;
  }
  if (!options_.previewOut.empty()) {
    if (result.preview.rgb.empty()) {
      *error = "the dialog showed no preview to save in " + options_.previewOut +
               " (the host offers none, or it could not be set up)";
      return false;
    }
    if (!SavePreview(result.preview, options_.previewOut, options_.force, error)) return false;
  }
  return true;
}
