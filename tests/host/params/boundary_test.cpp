// The host knows the module only through the host interface header, the
// tables beside it that both sides compile, and what the module declares:
// its parameter keys and enumerators are the ones the built module's
// terminology holds, and no host source includes a header of the module's
// own code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "host/params/run_parameters.h"
#include "host/loading/plugin_info.h"

namespace {

TEST(Boundary, TheCommandsParameterCodesAreTheTerminologys) {
  PluginProperties properties;
  Terminology terminology;
  std::string error;
  ASSERT_TRUE(ReadModuleInfo(ORBISFOLD_MODULE_PATH, &properties, &terminology, &error)) << error;
  auto typeOf = [&](OSType key) -> OSType {
    for (const TerminologyParameter& p : terminology.parameters)
      if (p.key == key) return p.type;
    return 0;
  };
  EXPECT_EQ(typeOf(kKeyPrimType), OSType(kEnumPrimType));
  EXPECT_EQ(typeOf(kKeyInterpolation), OSType(kEnumInterpolation));
  EXPECT_EQ(typeOf(kKeySubdivide), FourCharCode("long"));
  EXPECT_EQ(typeOf(kKeyTaperRatio), FourCharCode("long"));
  for (OSType key : {kKeyMakeTemplate, kKeyEntireImage, kKeyInterpolationWrap})
    EXPECT_EQ(typeOf(key), FourCharCode("bool")) << key;

  auto codes = [&](OSType id) {
    std::vector<OSType> found;
    if (const TerminologyEnumeration* e = FindEnumeration(terminology, id))
      for (const TerminologyEnumerator& n : e->enumerators) found.push_back(n.code);
    return found;
  };
  EXPECT_EQ(codes(kEnumPrimType),
            (std::vector<OSType>{kPrimTypeCylinder, kPrimTypeSphere, kPrimTypeGlobe}));
  EXPECT_EQ(codes(kEnumInterpolation),
            (std::vector<OSType>{kResampleNone, kResampleBilinear, kResampleBicubic}));
}

TEST(Boundary, NoHostSourceIncludesTheModulesOwnHeaders) {
  namespace fs = std::filesystem;
  const std::regex include(R"re(#\s*include\s*"(plugin|bake|params|ui|resources)/([^"]+)")re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORBISFOLD_SOURCE_DIR) / "host")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (std::regex_search(line, m, include) &&
          !(m[1] == "plugin" && (m[2] == "host_api.h" || m[2] == "interface_tables.h")))
        ADD_FAILURE() << entry.path().string() << ":" << number << ": " << line;
    }
  }
  EXPECT_GT(files, 20);

  // The tables reach nothing of the module beyond the interface header.
  std::ifstream tables(fs::path(ORBISFOLD_SOURCE_DIR) / "src/plugin/interface_tables.h");
  ASSERT_TRUE(tables.good());
  std::string line;
  while (std::getline(tables, line)) {
    std::smatch m;
    if (std::regex_search(line, m, include)) {
      EXPECT_EQ(m[2], "host_api.h") << line;
    }
  }
}

}  // namespace
