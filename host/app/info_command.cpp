#include "host/app/info_command.h"
#include "host/files/echoed_text.h"

#include <cstdio>
#include <memory>
#include <string>

#include "host/params/info_report.h"
#include "host/loading/plugin_info.h"

namespace {

struct InfoOptions {
  std::string module;
  bool json = false;
};

void RunInfo(const InfoOptions& options) {
  PluginProperties properties;
  Terminology terminology;
  std::string error;
  if (!ReadModuleInfo(options.module, &properties, &terminology, &error)) {
    std::fprintf(stderr, "orbisfold: error: %s\n", Printable(error).c_str());
    throw CLI::RuntimeError(1);
  }
  const std::string report = options.json
                                 ? InfoReportJson(options.module, properties, terminology)
                                 : InfoReportText(options.module, properties, terminology);
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  // The option bindings outlive this function; the copy of the pointer held by the callback keeps
  // the fields they refer to valid.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* info = app.add_subcommand(
      "info", "Show what a plug-in module declares: name, category, entry point, modes, "
              "filter cases, and its scripting event with its parameters");
  info->add_option("PLUGIN", options->module, "The plug-in module file")->required();
  info->add_flag("--json", options->json, "Print the same as JSON, for programs");
  info->footer(
      "The module's resources are read from the file as data: none of its code runs (on\n"
      "Windows the file is opened as a data file). A name without a folder is the file\n"
      "in the current folder.\n"
      "Exit codes: 0 shown, 1 the module cannot be read, 2 wrong command line.");
  info->callback([options]() { RunInfo(*options); });
}
