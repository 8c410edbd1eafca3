// The resources of the built ORBISFOLD.8bf as Windows itself loads them:
// the property list, terminology and parameters dialog byte for byte, under
// US English, as the Linux module registers them, and the string table with
// the module's texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "resources/dialog_template.h"
#include "resources/plugin_properties.h"
#include "resources/string_table.h"
#include "resources/terminology.h"

namespace {

// googletest builds a new fixture for each test, so the module is loaded and freed around each
// one. A failed ASSERT in SetUp skips the test body but still runs TearDown, hence the null check
// there.
class LoadedModuleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA(ORBISFOLD_MODULE_PATH);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

TEST_F(LoadedModuleFile, CarriesThePropertyListAndTerminologyInUsEnglish) {
  struct Expected {
    const char* type;
    const uint8_t* data;
    size_t size;
  };
  // The 64-bit module's list names its entry point under the 64-bit code
  // property; the 32-bit module's is the Linux module's, byte for byte.
  const auto& pipl = sizeof(void*) == 8 ? kPiplResourceX64 : kPiplResource;
  const Expected resources[] = {{"PIPL", pipl.data(), pipl.size()},
                                {"AETE", kAeteResource.data(), kAeteResource.size()}};
  for (const Expected& e : resources) {
    HRSRC found = FindResourceExA(module, e.type, MAKEINTRESOURCEA(16000),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(found, nullptr) << e.type;
    ASSERT_EQ(SizeofResource(module, found), e.size) << e.type;
    const void* data = LockResource(LoadResource(module, found));
    ASSERT_NE(data, nullptr) << e.type;
    EXPECT_EQ(std::memcmp(data, e.data, e.size), 0) << e.type;
  }
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(16001), "PIPL"), nullptr);
}

TEST_F(LoadedModuleFile, CarriesTheDialogTemplateTheLinuxModuleRegisters) {
  // Type 5 is the number of RT_DIALOG; the dialog itself is found by name.
  HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(5), kParametersDialog.name,
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_NE(found, nullptr) << "no dialog " << kParametersDialog.name;
  const DialogTemplateBytes ours = ParametersDialogResource();
  // The sizes must agree before memcmp, which reads ours.size bytes from both sides.
  ASSERT_EQ(SizeofResource(module, found), ours.size);
  const void* data = LockResource(LoadResource(module, found));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, ours.data, ours.size), 0);
}

TEST_F(LoadedModuleFile, StringTableHoldsEveryTextAsWritten) {
  for (size_t i = 0; i < kStringTableCount; ++i) {
    // LoadStringA cuts a text to fit the buffer, so one longer than 1023 characters would fail the
    // length check. The buffer starts zeroed, so a string that is not found compares as empty with
    // length 0.
    char text[1024] = {};
    const int length = LoadStringA(module, kStringTable[i].id, text, int(sizeof text));
    EXPECT_EQ(length, int(std::strlen(kStringTable[i].text))) << "string " << kStringTable[i].id;
    EXPECT_STREQ(text, kStringTable[i].text) << "string " << kStringTable[i].id;
  }
}

}  // namespace
