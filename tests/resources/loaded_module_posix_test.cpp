// Linux only: dlopen of the built module; loaded_module_win32_test.cpp
// checks the DLL.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "platform/win32.h"
#include "resources/plugin_properties.h"
#include "resources/terminology.h"

namespace {

// The built module, loaded as a host loads it, carries both resources
// under their type and number, byte for byte.
TEST(LoadedModule, CarriesThePropertyListAndTerminology) {
  void* library = dlopen(ORBISFOLD_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  HMODULE module = GetModuleHandleA(ORBISFOLD_MODULE_PATH);
  ASSERT_NE(module, nullptr);

  struct Expected {
    const char* type;
    const uint8_t* data;
    size_t size;
  };
  const Expected resources[] = {{"PIPL", kPiplResource.data(), kPiplResource.size()},
                                {"AETE", kAeteResource.data(), kAeteResource.size()}};
  for (const Expected& e : resources) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), e.type);
    ASSERT_NE(found, nullptr) << e.type;
    ASSERT_EQ(SizeofResource(module, found), e.size) << e.type;
    const void* data = LockResource(LoadResource(module, found));
    ASSERT_NE(data, nullptr) << e.type;
    EXPECT_EQ(std::memcmp(data, e.data, e.size), 0) << e.type;
  }
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(16001), "PIPL"), nullptr);
  dlclose(library);
}

}  // namespace
