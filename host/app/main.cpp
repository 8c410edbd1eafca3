// The orbisfold command: bakes pictures into textures through the filter
// module, and tells what a module declares about itself.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>
#include <exception>
#include <new>

#include <CLI/CLI.hpp>

#include "host/app/bake_command.h"
#include "host/app/command_words.h"
#include "host/app/echoed_text.h"
#include "host/app/hostinfo_command.h"
#include "host/app/info_command.h"
#include "host/app/view_command.h"

#ifndef ORBISFOLD_VERSION
#define ORBISFOLD_VERSION "0"
#endif

namespace {

int Main(int argc, char** argv) {
  CLI::App app{"orbisfold: bakes a front-view picture of a cylinder, cone or sphere into the "
               "unwrapped texture of that shape"};
  app.set_version_flag("--version", "orbisfold " ORBISFOLD_VERSION);
  // Arguments that start with '/' are paths, also on Windows (where the
  // argument library would otherwise read them as options).
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  BakeOptions bake;
  CLI::App* bakeCommand = AddBakeCommand(app, &bake);
  AddInfoCommand(app);
  AddViewCommand(app);
  AddHostInfoCommand(app);
  app.footer(
      "Examples:\n"
      "  orbisfold bake samples/can.png -o label.png --resample bicubic\n"
      "  orbisfold bake samples/ball.png -o world_map.png --type sphere --world-map\n"
      "  orbisfold info build/orbisfold.so\n"
      "Run 'orbisfold help bake' for every option of a bake.");
  std::vector<std::string> words = ExpandHelpWord(std::vector<std::string>(argv + 1, argv + argc));
  std::vector<std::string> commands = {"help"};
  for (const CLI::App* command : app.get_subcommands({})) commands.push_back(command->get_name());
  if (!words.empty()) {
    const std::string unknown = UnknownCommandMessage(words[0], commands);
    if (!unknown.empty()) {
      std::fprintf(stderr, "orbisfold: error: %s\n", Printable(unknown).c_str());
      return kExitUsage;
    }
  }
  std::reverse(words.begin(), words.end());  // CLI11 takes the arguments last first
  try {
    app.parse(words);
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

// A reader that went away (`| head`) is a failed write like any other: the
// command then ends with a message and the run-failed code, removing its
// temporary files, instead of dying silently by SIGPIPE.
void IgnoreBrokenPipes() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

// What was printed to standard output must have arrived.
int CheckedStandardOutput(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "orbisfold: error: cannot write standard output: %s\n", std::strerror(errno));
  return code == kExitSuccess ? kExitRunFailed : code;
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  // Nothing may escape as a crash: out of memory and any other failure end
  // with a message and the run-failed code.
  try {
    return CheckedStandardOutput(Main(argc, argv));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "orbisfold: error: not enough memory for this picture\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbisfold: error: %s\n", Printable(e.what()).c_str());
  }
  return kExitRunFailed;
}
