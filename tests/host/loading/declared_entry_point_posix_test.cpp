// The entry point name a module declares in its property list, read from
// fake modules registered by hand with the stand-in's module registry.
//
// Linux only: fake modules registered with the stand-in's module registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/loading/module_loader.h"
#include "host/loading/plugin_info.h"
#include "platform/standin.h"
#include "support/resource_bytes.h"

namespace {

// A module as the platform knows it, registered by hand with the resources
// a test gives it.
class RegisteredFakeModule {
 public:
  RegisteredFakeModule(const char* path, std::vector<StandinResource> resources)
      : resources_(std::move(resources)) {
    tables_ = StandinModuleResources{nullptr, 0, resources_.data(), resources_.size()};
    StandinRegisterModule(instance(), path, &tables_);
  }
  ~RegisteredFakeModule() { StandinUnregisterModule(instance()); }
  HINSTANCE instance() { return reinterpret_cast<HINSTANCE>(&anchor_); }

 private:
  alignas(16) char anchor_[16] = {};
  std::vector<StandinResource> resources_;
  StandinModuleResources tables_{};
};

TEST(ModuleInfo, EntryPointNameComesFromThePropertyList) {
  ByteBlock list;
  list.Int16(1).Int32(0).Int32(1);
  list.Append(Property("wx86", ByteBlock().ZeroTerminated("OtherEntry").Zeros(2)).bytes());
  ByteBlock broken = list;
  broken.Byte(7);  // bytes after the last property
  const std::vector<uint8_t>& good = list.bytes();
  const std::vector<uint8_t>& bad = broken.bytes();

  std::string name, error;
  {
    RegisteredFakeModule m("/fake/declares.so",
                           {{"PIPL", MAKEINTRESOURCEA(16000), good.data(), DWORD(good.size())}});
    ASSERT_EQ(LoadedModuleInstance("/fake/declares.so"), static_cast<void*>(m.instance()));
    ASSERT_TRUE(DeclaredEntryPoint(m.instance(), &name, &error)) << error;
    EXPECT_EQ(name, "OtherEntry");
  }
  {
    RegisteredFakeModule m("/fake/plain.so", {});
    ASSERT_TRUE(DeclaredEntryPoint(m.instance(), &name, &error)) << error;
    EXPECT_EQ(name, "ENTRYPOINT");
  }
  {
    RegisteredFakeModule m("/fake/broken.so",
                           {{"PIPL", MAKEINTRESOURCEA(16000), bad.data(), DWORD(bad.size())}});
    EXPECT_FALSE(DeclaredEntryPoint(m.instance(), &name, &error));
    EXPECT_NE(error.find("follow the last property"), std::string::npos) << error;
  }
  EXPECT_TRUE(DeclaredEntryPoint(nullptr, &name, &error));
  EXPECT_EQ(name, "ENTRYPOINT");
  EXPECT_EQ(LoadedModuleInstance("/fake/declares.so"), nullptr);
}

}  // namespace
