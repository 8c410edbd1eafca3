// The `orbisfold info` command, run as a program.
//
// Linux only: the command runs through popen and a POSIX shell; under
// wine, module_trust_test.cpp runs `info` on good and cut modules.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#ifdef ORBISFOLD_CLI_PATH

namespace {

// Starts out as a failure. When popen can't start a shell, RunCommand returns this untouched, and
// -1 matches none of the exit codes the tests expect (0, 1 and 2).
struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// The arguments go to the shell as they are, so a caller has to quote what the shell would split,
// as kModule does. popen in "r" mode reads standard output alone; 2>&1 adds the error messages to
// it.
Outcome RunCommand(const std::string& arguments) {
  Outcome o;
  const std::string command = std::string("'") + ORBISFOLD_CLI_PATH + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) o.output.append(buffer, got);
  // pclose waits for the end and gives a wait status, not the exit code: on Linux, exit code 2
  // arrives as 512. After death by a signal there is no code to extract, hence -1.
  const int status = pclose(pipe);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

const std::string kModule = std::string("'") + ORBISFOLD_MODULE_PATH + "'";

TEST(InfoCommand, ShowsWhatTheModuleDeclares) {
  const Outcome o = RunCommand("info " + kModule);
  ASSERT_EQ(o.exitCode, 0) << o.output;
  for (const char* expected :
       {"Orbisfold...", "Map", "4.0", "ENTRYPOINT",
        "Grayscale, RGB, CMYK, HSL, HSB, Multichannel, Duotone, Lab",
        "in (PSHOP_ImageMode, GrayScaleMode, RGBMode,CMYKMode, HSLMode, HSBMode, "
        "MultichannelMode,DuotoneMode, LabMode)",
        "protected transparency, with selection", "0x0F", "event \"Orbisfold\"",
        "7 parameters", "interpolation image", "'intM'", "Cubic", "bake globe map",
        "taper ratio for cylinder"}) {
    EXPECT_NE(o.output.find(expected), std::string::npos) << expected << "\n" << o.output;
  }
}

TEST(InfoCommand, PrintsTheSameAsJson) {
  const Outcome o = RunCommand("info " + kModule + " --json");
  ASSERT_EQ(o.exitCode, 0) << o.output;
  // The output also holds standard error, so a single warning line beside the JSON would make the
  // parse throw.
  const nlohmann::json j = nlohmann::json::parse(o.output);
  EXPECT_EQ(j["kind"], "8BFM");
  EXPECT_EQ(j["name"], "Orbisfold...");
  EXPECT_EQ(j["category"], "Map");
  EXPECT_EQ(j["version"]["major"], 4);
  EXPECT_EQ(j["entryPoint"], "ENTRYPOINT");
  EXPECT_EQ(j["modes"].size(), 8u);
  // The length of the expression spelled out in the test above, with its uneven spacing after
  // commas: 72 characters in the first piece and 38 in the second.
  EXPECT_EQ(j["enableExpression"].get<std::string>().size(), 110u);
  // Has to stop the test: indexing a const JSON array past its end is undefined.
  ASSERT_EQ(j["filterCases"].size(), 7u);
  EXPECT_EQ(j["filterCases"][1]["flags"], 0x0F);
  EXPECT_EQ(j["filterCases"][0]["inputHandling"], 4);
  EXPECT_EQ(j["event"]["name"], "Orbisfold");
  const nlohmann::json& parameters = j["event"]["parameters"];
  ASSERT_EQ(parameters.size(), 7u);
  EXPECT_EQ(parameters[0]["key"], "priM");
  EXPECT_EQ(parameters[0]["type"], "mooD");
  EXPECT_EQ(parameters[0]["enumerators"][1]["name"], "sphere");
  EXPECT_EQ(parameters[2]["name"], "taperratio");
  EXPECT_EQ(parameters[2]["type"], "long");
  EXPECT_FALSE(parameters[2].contains("enumerators"));
  EXPECT_EQ(parameters[5]["enumerators"][2]["code"], "moI2");
}

TEST(InfoCommand, ExitCodes) {
  // Exit code 1 is for a module that can't be read, 2 for a wrong command line: no module at all,
  // or an unknown option.
  Outcome o = RunCommand("info /no/such/module.so");
  EXPECT_EQ(o.exitCode, 1) << o.output;
  EXPECT_NE(o.output.find("/no/such/module.so"), std::string::npos) << o.output;
  o = RunCommand("info");
  EXPECT_EQ(o.exitCode, 2) << o.output;
  o = RunCommand("info " + kModule + " --colour");
  EXPECT_EQ(o.exitCode, 2) << o.output;
}

}  // namespace

#endif
