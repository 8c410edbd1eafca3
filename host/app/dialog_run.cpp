/*
 * Runs a bake's dialog from a script, in three steps around the filter run. Prepare checks the
 * options and paths and loads the script into a runner, Begin gives the run a session on that
 * runner, and Finish judges the result and saves the preview. Without a script no runner exists,
 * so Begin returns null and Finish succeeds at once.
 */
#include "host/app/dialog_run.h"

#include <cstdio>

#include "host/app/image_io.h"
#include "host/app/output_file.h"
#include "host/run/run_callbacks.h"
#include "host/app/run_parameters.h"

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
  // Prepare checked this path before the run; checking again covers what has changed on disk
  // since. No input is named here, as Prepare has already compared the path with it.
  if (!CheckOutputPath(path, "", force, error)) return false;
  // The picture goes to a temporary file first and takes its final name only in Commit, so a
  // failed write leaves no partial preview under that name.
  TemporaryOutput temporary;
  if (!temporary.Create(path, error)) return false;
  if (!WritePicture(temporary.path(), path, document, PictureMetadata{}, WriteSettings{}, error)) {
    return false;
  }
  return temporary.Commit(force, error);
}

// Windows shows the module's own dialog to the user; the platform
// stand-in shows a dialog only to a script.
#ifdef _WIN32
constexpr bool kDialogNeedsScript = false;
#else
constexpr bool kDialogNeedsScript = true;
#endif

}  // namespace

bool DialogRun::Prepare(const DialogRunOptions& options, std::string* error) {
  // Kept for Finish, which needs the paths and the force flag after the run.
  options_ = options;
  if (options.script.empty()) {
    if (!options.previewOut.empty() || !options.snapshot.empty()) {
      *error = "--preview-out and --dialog-snapshot need --dialog-script: the dialog runs only "
               "from a script here";
      return false;
    }
    // Only a notice, not a failure: the bake still runs. It is left out when noticeShown says the
    // user has already been told.
    if (options.dialog && !options.noticeShown && kDialogNeedsScript) {
      std::fprintf(stderr,
                   "orbisfold: no dialog can be shown without --dialog-script; the run goes on "
                   "with the parameters as they stand\n");
    }
    return true;
  }
  // Format and path problems are reported here, before the filter has spent any time on the
  // picture.
  for (const std::string* path : {&options.previewOut, &options.snapshot}) {
    if (!path->empty() && !OutputFormatKnown(*path, error)) return false;
  }
  for (const std::string* path : {&options.previewOut, &options.snapshot}) {
    if (!path->empty() && (*path == options.output || *path == options.input)) {
      *error = "'" + *path + "' is already the input or the output of the bake";
      return false;
    }
  }
  if (!options.previewOut.empty() &&
      !CheckOutputPath(options.previewOut, options.input, options.force, error)) {
    return false;
  }
  // The dialog picture replaces an older one, never the input.
  if (!options.snapshot.empty() && !CheckOutputPath(options.snapshot, options.input, true, error)) {
    return false;
  }
  DialogScript script;
  if (!LoadDialogScript(options.script, &script, error)) return false;
  // The runner is created last, so it exists only when every check has passed and the script has
  // loaded.
  runner_ = std::make_unique<DialogScriptRunner>(std::move(script), PlatformDialogDriver(),
                                                 nullptr, options.snapshot);
  return true;
}

// The session holds a plain pointer to the runner, so this object must outlive it.
std::unique_ptr<DialogSession> DialogRun::Begin() {
  if (!runner_) return nullptr;
  return std::make_unique<DialogSession>(runner_.get());
}

// The order of the checks picks the most telling message: a failure within the script comes first,
// then its expectations of the recorded parameters, then a dialog that never opened. The preview
// is saved only after all of them pass.
bool DialogRun::Finish(const RunResult& result, std::string* error) {
  if (!runner_) return true;
  if (runner_->failed()) {
    *error = "dialog script " + runner_->error();
    return false;
  }
  // A run that recorded no parameters skips this check instead of failing it.
  if (result.recorded && !runner_->CheckAfterRun(RecordedReader(*result.recorded))) {
    *error = "dialog script " + runner_->error();
    return false;
  }
  if (!runner_->dialogShown()) {
    *error = "the filter did not open its dialog, so the dialog script " + options_.script +
             " did not run";
    return false;
  }
  if (!options_.previewOut.empty()) {
    // The dialog can run to its end without a preview, which matters only when one was asked for.
    if (result.preview.rgb.empty()) {
      *error = "the dialog showed no preview to save in " + options_.previewOut +
               " (the host offers none, or it could not be set up)";
      return false;
    }
    if (!SavePreview(result.preview, options_.previewOut, options_.force, error)) return false;
  }
  return true;
}
