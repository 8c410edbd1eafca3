// The saved settings file on Windows, in the real user profile of the wine
// prefix: "%UserProfile%\Application Data" is made first, as a profile of
// the systems the module was written for has it; then the module creates
// "@Vantro!\Orbisfold" inside it and writes and reads its 16 bytes through
// the real file calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "params/settings_file.h"
#include "plugin/bake_parameters.h"

namespace {

std::string Expand(const char* text) {
  char buffer[MAX_PATH] = {};
  const DWORD length = ExpandEnvironmentStringsA(text, buffer, sizeof buffer);
  return length > 0 && length <= sizeof buffer ? buffer : "";
}

TEST(WindowsSettingsFile, IsWrittenAndReadInTheProfilesApplicationData) {
  const std::string appData = Expand("%UserProfile%\\Application Data");
  ASSERT_FALSE(appData.empty());
  CreateDirectoryA(appData.c_str(), nullptr);  // may exist already
  const std::string folder = appData + "\\@Vantro!\\Orbisfold";
  DeleteFileA((folder + "\\Params.sav").c_str());

  char path[kSettingsPathSize] = {};
  ASSERT_TRUE(SettingsFolderPath(path));
  EXPECT_EQ(std::string(path), folder);

  BakeParameters chosen{};
  chosen.gSubdivide = 5;
  chosen.gTaperRatio = 60;
  chosen.gPrimType = primtypeSphere;
  chosen.gInterpolationMode = interpolationBicubic;
  chosen.gInterpolationWrap = 1;
  chosen.gIgnoreSelection = 1;
  SettingsRecord record{};
  CopyParametersToSettings(chosen, record);
  ASSERT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 1);

  std::ifstream in(folder + "\\Params.sav", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::vector<uint8_t> expected = {0x05, 0x00, 0x3C, 0x00, 0x31, 0x44, 0x6F, 0x6D,
                                         0x32, 0x49, 0x6F, 0x6D, 0x01, 0x00, 0x01, 0x00};
  EXPECT_EQ(bytes, expected);
  WIN32_FIND_DATAA entry;
  const HANDLE temporaries = FindFirstFileA((folder + "\\~*.tmp").c_str(), &entry);
  EXPECT_EQ(temporaries, INVALID_HANDLE_VALUE) << "the temporary file is gone";
  if (temporaries != INVALID_HANDLE_VALUE) FindClose(temporaries);

  SettingsRecord read{};
  ASSERT_EQ(ReadSettingsFile(&read, kSettingsRecordSize), 1);
  BakeParameters shown{};
  CopySettingsToParameters(read, shown);
  EXPECT_EQ(shown.gSubdivide, 5);
  EXPECT_EQ(shown.gTaperRatio, 60);
  EXPECT_EQ(shown.gPrimType, uint32_t(primtypeSphere));
  EXPECT_EQ(shown.gInterpolationMode, uint32_t(interpolationBicubic));
}

}  // namespace
