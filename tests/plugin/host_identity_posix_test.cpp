// Host identification: family queries over version blocks the test
// declares for its own program through the stand-in.
//
// Linux only: version blocks declared for the test program through the
// stand-in (StandinDeclareProgramVersionBlock); tests/host/version runs host
// identification on Windows with test hosts that carry version resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/version_block.h"
#include "platform/standin.h"
#include "plugin/host_api.h"
#include "plugin/host_identity.h"

namespace {

// A version block for the test program itself, as a host declares one.
class DeclaredHost : public ::testing::Test {
 protected:
  void TearDown() override {
    StandinDeclareProgramVersionBlock(nullptr, 0);
    StandinFailNextAllocations(0);
    ForgetHostInfo();
  }
  static void Declare(const VersionBlockContents& contents) {
    const std::vector<uint8_t> block = BuildVersionBlock(contents);
    StandinDeclareProgramVersionBlock(block.data(), DWORD(block.size()));
    ForgetHostInfo();
  }
  static VersionBlockContents Named(const std::string& internalName, uint32_t fileOS = 0x00040000,
                                    const std::string& tableKey = "040904b0",
                                    std::vector<uint32_t> translations = {0x040904B0}) {
    VersionBlockContents contents;
    contents.fileOS = fileOS;
    contents.fileVersionMS = 0x00060005;
    contents.translations = translations;
    contents.stringTables = {{tableKey, {{"CompanyName", "Someone"}, {"InternalName", internalName}}}};
    return contents;
  }
  static bool Member(const char (&family)[5]) {
    const uint32_t kind = QueryHostFamily(FourCharCode(family)) & 0xFF;
    return kind >= 10 && kind <= 12;
  }
};

TEST_F(DeclaredHost, FamiliesAreReadFromTheMatchingSlotOnward) {
  struct Case {
    const char* why;
    VersionBlockContents contents;
    std::vector<const char*> members;
    std::vector<const char*> others;
  };
  VersionBlockContents noFixedInfo = Named("Adobe Premiere");
  noFixedInfo.hasFixedInfo = false;
  const Case cases[] = {
      {"Premiere on NT", Named("Adobe Premiere"), {"PrMr"}, {"8BIM", "FXTC"}},
      {"Illustrator: every query of its family from its slot on", Named("Adobe Illustrator"),
       {"ART3", "ARTZ", "ARTY", "ART5"}, {"ALD5", "PrMr"}},
      {"PM 6: its own slot and those before it, not AD65", Named("PM6"), {"ALD5", "ALD6"}, {"AD65", "ART5"}},
      {"PM 6.5", Named("PM65"), {"ALD5", "ALD6", "AD65"}, {"PHUT"}},
      {"no fixed version information: never a member", noFixedInfo, {}, {"PrMr"}},
      {"a string table under another translation, found by the raw search",
       Named("Adobe Premiere", 0x00040000, "080904b0"), {"PrMr"}, {}},
      {"no translation: the table 04090000", Named("Photoshp", 0x00040000, "04090000", {}), {"8BIM"}, {}},
      {"an unknown program", Named("t32.exe"), {}, {"PrMr", "8BIM", "Cdrw"}},
  };
  for (const Case& c : cases) {
    Declare(c.contents);
    for (const char* family : c.members)
      EXPECT_TRUE(Member(*reinterpret_cast<const char(*)[5]>(family))) << c.why << ": " << family;
    for (const char* family : c.others)
      EXPECT_FALSE(Member(*reinterpret_cast<const char(*)[5]>(family))) << c.why << ": " << family;
  }
}

TEST_F(DeclaredHost, TheCodeCarriesTheOsKindInItsLowByte) {
  for (auto [fileOS, kind] : {std::pair<uint32_t, uint32_t>{0x00040000, 10}, {0x00000001, 11}, {0x00040004, 12}}) {
    Declare(Named("Adobe Premiere", fileOS));
    const uint32_t code = QueryHostFamily(FourCharCode("PrMr"));
    EXPECT_EQ(code & 0xFF, kind) << std::hex << fileOS;
  }
}

TEST_F(DeclaredHost, TheIdentityIsReadOnceAndOnlyForAKnownSignature) {
  Declare(Named("Adobe Premiere"));
  // Neither 0 nor a signature outside the table reads anything ...
  EXPECT_EQ(QueryHostFamily(0), 0u);
  EXPECT_EQ(QueryHostFamily(FourCharCode("XXXX")), 0u);
  const std::vector<uint8_t> block = BuildVersionBlock(Named("Photoshp"));
  StandinDeclareProgramVersionBlock(block.data(), DWORD(block.size()));
  // ... so the first real query sees the block declared now,
  EXPECT_TRUE(Member("8BIM"));
  // and later ones keep what it read, whatever is declared afterwards.
  const std::vector<uint8_t> premiere = BuildVersionBlock(Named("Adobe Premiere"));
  StandinDeclareProgramVersionBlock(premiere.data(), DWORD(premiere.size()));
  EXPECT_TRUE(Member("8BIM"));
  EXPECT_FALSE(Member("PrMr"));
  StandinDeclareProgramVersionBlock(nullptr, 0);
  EXPECT_TRUE(Member("8BIM")) << "kept while the module is loaded";
}

TEST_F(DeclaredHost, WithoutVersionInformationNoHostIsAnyFamilysMember) {
  StandinDeclareProgramVersionBlock(nullptr, 0);  // the test program is no PE file
  ForgetHostInfo();
  HostInfo info{1, 1, 1};
  EXPECT_EQ(ReadHostInfo(info), noErr);
  EXPECT_EQ(info.signature, 0u);
  EXPECT_EQ(info.osKind, 0);
  EXPECT_FALSE(Member("PrMr"));
  EXPECT_FALSE(HostIsPremiere());
}

TEST_F(DeclaredHost, AnAllocationFailureOrAHugeBlockClearsTheIdentityForGood) {
  Declare(Named("Adobe Premiere"));
  StandinFailNextAllocations(1);
  EXPECT_FALSE(Member("PrMr"));
  StandinFailNextAllocations(0);
  EXPECT_FALSE(Member("PrMr")) << "not read again";

  // A block of 32768 bytes or more is refused like a failed allocation.
  VersionBlockContents huge = Named("Adobe Premiere");
  huge.stringTables[0].values.push_back({"Comments", std::string(15000, 'c')});
  Declare(huge);
  HostInfo info{};
  EXPECT_EQ(ReadHostInfo(info), memFullErr);
  EXPECT_EQ(info.signature, 0u);
  EXPECT_FALSE(Member("PrMr"));

  VersionBlockContents large = Named("Adobe Premiere");
  large.stringTables[0].values.push_back({"Comments", std::string(9000, 'c')});
  Declare(large);
  EXPECT_TRUE(Member("PrMr")) << "a block below 32768 bytes is read";
}

}  // namespace
