#include "host/app/hostinfo_command.h"
#include "host/files/echoed_text.h"

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/codes/four_char_code.h"
#include "host/version/host_identification.h"

namespace {

struct HostInfoOptions {
  std::string file;
  bool json = false;
};

std::string Hex8(uint32_t value) {
  // Eight digits and the terminating null, enough for every 32-bit value: 0x4b0 becomes
  // "000004b0".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

const char* OsKindName(uint8_t kind) {
  switch (kind) {
    case 10: return "Windows NT";
    case 11: return "16-bit Windows";
    case 12: return "other";
    default: return "none (no fixed version information)";
  }
}

std::string Text(const ProgramIdentification& id) {
  std::string families;
  for (uint32_t family : id.families) families += (families.empty() ? "" : " ") + DisplayFourCharCode(family);
  std::string out;
  // The name comes from the file: shown with its control bytes escaped.
  out += "InternalName: " + (id.internalName ? "\"" + Printable(*id.internalName) + "\"" : std::string("none")) + "\n";
  out += "translation:  " + (id.translation ? Hex8(*id.translation) : std::string("none")) + "\n";
  out += "dwFileOS:     " + (id.fileOS ? "0x" + Hex8(*id.fileOS) : std::string("none")) + "\n";
  out += "OS kind:      " + std::to_string(id.osKind) + " (" + OsKindName(id.osKind) + ")\n";
  out += "signature:    " + (id.signature ? DisplayFourCharCode(id.signature) : std::string("none")) + "\n";
  out += "families:     " + (families.empty() ? std::string("none") : families) + "\n";
  if (id.blockSize > kMaxModuleVersionBlock) {
    out += "note: the version information is " + std::to_string(id.blockSize) +
           " bytes; a module reads none of more than " + std::to_string(kMaxModuleVersionBlock) +
           " bytes, so it recognises no host here\n";
  }
  return out;
}

std::string Json(const ProgramIdentification& id) {
  nlohmann::ordered_json j;
  // An absent value stays in the object as null, so the keys are the same for every file.
  j["internalName"] = id.internalName ? nlohmann::ordered_json(*id.internalName) : nullptr;
  j["translation"] = id.translation ? nlohmann::ordered_json(Hex8(*id.translation)) : nullptr;
  // Translation is a hex string, but this is a plain JSON number: 0x40004 appears as 262148.
  j["fileOS"] = id.fileOS ? nlohmann::ordered_json(*id.fileOS) : nullptr;
  j["osKind"] = id.osKind;
  j["signature"] = id.signature ? nlohmann::ordered_json(FourCharCodeText(id.signature)) : nullptr;
  j["families"] = nlohmann::ordered_json::array();
  for (uint32_t family : id.families) j["families"].push_back(FourCharCodeText(family));
  // Texts from the file are single bytes that need not be UTF-8.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void RunHostInfo(const HostInfoOptions& options) {
  ProgramIdentification id;
  std::string error;
  if (IdentifyProgramFile(options.file, &id, &error) != IdentificationResult::Read) {
    std::fprintf(stderr, "orbisfold: error: %s\n", Printable(error).c_str());
    throw CLI::RuntimeError(1);
  }
  const std::string report = options.json ? Json(id) : Text(id);
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void AddHostInfoCommand(CLI::App& app) {
  // The option bindings refer to these fields and the callback runs after this function returns,
  // so the pointer copied into the lambda keeps them alive.
  auto options = std::make_shared<HostInfoOptions>();
  CLI::App* command = app.add_subcommand(
      "hostinfo", "Show how the filter's host identification takes a Windows program: its "
                  "InternalName, translation, OS value, signature and host families");
  command->add_option("FILE", options->file, "A Windows program or library (PE file)")->required();
  command->add_flag("--json", options->json,
                    "Print the same as JSON: internalName, translation, fileOS, osKind, signature, families");
  command->footer(
      "Examples (the launchers of Debian's python3-distlib are Windows programs):\n"
      "  orbisfold hostinfo /usr/lib/python3/dist-packages/distlib/t64.exe\n"
      "  orbisfold hostinfo /usr/lib/python3/dist-packages/distlib/w32.exe --json\n"
      "Exit codes: 0 shown, 1 not a PE file or no version information, 2 wrong command line.");
  command->callback([options]() { RunHostInfo(*options); });
}
