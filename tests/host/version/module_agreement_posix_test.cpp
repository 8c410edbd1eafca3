// The host's reading of a program file (orbisfold hostinfo) agrees with
// what the module's own host identification makes of the same version
// block: the same signature, OS kind and families.
//
// Linux only: version blocks declared for the test program through the
// stand-in; on Windows a program's version resource is linked in, and
// host_identity_win32_test.cpp is built three times (a Premiere VERSIONINFO,
// another one and none).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "host/version/host_identification.h"
#include "host/version/host_signatures.h"
#include "pe/pe_file.h"
#include "pe/version_block.h"
#include "support/pe_fixture.h"
#include "platform/standin.h"
#include "plugin/host_identity.h"

namespace {

// Both read one table; each matches a name against it with code of its own.
TEST(ModuleAgreement, TheHostMatchesNamesAsTheModuleDoes) {
  for (const char* text : {"PM", "pm65", "Adobe", "Adobe Premiere Pro", "", "photo"})
    EXPECT_EQ(SignatureForInternalName(text), HostSignatureFromName(text)) << text;
}

TEST(ModuleAgreement, TheSameFileGivesTheSameSignatureOsKindAndFamilies) {
  std::vector<std::vector<uint8_t>> files;
  for (const char* name : {"t32.exe", "w64.exe", "t64-arm.exe"}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(std::string("/usr/lib/python3/dist-packages/distlib/") + name, size_t(64) << 20,
                              &bytes, &error))
        << error;
    files.push_back(bytes);
  }
  auto named = [](const std::string& internalName, const std::string& table, uint32_t fileOS, bool fixed) {
    VersionBlockContents c;
    c.hasFixedInfo = fixed;
    c.fileOS = fileOS;
    c.translations = {0x040904B0};
    c.stringTables = {{table, {{"InternalName", internalName}}}};
    return BuildPeFixture(BuildVersionBlock(c)).bytes;
  };
  files.push_back(named("Adobe Premiere", "040904b0", 0x00040000, true));
  files.push_back(named("PM6", "080904b0", 0x00000001, true));
  files.push_back(named("Adobe Illustrator", "040904b0", 0x00040004, false));

  char path[] = "/tmp/orbisfold-agreement-XXXXXX";
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  for (size_t i = 0; i < files.size(); ++i) {
    FILE* out = fopen(path, "wb");
    fwrite(files[i].data(), 1, files[i].size(), out);
    fclose(out);
    ProgramIdentification host;
    std::string error;
    ASSERT_EQ(IdentifyProgramFile(path, &host, &error), IdentificationResult::Read) << error;

    // The module, with the file's version resource as its program's.
    const PeBytes bytes{files[i].data(), files[i].size()};
    PeImage image;
    std::vector<PeResource> found;
    ASSERT_TRUE(ParsePeImage(bytes, &image, &error));
    ASSERT_TRUE(FindPeResources(image, bytes, kPeResourceVersion, &found, &error));
    ASSERT_FALSE(found.empty());
    StandinDeclareProgramVersionBlock(files[i].data() + found[0].offset, found[0].size);
    HostInfo info{};
    EXPECT_EQ(ReadHostInfo(info), 0);
    EXPECT_EQ(info.signature, host.signature) << i;
    EXPECT_EQ(info.osKind, host.osKind) << i;
    for (uint32_t family : kHostFamilies) {
      if (family == 0) continue;
      ForgetHostInfo();
      const bool member = (QueryHostFamily(family) & 0xFF) != 0;
      bool listed = false;
      for (uint32_t f : host.families) listed = listed || f == family;
      EXPECT_EQ(member, listed) << i << " " << std::hex << family;
    }
  }
  StandinDeclareProgramVersionBlock(nullptr, 0);
  ForgetHostInfo();
  unlink(path);
}

}  // namespace
