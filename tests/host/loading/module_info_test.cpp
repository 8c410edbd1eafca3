// The property list and terminology read back from the built module, and
// the loader's use of the entry point name the module declares.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "host/loading/module_loader.h"
#include "host/loading/plugin_info.h"
#include "support/resource_bytes.h"

namespace {

// Checks the built file in two passes: first a few values spelled out here, then field by field
// against what the parsers make of the hand-laid bytes. The parser tests run on those same bytes,
// so a built resource that differs from them in a compared field shows up here.
TEST(ModuleInfo, ReadsTheBuiltModuleWithoutCallingIt) {
  PluginProperties p;
  Terminology t;
  std::string error;
  ASSERT_TRUE(ReadModuleInfo(ORBISFOLD_MODULE_PATH, &p, &t, &error)) << error;
  EXPECT_EQ(p.name, "Orbisfold...");
  EXPECT_EQ(p.category, "Map");
  EXPECT_EQ(p.entryPoint, "ENTRYPOINT");
  EXPECT_EQ(p.modeNames, (std::vector<std::string>{"Grayscale", "RGB", "CMYK", "HSL", "HSB",
                                                   "Multichannel", "Duotone", "Lab"}));
  EXPECT_EQ(p.enableExpression.size(), 110u);
  // Fatal on a mismatch, because the fixed indices 0 and 5 below and the loop to 7 further down
  // rely on this size.
  ASSERT_EQ(t.parameters.size(), 7u);
  EXPECT_EQ(t.parameters[0].name, "primtype");
  EXPECT_EQ(t.parameters[5].name, "interpolation image");
  // The enumeration is found by its code and not by position, so this holds whatever order the
  // module lists its enumerations in.
  const TerminologyEnumeration* modes = FindEnumeration(t, FourCharCode("mooI"));
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(modes->enumerators.size(), 3u);
  EXPECT_EQ(modes->enumerators[2].name, "Cubic");

  // Everything else as the hand-laid bytes say.
  const std::vector<uint8_t> list = ModulePropertyList().bytes();
  const std::vector<uint8_t> terms = ModuleTerminology().bytes();
  PluginProperties expected;
  Terminology expectedTerms;
  ASSERT_TRUE(ParsePluginProperties(list.data(), list.size(), &expected, &error)) << error;
  ASSERT_TRUE(ParseTerminology(terms.data(), terms.size(), &expectedTerms, &error)) << error;
  EXPECT_EQ(p.kind, expected.kind);
  EXPECT_EQ(p.version, expected.version);
  EXPECT_EQ(p.modeBits, expected.modeBits);
  EXPECT_EQ(p.enableExpression, expected.enableExpression);
  for (int i = 0; i < kFilterCaseCount; ++i) {
    EXPECT_EQ(p.filterCases[size_t(i)].flags, expected.filterCases[size_t(i)].flags) << i;
    EXPECT_EQ(p.filterCases[size_t(i)].inputHandling, expected.filterCases[size_t(i)].inputHandling);
  }
  EXPECT_EQ(p.terminology.scope, expected.terminology.scope);
  EXPECT_EQ(p.terminology.resourceID, expected.terminology.resourceID);
  EXPECT_EQ(t.eventName, expectedTerms.eventName);
  EXPECT_EQ(t.suiteName, expectedTerms.suiteName);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(t.parameters[i].name, expectedTerms.parameters[i].name);
    EXPECT_EQ(t.parameters[i].key, expectedTerms.parameters[i].key);
    EXPECT_EQ(t.parameters[i].type, expectedTerms.parameters[i].type);
    EXPECT_EQ(t.parameters[i].description, expectedTerms.parameters[i].description);
    EXPECT_EQ(t.parameters[i].flags, expectedTerms.parameters[i].flags);
  }
  // Sizes are asserted at both levels before the loops go in, since one index walks both vectors.
  ASSERT_EQ(t.enumerations.size(), expectedTerms.enumerations.size());
  for (size_t e = 0; e < t.enumerations.size(); ++e) {
    ASSERT_EQ(t.enumerations[e].enumerators.size(), expectedTerms.enumerations[e].enumerators.size());
    for (size_t i = 0; i < t.enumerations[e].enumerators.size(); ++i) {
      EXPECT_EQ(t.enumerations[e].enumerators[i].name, expectedTerms.enumerations[e].enumerators[i].name);
      EXPECT_EQ(t.enumerations[e].enumerators[i].code, expectedTerms.enumerations[e].enumerators[i].code);
    }
  }
}

TEST(ModuleInfo, RefusesFilesThatAreNoModule) {
  const std::string text = ::testing::TempDir() + "orbisfold-not-a-module.so";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before ReadModuleInfo opens it.
  std::ofstream(text) << "just text";
  PluginProperties p;
  Terminology t;
  std::string error;
  EXPECT_FALSE(ReadModuleInfo(text, &p, &t, &error));
  EXPECT_NE(error.find("cannot load plug-in module"), std::string::npos) << error;
  // The checks above are EXPECTs, so this removal is reached even when one of them fails.
  std::remove(text.c_str());
  // The string still holds the first failure's text at this point; finding this path in it shows
  // that the second call wrote its own message.
  EXPECT_FALSE(ReadModuleInfo("/no/such/module.so", &p, &t, &error));
  EXPECT_NE(error.find("/no/such/module.so"), std::string::npos) << error;
}

// Ties the loader to the property list: the expected name is the same entryPoint string that
// ReadModuleInfo gives for this module in the first test.
TEST(ModuleInfo, LoaderCallsTheEntryPointTheModuleDeclares) {
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->entryName(), "ENTRYPOINT");
}

}  // namespace
