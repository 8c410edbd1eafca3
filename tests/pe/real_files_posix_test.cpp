// Version information of PE files made by others: the Windows launchers of
// Debian's python3-distlib (32-bit, 64-bit and ARM64), read by our PE
// reader and through the stand-in's Win32 calls, and compared with what
// icoutils' wrestool extracts from the same files.
//
// Linux only: it compares with wrestool over Debian's python3-distlib
// launchers, which are Linux files and tools.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

#include "pe/pe_file.h"
#include "pe/version_block.h"
#include "platform/standin.h"

namespace {

const std::string kLaunchers = "/usr/lib/python3/dist-packages/distlib/";

struct Launcher {
  const char* file;
  uint16_t machine;
  bool pe32Plus;
  const char* internalName;  // as the file holds it
};

// Every one has its strings under 080904b0 and the translation 0409/04b0.
const Launcher kFiles[] = {
    {"t32.exe", kPeMachineI386, false, "t32.exe"},
    {"w32.exe", kPeMachineI386, false, "w32.exe"},
    {"t64.exe", kPeMachineAmd64, true, "t64.exe"},
    {"w64.exe", kPeMachineAmd64, true, "w64.exe"},
    {"t64-arm.exe", kPeMachineArm64, true, "w32.exe"},
};

// ctest names the cases by file, not by their bytes.
void PrintTo(const Launcher& l, std::ostream* out) { *out << l.file; }

// The version resource as wrestool extracts it.
std::vector<uint8_t> WrestoolVersion(const std::string& path) {
  const std::string command = "wrestool -x --raw --type=16 '" + path + "' 2>/dev/null";
  std::vector<uint8_t> bytes;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return bytes;
  uint8_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  pclose(pipe);
  return bytes;
}

class LauncherFile : public ::testing::TestWithParam<Launcher> {
 protected:
  void SetUp() override {
    path_ = kLaunchers + GetParam().file;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(path_, size_t(64) << 20, &file_, &error))
        << error << " (scripts/install_missing.sh installs python3-distlib)";
  }
  std::string path_;
  std::vector<uint8_t> file_;
};

TEST_P(LauncherFile, OurReaderFindsTheSameVersionResourceAsWrestool) {
  const Launcher& l = GetParam();
  const PeBytes bytes{file_.data(), file_.size()};
  PeImage image;
  std::string error;
  ASSERT_TRUE(ParsePeImage(bytes, &image, &error)) << error;
  EXPECT_EQ(image.machine, l.machine);
  EXPECT_EQ(image.pe32Plus, l.pe32Plus);
  std::vector<PeResource> found;
  ASSERT_TRUE(FindPeResources(image, bytes, kPeResourceVersion, &found, &error)) << error;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, 102u);
  const std::vector<uint8_t> ours(file_.begin() + found[0].offset,
                                  file_.begin() + found[0].offset + found[0].size);
  const std::vector<uint8_t> theirs = WrestoolVersion(path_);
  ASSERT_FALSE(theirs.empty()) << "wrestool (icoutils, scripts/install_missing.sh) gave nothing";
  EXPECT_EQ(ours, theirs);

  // What wrestool's bytes hold, read with our block reader.
  VersionNode node;
  ASSERT_TRUE(FindVersionNode(theirs.data(), theirs.size(), VersionLayout::Wide,
                              "\\StringFileInfo\\080904b0\\InternalName", &node));
  EXPECT_EQ(VersionText(theirs.data(), theirs.size(), VersionLayout::Wide, node), l.internalName);
}

TEST_P(LauncherFile, TheWin32CallsAnswerAsWindowsDoes) {
  const Launcher& l = GetParam();
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  ASSERT_GT(size, 776u);  // the resource and room for its ANSI texts
  std::vector<uint8_t> block(size);
  EXPECT_FALSE(GetFileVersionInfoA(path_.c_str(), 0, size - 1, block.data())) << "too small a buffer";
  ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileOS, VOS_NT_WINDOWS32);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010001u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x0000000Eu);

  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* pair = static_cast<const uint8_t*>(value);
  EXPECT_EQ(pair[0] | pair[1] << 8, 0x0409);
  EXPECT_EQ(pair[2] | pair[3] << 8, 0x04B0);

  // ANSI text, keys in any case; the first translation names no table.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\080904B0\\internalname", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), l.internalName);
  EXPECT_EQ(length, std::strlen(l.internalName) + 1);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\InternalName", &value, &length));
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\080904b0\\NoSuchName", &value, &length));
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\080904b0\\ProductName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Simple Launcher");
}

INSTANTIATE_TEST_SUITE_P(Distlib, LauncherFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<Launcher>& info) {
                           std::string name;
                           for (const char* c = info.param.file; *c && *c != '.'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(NotPeFiles, HaveNoVersionInformation) {
  DWORD handle = 0;
  EXPECT_EQ(GetFileVersionInfoSizeA("/proc/self/exe", &handle), 0u) << "an ELF program";
  EXPECT_EQ(GetFileVersionInfoSizeA("/no/such/file.exe", &handle), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeA("/tmp", &handle), 0u) << "a folder";
}

}  // namespace
