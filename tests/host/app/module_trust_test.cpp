// Modules are outside input. `info` reads a module's resources as data and
// runs none of its code; a module cut short is refused by `info` and by
// `bake --module` with a message instead of a crash in the system loader;
// a module named without a folder is the file in the current folder.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/smoke.h"

namespace {

class ModuleTrustTest : public CliTest {};

#if defined(_WIN32)
constexpr const char* kModuleSuffix = ".8bf";
// A library of the system, which a bare name must not reach.
constexpr const char* kSystemLibrary = "kernel32.dll";

// Where the data of the last section of a PE file that is not discarded
// after loading ends.
uint64_t LoadableEnd(const std::string& pe) {
  auto field = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(pe[at + size_t(i)]);
    return v;
  };
  const size_t header = size_t(field(0x3c, 4));
  const uint64_t sections = field(header + 6, 2), optionalSize = field(header + 20, 2);
  uint64_t end = 0;
  for (uint64_t i = 0; i < sections; ++i) {
    const size_t entry = size_t(header + 24 + optionalSize + i * 40);
    if (field(entry + 36, 4) & 0x02000000u) continue;  // IMAGE_SCN_MEM_DISCARDABLE
    end = std::max<uint64_t>(end, field(entry + 20, 4) + field(entry + 16, 4));
  }
  return end;
}
#else
constexpr const char* kModuleSuffix = ".so";
constexpr const char* kSystemLibrary = "libm.so.6";

// Where the last loadable segment of a 64-bit little-endian ELF file ends.
uint64_t LoadableEnd(const std::string& elf) {
  auto field = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(elf[at + size_t(i)]);
    return v;
  };
  const uint64_t phoff = field(32, 8), phentsize = field(54, 2), phnum = field(56, 2);
  uint64_t end = 0;
  for (uint64_t i = 0; i < phnum; ++i) {
    const size_t entry = size_t(phoff + i * phentsize);
    if (field(entry, 4) != 1) continue;  // PT_LOAD
    end = std::max<uint64_t>(end, field(entry + 8, 8) + field(entry + 32, 8));
  }
  return end;
}
#endif

ORBISFOLD_SMOKE("ModuleTrustTest.CutModulesAreRefusedWithAMessageNotACrash");
TEST_F(ModuleTrustTest, CutModulesAreRefusedWithAMessageNotACrash) {
  const std::string module = ReadFileBytes(ORBISFOLD_MODULE_PATH);
  ASSERT_GT(module.size(), 64u);
#if defined(_WIN32)
  ASSERT_EQ(module.substr(0, 2), "MZ");
#else
  ASSERT_EQ(module.substr(1, 3), "ELF");
#endif
  const uint64_t loadable = LoadableEnd(module);
  ASSERT_GT(loadable, 0u);
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
  for (int part = 1; part <= 13; ++part) {
    const std::string name = "cut" + std::to_string(part) + kModuleSuffix;
    WriteFileBytes(Path(name), module.substr(0, size_t(loadable * uint64_t(part) / 14)));
    const CliResult info = Run({"info", "./" + name});
    EXPECT_EQ(info.exitCode, 1) << name << ": " << info.err;
    EXPECT_NE(info.err.find(name), std::string::npos) << info.err;
    const CliResult bake = Run({"bake", "in.png", "-o", "out.png", "--module", "./" + name});
    EXPECT_EQ(bake.exitCode, 1) << name << ": " << bake.err;
    EXPECT_NE(bake.err.find("cut short"), std::string::npos) << bake.err;
    EXPECT_EQ(bake.err.find("%1"), std::string::npos) << bake.err;
    EXPECT_FALSE(FileExists(Path("out.png")));
  }
}

ORBISFOLD_SMOKE("ModuleTrustTest.InfoRunsNoneOfTheModulesCode");
TEST_F(ModuleTrustTest, InfoRunsNoneOfTheModulesCode) {
  // A library whose start-up code leaves a mark.
#if defined(_WIN32)
  // Built with the test programs (DllMain).
  WriteFileBytes(Path("evil.8bf"), ReadFileBytes(ORBISFOLD_START_UP_MARK_MODULE));
  const CliResult info = Run({"info", "./evil.8bf"});
#else
  // Built here.
  WriteFileBytes(Path("evil.cpp"),
                 "#include <cstdio>\n"
                 "__attribute__((constructor)) static void Run() {\n"
                 "  if (std::FILE* f = std::fopen(\"constructor-ran\", \"w\")) std::fclose(f);\n"
                 "}\n");
  const std::string compile = "cd '" + folder() + "' && c++ -shared -fPIC -o evil.so evil.cpp 2>/dev/null";
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "no C++ compiler to build the fixture";
  const CliResult info = Run({"info", "./evil.so"});
#endif
  EXPECT_EQ(info.exitCode, 1) << info.err;
  EXPECT_NE(info.err.find("no PIPL resource"), std::string::npos) << info.err;
  EXPECT_FALSE(FileExists(Path("constructor-ran"))) << "info ran the module's start-up code";
}

ORBISFOLD_SMOKE("ModuleTrustTest.ABareNameIsTheFileInTheCurrentFolder");
TEST_F(ModuleTrustTest, ABareNameIsTheFileInTheCurrentFolder) {
  // The real module under a bare name works from its folder...
  const std::string bare = std::string("mine") + kModuleSuffix;
  WriteFileBytes(Path(bare), ReadFileBytes(ORBISFOLD_MODULE_PATH));
  const CliResult mine = Run({"info", bare});
  EXPECT_EQ(mine.exitCode, 0) << mine.err;
  WritePicture(Path("in.png"), PatternPicture(16, 12, 3));
  const CliResult baked = Run({"bake", "in.png", "-o", "out.png", "--module", bare});
  EXPECT_EQ(baked.exitCode, 0) << baked.err;
  // ...and a system library's name is not looked up on the search path.
  const std::string here = std::string("./") + kSystemLibrary;
  const CliResult system = Run({"bake", "in.png", "-o", "other.png", "--module", kSystemLibrary});
  EXPECT_EQ(system.exitCode, 1) << system.err;
  EXPECT_NE(system.err.find(here), std::string::npos) << system.err;
  const CliResult systemInfo = Run({"info", kSystemLibrary});
  EXPECT_EQ(systemInfo.exitCode, 1) << systemInfo.err;
  EXPECT_NE(systemInfo.err.find(here), std::string::npos) << systemInfo.err;
}

}  // namespace
