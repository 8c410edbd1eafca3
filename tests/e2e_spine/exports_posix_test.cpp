// What the built module exports: the entry point under its plain C name,
// the dialog procedure, and nothing else of ours.
//
// Linux only: nm -D and dlopen; exports_win32_test.cpp checks the DLL.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Names of the defined symbols in the module's dynamic symbol table.
std::set<std::string> ExportedSymbols(const std::string& path, std::string* error) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *error = "cannot run nm";
    return names;
  }
  char line[512];
  std::string output;
  while (fgets(line, sizeof line, pipe)) {
    output += line;
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  if (pclose(pipe) != 0) *error = "nm failed: " + output;
  return names;
}

TEST(ModuleExports, EntryPointIsExportedUndecoratedAndNothingElseOfOurs) {
  std::string error;
  std::set<std::string> names = ExportedSymbols(ORBISFOLD_MODULE_PATH, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(names.count("ENTRYPOINT"), 1u);
  for (const std::string& name : names) {
    EXPECT_TRUE(name == "ENTRYPOINT" || name == "OrbisfoldProc") << "unexpected export " << name;
  }
}

}  // namespace
