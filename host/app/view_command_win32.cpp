// `view` in the Windows build: the 3D check page needs the glTF model
// code and the page's bundle, which are not built for Windows. The command
// keeps its place and options, and says so.
#include "host/app/view_command.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct ViewOptions {
  std::string model;
  std::string page;
  bool force = false;
};

}  // namespace

void AddViewCommand(CLI::App& app) {
  auto options = std::make_shared<ViewOptions>();
  CLI::App* view = app.add_subcommand(
      "view", "Write a self-contained HTML page that shows a model made by 'bake --model' in 3D "
              "(not in the Windows build)");
  view->add_option("MODEL", options->model, "The .glb model")->required();
  view->add_option("-o,--output", options->page, "The page to write (.html)")->required();
  view->add_flag("--force", options->force, "Replace an existing page");
  view->footer("The Windows build of orbisfold has no 3D check page: run 'orbisfold view' with the Linux build.\n"
               "Exit codes: 1 not available here, 2 wrong command line.");
  // The options live as long as the callback that holds them.
  view->callback([options] {
    std::fprintf(stderr, "orbisfold: error: 'view' (the 3D check page) is not part of the Windows build "
                         "of orbisfold; run it with the Linux build\n");
    throw CLI::RuntimeError(1);
  });
}
