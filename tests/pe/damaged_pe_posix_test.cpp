// PE files the tests build: sound ones in both header kinds, with an export
// table, and damaged ones (cut short, offsets past the end, loops in the
// resource directory, lengths of zero), which must give "no version
// information" or the part that is still whole, and never a read outside
// the file.
//
// Linux only: it also runs the stand-in's own version calls over the damaged
// files (on Windows they are the system's).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pe/pe_file.h"
#include "pe/version_block.h"
#include "support/pe_fixture.h"
#include "platform/standin.h"

namespace {

VersionBlockContents Contents() {
  VersionBlockContents c;
  c.fileOS = 0x00040000;
  c.translations = {0x040904B0};
  c.stringTables = {{"040904b0", {{"InternalName", "Fixture"}, {"FileDescription", "Caf\xc3\xa9"}}}};
  return c;
}

// Writes bytes to a file of their own for the calls that take a path.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::vector<uint8_t>& bytes) {
    char pattern[] = "/tmp/orbisfold-pe-XXXXXX";
    const int descriptor = mkstemp(pattern);
    path_ = pattern;
    if (descriptor >= 0) {
      if (!bytes.empty()) {
        EXPECT_EQ(write(descriptor, bytes.data(), bytes.size()), ssize_t(bytes.size()));
      }
      close(descriptor);
    }
  }
  ~TemporaryFile() { unlink(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// What the Win32 calls make of a file: its InternalName, "" when the
// query fails, or nothing at all when it has no version information.
struct Answer {
  bool hasVersion = false;
  bool hasFixedInfo = false;
  std::string internalName;
};

Answer Ask(const std::vector<uint8_t>& bytes) {
  TemporaryFile file(bytes);
  Answer answer;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.path(), &handle);
  if (size == 0) return answer;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoA(file.path(), handle, size, block.data())) return answer;
  answer.hasVersion = true;
  void* value = nullptr;
  UINT length = 0;
  answer.hasFixedInfo = VerQueryValueA(block.data(), "\\", &value, &length) && length == sizeof(VS_FIXEDFILEINFO);
  if (VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\InternalName", &value, &length))
    answer.internalName = static_cast<const char*>(value);
  return answer;
}

TEST(SoundFixture, ReadsInBothHeaderKindsWithItsExports) {
  const std::vector<uint8_t> block = BuildVersionBlock(Contents());
  for (bool plus : {false, true}) {
    PeFixtureOptions options;
    options.pe32Plus = plus;
    options.machine = plus ? kPeMachineAmd64 : kPeMachineI386;
    options.exports = {"ENTRYPOINT", "OrbisfoldProc"};
    const PeFixture f = BuildPeFixture(block, options);
    const PeBytes bytes{f.bytes.data(), f.bytes.size()};
    PeImage image;
    std::string error;
    ASSERT_TRUE(ParsePeImage(bytes, &image, &error)) << error;
    EXPECT_EQ(image.pe32Plus, plus);
    EXPECT_EQ(image.machine, options.machine);
    ASSERT_EQ(image.sections.size(), 1u);
    EXPECT_EQ(image.sections[0].name, ".rsrc");
    std::vector<PeResource> found;
    ASSERT_TRUE(FindPeResources(image, bytes, kPeResourceVersion, &found, &error)) << error;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].language, 0x0409u);
    EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + found[0].offset,
                                   f.bytes.begin() + found[0].offset + found[0].size),
              block);
    std::vector<std::string> names;
    ASSERT_TRUE(ReadPeExportNames(image, bytes, &names, &error)) << error;
    EXPECT_EQ(names, options.exports);

    const Answer answer = Ask(f.bytes);
    EXPECT_TRUE(answer.hasFixedInfo);
    EXPECT_EQ(answer.internalName, "Fixture");
  }
}

TEST(SoundFixture, TextsBecomeAnsiAndCharactersBeyondItBecomeQuestionMarks) {
  VersionBlockContents c = Contents();
  std::vector<uint8_t> block = BuildVersionBlock(c);
  // The builder writes bytes as UTF-16 units; put in U+00E9 and U+4E2D by hand.
  VersionNode node;
  ASSERT_TRUE(FindVersionNode(block.data(), block.size(), VersionLayout::Wide,
                              "\\StringFileInfo\\040904b0\\FileDescription", &node));
  Put16At(block, node.valueOffset + 6, 0x00E9);
  Put16At(block, node.valueOffset + 8, 0x4E2D);
  TemporaryFile file(BuildPeFixture(block).bytes);
  DWORD handle = 0;
  std::vector<uint8_t> buffer(GetFileVersionInfoSizeA(file.path(), &handle));
  ASSERT_TRUE(GetFileVersionInfoA(file.path(), 0, DWORD(buffer.size()), buffer.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(buffer.data(), "\\StringFileInfo\\040904b0\\FileDescription", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Caf\xe9?");
}

TEST(DamagedFixture, EveryCutOfTheFileIsReadSafely) {
  const PeFixture f = BuildPeFixture(BuildVersionBlock(Contents()), {kPeMachineI386, false, {"ENTRYPOINT"}});
  for (size_t length = 0; length < f.bytes.size(); ++length) {
    const std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + length);
    const PeBytes bytes{cut.data(), cut.size()};
    PeImage image;
    std::string error;
    if (!ParsePeImage(bytes, &image, &error)) continue;
    std::vector<PeResource> found;
    FindPeResources(image, bytes, kPeResourceVersion, &found, &error);
    for (const PeResource& r : found) ASSERT_LE(uint64_t(r.offset) + r.size, cut.size()) << length;
    std::vector<std::string> names;
    ReadPeExportNames(image, bytes, &names, &error);
  }
  // Through the Win32 calls, at a few cuts: up to the end of the block
  // nothing is there; the whole block with nothing after it reads.
  for (uint32_t length : {0u, 2u, 0x40u, 0x100u, f.block, f.block + 8, f.block + f.blockSize - 1}) {
    EXPECT_FALSE(Ask(std::vector<uint8_t>(f.bytes.begin(), f.bytes.begin() + length)).hasVersion) << length;
  }
}

TEST(DamagedFixture, BrokenOffsetsLoopsAndZeroLengthsGiveNoVersionInformation) {
  const PeFixture sound = BuildPeFixture(BuildVersionBlock(Contents()));
  struct Case {
    const char* why;
    std::function<void(PeFixture&)> damage;
    bool hasVersion;
  };
  const Case cases[] = {
      {"the PE header pointer past the end", [](PeFixture& f) { Put32At(f.bytes, f.peHeaderPointer, 0xFFFFFFF0u); }, false},
      {"the section's bytes past the end", [](PeFixture& f) { Put32At(f.bytes, f.sectionRawOffset, 0x7FFFFF00u); }, false},
      {"the section's size past the end", [](PeFixture& f) { Put32At(f.bytes, f.sectionRawSize, 0xFFFFFFFFu); }, true},
      {"the data past the end", [](PeFixture& f) { Put32At(f.bytes, f.dataEntryRva, 0x00100000u); }, false},
      {"the data's size past the end", [](PeFixture& f) { Put32At(f.bytes, f.dataEntrySize, 0x00100000u); }, false},
      {"a data size of zero", [](PeFixture& f) { Put32At(f.bytes, f.dataEntrySize, 0); }, false},
      {"the name level points back at the root", [](PeFixture& f) { Put32At(f.bytes, f.nameEntryData, 0x80000000u); }, false},
      {"the type points at itself", [](PeFixture& f) { Put32At(f.bytes, f.rootEntryData, 0x80000000u); }, false},
      {"a subdirectory past the end", [](PeFixture& f) { Put32At(f.bytes, f.rootEntryData, 0x8FFFFFF0u); }, false},
      {"more root entries than the file holds", [](PeFixture& f) { Put16At(f.bytes, f.rootEntryCount, 0xFFFF); }, false},
      {"the block's root length of zero", [](PeFixture& f) { Put16At(f.bytes, f.block, 0); }, false},
      {"the block's root longer than the resource", [](PeFixture& f) { Put16At(f.bytes, f.block, 0xFFFF); }, false},
      {"the root key is no version key", [](PeFixture& f) { f.bytes[f.block + 6] = 'X'; }, false},
  };
  for (const Case& c : cases) {
    PeFixture f = sound;
    c.damage(f);
    const Answer answer = Ask(f.bytes);
    EXPECT_EQ(answer.hasVersion, c.hasVersion) << c.why;
    if (c.hasVersion) {
      EXPECT_EQ(answer.internalName, "Fixture") << c.why;
    }
  }
}

TEST(DamagedFixture, AChildOfLengthZeroEndsItsListAndTheRestStays) {
  std::vector<uint8_t> block = BuildVersionBlock(Contents());
  VersionNode strings;
  ASSERT_TRUE(FindVersionNode(block.data(), block.size(), VersionLayout::Wide, "\\StringFileInfo", &strings));
  Put16At(block, strings.offset, 0);  // StringFileInfo of length zero
  const Answer answer = Ask(BuildPeFixture(block).bytes);
  EXPECT_TRUE(answer.hasVersion);
  EXPECT_TRUE(answer.hasFixedInfo) << "the root's own value is whole";
  EXPECT_EQ(answer.internalName, "");

  // A value length that runs past its node is cut at the node's end.
  block = BuildVersionBlock(Contents());
  VersionNode name;
  ASSERT_TRUE(FindVersionNode(block.data(), block.size(), VersionLayout::Wide,
                              "\\StringFileInfo\\040904b0\\InternalName", &name));
  Put16At(block, name.offset + 2, 0x7FFF);
  ASSERT_TRUE(FindVersionNode(block.data(), block.size(), VersionLayout::Wide,
                              "\\StringFileInfo\\040904b0\\InternalName", &name));
  EXPECT_LE(name.valueOffset + name.valueSize, name.end);
  EXPECT_EQ(Ask(BuildPeFixture(block).bytes).internalName, "Fixture");
}

}  // namespace
