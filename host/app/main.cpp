// The orbisfold command: bakes pictures into textures through the filter
// module, and tells what a module declares about itself.
#include <algorithm>
#include <cctype>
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
#include "host/files/echoed_text.h"
#include "host/app/hostinfo_command.h"
#include "host/app/info_command.h"
#include "host/app/view_command.h"

#ifndef ORBISFOLD_VERSION
#define ORBISFOLD_VERSION "0"
#endif

namespace {

// The options of a command as they are typed, without those kept out of
// the help.
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_group().empty()) continue;
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The first word (the arguments are last first) that looks like an
// option and is none of the command's; empty when there is none.
std::string UnknownOptionOf(const std::vector<std::string>& reversedWords, const CLI::App& command) {
  const std::vector<std::string> names = OptionNames(command);
  for (auto word = reversedWords.rbegin(); word != reversedWords.rend(); ++word) {
    if (*word == "--") break;
    if (word->size() < 2 || (*word)[0] != '-' || std::isdigit(static_cast<unsigned char>((*word)[1]))) continue;
    const std::string name = word->substr(0, word->find('='));
    if (std::find(names.begin(), names.end(), name) == names.end() && name != "--help" && name != "-h")
      return name;
  }
  return {};
}

int Main(int argc, char** argv) {
  CLI::App app{"orbisfold: bakes a front-view picture of a cylinder, cone or sphere into the "
               "unwrapped texture of that shape",
               "orbisfold"};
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
  const std::vector<std::string> given = words;  // the parser consumes `words`
  try {
    app.parse(words);
  } catch (const CLI::RuntimeError& e) {
    // A subcommand's own failure, raised from its callback with its code.
    return e.get_exit_code();
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line in the command's own style, naming the nearest option for a
    // mistyped one, and where the options are listed.
    const CLI::App* command = nullptr;
    if (!given.empty())
      for (CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == given.back()) command = sub;
    std::string message = e.what();
    if (const std::string unknown = UnknownOptionOf(given, command ? *command : app); !unknown.empty())
      message = UnknownOptionMessage(unknown, OptionNames(command ? *command : app));
    std::fprintf(stderr, "orbisfold: error: %s\n", message.c_str());
    std::fprintf(stderr, "Run 'orbisfold %s' for the options.\n",
                 command ? ("help " + command->get_name()).c_str() : "--help");
    return kExitUsage;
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
