// The orbisfold command: bakes pictures into textures through the filter
// module, and tells what a module declares about itself.
#include <cstdio>
#include <exception>
#include <new>

#include <CLI/CLI.hpp>

#include "host/app/bake_command.h"
#include "host/app/info_command.h"

#ifndef ORBISFOLD_VERSION
#define ORBISFOLD_VERSION "0"
#endif

namespace {

int Main(int argc, char** argv) {
  CLI::App app{"orbisfold: bakes a front-view picture of a cylinder, cone or sphere into the "
               "unwrapped texture of that shape"};
  app.set_version_flag("--version", "orbisfold " ORBISFOLD_VERSION);
  app.require_subcommand(1);
  BakeOptions bake;
  CLI::App* bakeCommand = AddBakeCommand(app, &bake);
  AddInfoCommand(app);
  app.footer(
      "Examples:\n"
      "  orbisfold bake photo.png -o texture.png --type sphere --resample bicubic\n"
      "  orbisfold bake label.jpg -o label_flat.png --subdivide 3 --wrap\n"
      "  orbisfold info orbisfold.so\n"
      "Run 'orbisfold bake --help' for every option of a bake.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // A subcommand's own failure, raised from its callback with its code.
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;  // --help and --version succeed
  }
  if (bakeCommand->parsed()) return RunBakeCommand(bake);
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing may escape as a crash: out of memory and any other failure end
  // with a message and the run-failed code.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "orbisfold: error: not enough memory for this picture\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbisfold: error: %s\n", e.what());
  }
  return kExitRunFailed;
}
