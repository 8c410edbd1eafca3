// What the built ORBISFOLD.8bf is, read from its bytes with the host's PE
// reader: a DLL for the build's Windows (32-bit i386, or 64-bit x86-64 in
// the 64-bit build) that exports the entry point and the dialog
// procedure under plain names and nothing else, needs only system DLLs, and
// carries no link time stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "pe/pe_file.h"

namespace {

constexpr uint16_t kPeFileDll = 0x2000;

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ModuleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadWholeFile(ORBISFOLD_MODULE_PATH, size_t(64) << 20, &bytes, &error)) << error;
    file = PeBytes{bytes.data(), bytes.size()};
    ASSERT_TRUE(ParsePeImage(file, &image, &error)) << error;
  }
  std::vector<uint8_t> bytes;
  PeBytes file;
  PeImage image;
};

TEST_F(ModuleFile, IsADllOfTheBuildsArchitectureWithoutTimeStamp) {
  const bool x64 = sizeof(void*) == 8;
  EXPECT_EQ(image.machine, x64 ? kPeMachineAmd64 : kPeMachineI386);
  EXPECT_EQ(image.pe32Plus, x64);
  EXPECT_NE(image.characteristics & kPeFileDll, 0);
  // The COFF header's time stamp, 8 bytes after the PE signature.
  const uint32_t pe = bytes[60] | bytes[61] << 8 | bytes[62] << 16 | uint32_t(bytes[63]) << 24;
  uint32_t stamp = 0;
  for (int i = 3; i >= 0; --i) stamp = stamp << 8 | bytes[pe + 8 + uint32_t(i)];
  EXPECT_EQ(stamp, 0u) << "linked with --no-insert-timestamp, so builds are reproducible";
}

TEST_F(ModuleFile, ExportsExactlyTheEntryPointAndTheDialogProcedureUndecorated) {
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(ReadPeExportNames(image, file, &names, &error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"ENTRYPOINT", "OrbisfoldProc"}));
}

TEST_F(ModuleFile, ImportsOnlySystemLibraries) {
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll",
                                        "version.dll", "advapi32.dll"};
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(ReadPeImportedLibraries(image, file, &names, &error)) << error;
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_EQ(system.count(Lower(name)), 1u) << "imports " << name;
  }
}

// The import reader refuses a directory that runs off the file.
TEST_F(ModuleFile, ImportReaderRefusesADirectoryOutsideTheFile) {
  PeImage damaged = image;
  damaged.directories[kPeDirectoryImport].virtualAddress = 0x7FFFFFF0;
  std::vector<std::string> names;
  std::string error;
  EXPECT_FALSE(ReadPeImportedLibraries(damaged, file, &names, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
