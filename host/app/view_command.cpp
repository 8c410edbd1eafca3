/*
 * Registers the `view` subcommand and, once the command line is parsed, turns a .glb model into an
 * HTML page. The model is read whole into memory, its facts are extracted, and both go into the
 * page together with the viewer script. Every step that can fail on the model comes before the
 * page is written, so a bad model leaves no page behind. Failures leave through Fail as an
 * exception carrying the exit code.
 */
#include "host/app/view_command.h"
#include "host/files/echoed_text.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/model/model_output.h"
#include "host/files/output_file.h"
#include "host/model/check_page.h"
#include "host/model/viewer_script.h"

namespace {

struct ViewOptions {
  std::string model;
  std::string page;
  bool force = false;
};

// Models beyond this size are not meant for a check page.
constexpr std::streamoff kMaxModelBytes = std::streamoff(1) << 30;

// Does not return: the throw ends the command, so code after a failed check can rely on that check
// having passed.
void Fail(const std::string& message, int code) {
  std::fprintf(stderr, "orbisfold: error: %s\n", Printable(message).c_str());
  throw CLI::RuntimeError(code);
}

void RunView(const ViewOptions& options) {
  if (!ViewerScript()) Fail("this build of orbisfold has no check page (npm was missing when it was built)", 1);
  struct stat status;
  // The regular-file test turns away folders and devices, which stat alone would accept.
  if (stat(options.model.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    Fail("cannot read '" + options.model + "': not a file", 1);
  // Checked before reading, because the whole file is held in memory.
  if (status.st_size > kMaxModelBytes) Fail("'" + options.model + "' is too big for a check page", 1);
  std::ifstream in(options.model, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A failed open sets the stream's fail state without end of file, and is caught here.
  if (!in && !in.eof()) Fail("cannot read '" + options.model + "'", 1);
  const std::string glb = bytes.str();

  CheckPageFacts facts;
  std::string error;
  if (!ReadModelFacts(glb, &facts, &error)) Fail("'" + options.model + "': " + error, 1);
  const size_t slash = options.model.find_last_of('/');
  facts.modelName = slash == std::string::npos ? options.model : options.model.substr(slash + 1);
  if (!CheckOutputPath(options.page, options.model, options.force, &error)) Fail(error, 1);
  if (!WriteFileSafely(options.page, BuildCheckPage(glb, facts, ViewerScript()), options.force, &error))
    Fail(error, 1);
}

}  // namespace

void AddViewCommand(CLI::App& app) {
  // The parser keeps references to these fields and fills them after this function has returned,
  // so they must live on the heap.
  auto options = std::make_shared<ViewOptions>();
  CLI::App* view = app.add_subcommand(
      "view", "Write a self-contained HTML page that shows a model made by 'bake --model' in 3D");
  view->add_option("MODEL", options->model, "The .glb model")->required();
  view->add_option("-o,--output", options->page, "The page to write (.html)")->required();
  view->add_flag("--force", options->force, "Replace an existing page");
  view->footer(
      "The page holds the model and its viewer (three.js) and fetches nothing: open it in any\n"
      "browser with WebGL. Drag to turn the model; the buttons show it from the front, the side\n"
      "and the top.\n"
      "Examples:\n"
      "  orbisfold bake samples/can.png -o can_model.png --scale 1.571 --resample bicubic --model can.glb\n"
      "  orbisfold view can.glb -o can.html\n"
      "Exit codes: 0 written, 1 the model cannot be read or the page written, 2 wrong command line.");
  // The captured copy of the pointer keeps the options alive as long as the callback.
  view->callback([options]() { RunView(*options); });
}
