// What the built ORBISFOLD.8bf is, read from its bytes: a 32-bit DLL that
// exports the entry point (and the dialog procedure) under plain names and
// nothing else, needs only system DLLs, and carries no link time stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "host/loading/pe_file.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ModuleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadPeFile(ORBISFOLD_MODULE_PATH, &file, &error)) << error;
  }
  PeFile file;
};

TEST_F(ModuleFile, IsA32BitDllWithoutTimeStamp) {
  EXPECT_EQ(file.machine, kPeMachineI386);
  EXPECT_FALSE(file.pe32Plus);
  EXPECT_NE(file.characteristics & kPeFileDll, 0);
  EXPECT_EQ(file.timeStamp, 0u) << "linked with --no-insert-timestamp, so builds are reproducible";
}

TEST_F(ModuleFile, ExportsOnlyTheEntryPointsUndecorated) {
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(PeExportNames(file, &names, &error)) << error;
  EXPECT_EQ(std::count(names.begin(), names.end(), "ENTRYPOINT"), 1);
  for (const std::string& name : names) {
    EXPECT_TRUE(name == "ENTRYPOINT" || name == "OrbisfoldProc") << "unexpected export " << name;
  }
}

TEST_F(ModuleFile, ImportsOnlySystemLibraries) {
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll",
                                        "version.dll", "advapi32.dll"};
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(PeImportedLibraries(file, &names, &error)) << error;
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_EQ(system.count(Lower(name)), 1u) << "imports " << name;
  }
}

// The reader refuses what is not a PE file instead of reading past its end.
TEST(PeReader, RefusesTruncatedAndForeignFiles) {
  std::string error;
  PeFile file;
  ASSERT_TRUE(ReadPeFile(ORBISFOLD_MODULE_PATH, &file, &error)) << error;
  const std::vector<uint8_t> whole = file.bytes;
  struct Case {
    const char* reason;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> badSignature = whole;
  badSignature[whole[60] | whole[61] << 8] = 'X';
  const Case cases[] = {
      {"empty", {}},
      {"ELF", {0x7F, 'E', 'L', 'F', 1, 1, 1, 0}},
      {"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 64)},
      {"cut inside the section table", std::vector<uint8_t>(whole.begin(), whole.begin() + 400)},
      {"bad signature", badSignature},
  };
  for (const Case& c : cases) {
    PeFile parsed;
    EXPECT_FALSE(ParsePeFile(c.bytes, &parsed, &error)) << c.reason;
  }
}

}  // namespace
