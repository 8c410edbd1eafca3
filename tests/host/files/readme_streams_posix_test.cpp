// The README's examples of pipes, names and metadata run as they stand
// (with the built command and the bundled sample), in a scratch folder.
//
// Linux only: the command's standard input and output through POSIX shell
// pipelines; tests/e2e_command runs standard input to output under wine.
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ReadmeExamples(const std::string& heading) {
  std::ifstream in(std::string(ORBISFOLD_SOURCE_DIR) + "/README.md");
  std::vector<std::string> lines;
  std::string line;
  bool inSection = false, inBlock = false;
  while (std::getline(in, line)) {
    // A heading of any level starts a section.
    if (line.rfind("#", 0) == 0 && !inBlock) inSection = line.substr(line.find(' ') + 1) == heading;
    if (!inSection) continue;
    if (line.rfind("```", 0) == 0) {
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (inBlock && !line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST(ReadmeStreams, EveryExampleRuns) {
  const std::vector<std::string> examples = ReadmeExamples("Pipes, names and metadata");
  ASSERT_GE(examples.size(), 5u);
  char pattern[] = "/tmp/orbisfold_readme_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  // The examples name build/orbisfold and samples/grid.png from the root
  // of the repository; here they are links to the built ones.
  const std::string setup = "cd '" + folder + "' && mkdir -p build samples && ln -s '" + ORBISFOLD_CLI_PATH +
                            "' build/orbisfold && ln -s '" + ORBISFOLD_SOURCE_DIR +
                            "/samples/grid.png' samples/grid.png";
  ASSERT_EQ(std::system(setup.c_str()), 0);
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    std::string escaped;
    for (char c : example) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = "cd '" + folder + "' && bash -o pipefail -c '" +
                                escaped + "' > /dev/null 2> '" + folder + "/stderr.txt'";
    const int status = std::system(command.c_str());
    std::ifstream err(folder + "/stderr.txt");
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
  }
  for (const char* result : {"sphere_piped.png", "globe.jpg", "textures/1_grid_texture.tif", "textures/2_grid_texture.tif",
                             "cone.png", "run.json"}) {
    std::ifstream file(folder + "/" + result, std::ios::binary | std::ios::ate);
    EXPECT_TRUE(file && file.tellg() > 0) << result;
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
