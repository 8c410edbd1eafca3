// The README's examples of host personalities and of hostinfo run as they
// stand (with a picture and a selection of the names they use).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

// The words of one example line, without its comment; "[--json]" gives the
// line with and without the flag.
std::vector<std::vector<std::string>> Commands(const std::string& line) {
  std::string text = line.substr(0, line.find("  #"));
  std::vector<std::vector<std::string>> commands(1);
  std::istringstream words(text);
  std::string word;
  words >> word;  // build/orbisfold
  while (words >> word) {
    if (word == "[--json]") {
      commands.push_back(commands[0]);
      commands[1].push_back("--json");
    } else {
      for (auto& c : commands) c.push_back(word);
    }
  }
  return commands;
}

class ReadmeHosts : public CliTest {};

ORBISFOLD_SMOKE("ReadmeHosts.TheHostAndHostinfoExamplesRun");
TEST_F(ReadmeHosts, TheHostAndHostinfoExamplesRun) {
  std::ifstream readme(std::string(ORBISFOLD_SOURCE_DIR) + "/README.md");
  std::string line;
  std::vector<std::string> examples;
  while (std::getline(readme, line)) {
    if (line.rfind("build/orbisfold hostinfo ", 0) == 0 ||
        (line.rfind("build/orbisfold bake ", 0) == 0 && line.find("--host ") != std::string::npos))
      examples.push_back(line);
  }
  ASSERT_GE(examples.size(), 3u);
  // The examples bake the samples of the source tree.
  std::filesystem::copy(std::string(ORBISFOLD_SOURCE_DIR) + "/samples", Path("samples"),
                        std::filesystem::copy_options::recursive);
  WritePicture(Path("photo.png"), PatternPicture(64, 48, 3));
  Picture mask{64, 48, 1, std::vector<uint8_t>(64 * 48), {}, {}};
  for (size_t i = 0; i < mask.pixels.size(); ++i) mask.pixels[i] = i % 5 ? 255 : 0;
  WritePicture(Path("mask.png"), mask);
  for (const std::string& example : examples) {
    for (std::vector<std::string> command : Commands(example)) {
      if (command[0] == "bake") command.push_back("--force");
      for (std::string& word : command) word = HostPath(word);
      const CliResult result = Run(command);
#if defined(_WIN32)
      // Premiere cannot be presented by orbisfold.exe, and the system finds
      // no version block in distlib's launchers: both refused, exit 1.
      const bool premiere = std::find(command.begin(), command.end(), "premiere") != command.end();
      if (premiere || command[0] == "hostinfo") {
        EXPECT_EQ(result.exitCode, 1) << example << "\n" << result.err;
        EXPECT_NE(result.err.find(premiere ? "--host premiere is not part of the Windows build"
                                           : "has no version information"),
                  std::string::npos)
            << example << "\n" << result.err;
        continue;
      }
#endif
      EXPECT_EQ(result.exitCode, 0) << example << "\n" << result.err;
      if (command[0] == "hostinfo") {
        EXPECT_NE(result.out.find("t64.exe"), std::string::npos) << result.out;
      }
    }
  }
}

}  // namespace
