// The GIMP plug-in bridge: registers "Filters > Map > Orbisfold..." and
// runs the filter module on the active drawable and its selection through
// the host library, presenting itself to the module as GIMP's bridge does
// (the "GIMP" host signature, whole-image processing, the settings file
// under the user's profile, the preview's subsampling).
//
// Non-interactive runs (scripts, Script-Fu) take the seven parameters as
// arguments; interactive runs show the module's own dialog with its live
// preview in a window; "Repeat" runs with the parameters of the last run.
// For tests, ORBISFOLD_GIMP_DIALOG_SCRIPT names a dialog script that plays
// the user of an interactive run instead of the window.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <gegl.h>
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "host/params/result_names.h"
#include "host/params/run_parameters.h"
#include "host/dialog/dialog_session.h"
#include "host/gimp/gimp_dialog_window.h"
#include "host/gimp/gimp_pixels.h"
#include "host/loading/module_loader.h"
#include "host/run/filter_run.h"
#include "host/scripting/command_defaults.h"
#include "host/scripting/descriptor_json.h"
#include "platform/win32.h"

namespace {

constexpr const char* kProcedure = "plug-in-orbisfold";

const GimpParamDef kArguments[] = {
    {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"), const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }")},
    {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
    {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"), const_cast<gchar*>("Input drawable")},
    {GIMP_PDB_INT32, const_cast<gchar*>("primtype"), const_cast<gchar*>("Bake type { cylinder (0), sphere (1), globe (2) }")},
    {GIMP_PDB_INT32, const_cast<gchar*>("subdivide"), const_cast<gchar*>("Segments across the width (1 to 24)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("taperratio"), const_cast<gchar*>("Taper ratio of the cylinder in percent (0 to 100; above 0 a cone)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("maketemplate"), const_cast<gchar*>("Make the template image instead of the texture (TRUE or FALSE)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("entireimage"), const_cast<gchar*>("Filter the entire image, not only the selection (TRUE or FALSE)")},
    {GIMP_PDB_INT32, const_cast<gchar*>("interpolation"), const_cast<gchar*>("Resampling { none (0), bilinear (1), bicubic (2) }")},
    {GIMP_PDB_INT32, const_cast<gchar*>("wraparound"), const_cast<gchar*>("Resampling wraps around the left and right border (TRUE or FALSE)")},
};
constexpr int kArgumentCount = int(sizeof kArguments / sizeof kArguments[0]);

// The module: the one installed beside the plug-in (lib/orbisfold of the
// same prefix), else the one of the build tree the plug-in came from.
std::string ModulePath() {
  if (const char* path = std::getenv("ORBISFOLD_MODULE"); path && *path) return path;
  char self[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string folder(self, size_t(length));
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string installed = folder + "/../../../../orbisfold/" ORBISFOLD_MODULE_NAME;
    if (access(installed.c_str(), R_OK) == 0) return installed;
  }
  return ORBISFOLD_BUILD_MODULE;
}

// The seven parameters as the module's descriptor, out of range values
// refused as the procedure's arguments.
bool DescriptorFromArguments(const GimpParam* params, Descriptor* descriptor, std::string* error) {
  static const uint32_t kTypes[] = {FourCharCode("moD0"), FourCharCode("moD1"), FourCharCode("moD2")};
  static const uint32_t kModes[] = {FourCharCode("moI0"), FourCharCode("moI1"), FourCharCode("moI2")};
  const int type = params[3].data.d_int32, subdivide = params[4].data.d_int32;
  const int taper = params[5].data.d_int32, mode = params[8].data.d_int32;
  if (type < 0 || type > 2) *error = "primtype must be 0 (cylinder), 1 (sphere) or 2 (globe)";
  else if (!kSubdivideRange.Holds(subdivide)) *error = "subdivide must be " + RangeText(kSubdivideRange);
  else if (!kTaperRatioRange.Holds(taper)) *error = "taperratio must be " + RangeText(kTaperRatioRange);
  else if (mode < 0 || mode > 2) *error = "interpolation must be 0 (none), 1 (bilinear) or 2 (bicubic)";
  if (!error->empty()) return false;
  ParameterChoices choices;
  choices.primType = kTypes[type];
  choices.subdivide = subdivide;
  choices.taperRatio = taper;
  choices.makeTemplate = params[6].data.d_int32 != 0;
  choices.entireImage = params[7].data.d_int32 != 0;
  choices.interpolation = kModes[mode];
  choices.wrap = params[9].data.d_int32 != 0;
  ApplyChoices(choices, descriptor);
  return true;
}

// The last run's parameters, kept by GIMP for "Repeat" and the next dialog.
bool LastParameters(Descriptor* descriptor) {
  const gint size = gimp_get_data_size(kProcedure);
  if (size <= 0) return false;
  std::string text(size_t(size), '\0');
  if (!gimp_get_data(kProcedure, text.data())) return false;
  std::string error;
  return DescriptorFromActionText(text, descriptor, &error);
}

// Whether the module has saved settings for this user: its settings file
// where the module looks for it, under the profile folder it expands.
bool HasSettingsFile() {
  char path[4096] = {};
  const DWORD length = ExpandEnvironmentStringsA("%UserProfile%\\Application Data\\@Vantro!\\Orbisfold\\Params.sav",
                                                 path, DWORD(sizeof path));
  if (length == 0 || length > sizeof path) return false;
  std::string file = path;
  for (char& c : file)
    if (c == '\\') c = '/';
  return access(file.c_str(), F_OK) == 0;
}

void KeepParameters(const Descriptor& descriptor) {
  std::string text, error;
  if (DescriptorToActionText(descriptor, &text, &error))
    gimp_set_data(kProcedure, text.data(), guint32(text.size()));
}

GimpPDBStatusType Fail(const std::string& message, GimpRunMode mode) {
  if (mode == GIMP_RUN_INTERACTIVE) g_message("Orbisfold: %s", message.c_str());
  else g_printerr("orbisfold: error: %s\n", message.c_str());
  return GIMP_PDB_EXECUTION_ERROR;
}

GimpPDBStatusType Bake(gint nparams, const GimpParam* params) {
  const auto mode = GimpRunMode(params[0].data.d_int32);
  const gint32 image = params[1].data.d_image;
  const gint32 drawable = params[2].data.d_drawable;
  std::string error;

  Descriptor descriptor;
  RunOptions run;
  run.personality = HostPersonality::Gimp;
  run.playInfo = plugInDialogDontDisplay;
  if (mode == GIMP_RUN_NONINTERACTIVE) {
    if (nparams != kArgumentCount) return GIMP_PDB_CALLING_ERROR;
    if (!DescriptorFromArguments(params, &descriptor, &error)) {
      g_printerr("orbisfold: error: %s\n", error.c_str());
      return GIMP_PDB_CALLING_ERROR;
    }
  } else {
    // A first run (no last values, no settings file) starts from the
    // command's defaults, a straight cylinder, rather than the module's
    // own, whose taper of 100 makes a cone: they are played with the dialog
    // shown, so the dialog opens on them.
    if (!LastParameters(&descriptor) && !HasSettingsFile()) FillCommandDefaults(&descriptor);
    if (mode == GIMP_RUN_INTERACTIVE) run.playInfo = plugInDialogDisplay;
  }
  if (!descriptor.items.empty()) run.play = descriptor;

  Document document;
  if (!ReadDrawable(image, drawable, &document, &error)) return Fail(error, mode);
  // One band for the whole layer whenever the budget of the interface allows.
  const int64_t need = int64_t(document.pixels.size()) * 2 + int64_t(document.selection.size()) + (1 << 20);
  run.maxSpace = int32_t(std::min<int64_t>(need, INT32_MAX));

  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ModulePath(), &error);
  if (!module) return Fail("cannot load the filter module: " + error, mode);

  // Who plays the user of the dialog: a test's script, else a window.
  std::unique_ptr<DialogScriptRunner> scriptRunner;
  std::unique_ptr<DialogSession> session;
  std::unique_ptr<GimpDialogWindow> window;
  if (mode == GIMP_RUN_INTERACTIVE) {
    if (const char* path = std::getenv("ORBISFOLD_GIMP_DIALOG_SCRIPT"); path && *path) {
      DialogScript script;
      if (!LoadDialogScript(path, &script, &error)) return Fail(error, mode);
      scriptRunner = std::make_unique<DialogScriptRunner>(std::move(script), PlatformDialogDriver(), nullptr);
      session = std::make_unique<DialogSession>(scriptRunner.get());
    } else {
      gimp_ui_init("orbisfold", FALSE);
      window = std::make_unique<GimpDialogWindow>();
    }
  }

  gimp_progress_init("Orbisfold");
  run.progress = [](int32_t done, int32_t total) {
    if (total > 0) gimp_progress_update(double(done) / total);
  };
  const RunResult result = RunFilter(*module, document, run);
  session.reset();
  window.reset();
  if (scriptRunner && scriptRunner->failed()) return Fail("dialog script " + scriptRunner->error(), mode);
  if (result.result == userCanceledErr) return GIMP_PDB_CANCEL;  // the image is untouched
  if (result.result != noErr) return Fail("the filter failed: " + DescribeResult(result.result), mode);

  WriteDrawable(image, drawable, document);
  if (result.recorded) KeepParameters(*result.recorded);
  if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
  return GIMP_PDB_SUCCESS;
}

void Query() {
  gimp_install_procedure(
      kProcedure, "Bake a front view of a cylinder, cone or sphere into its unwrapped texture",
      "Runs the Orbisfold filter module on the drawable: the picture is taken as the front view "
      "of a cylinder (a cone with a taper), a sphere or a globe and unrolled into the texture of "
      "that shape, within the selection.",
      "Orbisfold", "Orbisfold", "2026", "Orbisfold...", "RGB*, GRAY*", GIMP_PLUGIN, kArgumentCount, 0,
      kArguments, nullptr);
  gimp_plugin_menu_register(kProcedure, "<Image>/Filters/Map");
}

void Run(const gchar*, gint nparams, const GimpParam* params, gint* nreturn, GimpParam** returns) {
  static GimpParam values[1];
  values[0].type = GIMP_PDB_STATUS;
  *nreturn = 1;
  *returns = values;
  gegl_init(nullptr, nullptr);
  if (nparams < 3) {
    values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
    return;
  }
  values[0].data.d_status = Bake(nparams, params);
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

MAIN()
