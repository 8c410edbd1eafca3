// The saved settings file: its 16 bytes, where it lives, short and long
// files, values kept as read, and path limits.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bake/filter_rect.h"
#include "params/settings_file.h"
#include "plugin/bake_parameters.h"
#include "reference/chunk_fixture.h"
#include "settings_fixture.h"

namespace {

// Sorted because directory_iterator gives entries in no fixed order. Tests compare the whole list,
// so a leftover temporary file shows up as an extra name. The folder must exist, or the iterator
// throws.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(SettingsFile, TheExampleIsWrittenAsItsSixteenBytesAndReadBackIntoTheParameters) {
  BakeParameters chosen{};
  chosen.gSubdivide = 5;
  chosen.gTaperRatio = 60;
  chosen.gPrimType = primtypeSphere;
  chosen.gInterpolationMode = interpolationBicubic;
  chosen.gInterpolationWrap = 1;
  chosen.gMakeTemplate = 0;
  chosen.gIgnoreSelection = 1;
  // This is a reference to the shared record, which SetUp clears before each test, so the copy and
  // the later reset both act on the same object.
  SettingsRecord& record = ProcessSettingsRecord();
  CopyParametersToSettings(chosen, record);
  ASSERT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 1);  // creates both folders
  EXPECT_EQ(FileBytes(), kExample);
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"Params.sav"}) << "the temporary file is gone";

  // Cleared so that the values checked below can only have come from the file.
  record = SettingsRecord{};
  ASSERT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 1);
  BakeParameters shown{};
  // Set beforehand to a value the zeroed parameters don't have, so a copy that touched this field
  // would be noticed.
  shown.gShowDialog = 1;
  CopySettingsToParameters(record, shown);
  EXPECT_EQ(shown.gSubdivide, 5);
  EXPECT_EQ(shown.gTaperRatio, 60);
  EXPECT_EQ(shown.gPrimType, uint32_t(primtypeSphere));
  EXPECT_EQ(shown.gInterpolationMode, uint32_t(interpolationBicubic));
  EXPECT_EQ(shown.gInterpolationWrap, 1);
  EXPECT_EQ(shown.gMakeTemplate, 0);
  EXPECT_EQ(shown.gIgnoreSelection, 1);
  EXPECT_EQ(shown.gShowDialog, 1) << "only the seven user parameters are copied";
}

TEST_F(SettingsFile, ReadsTakeExactlySixteenBytesAndKeepTheReservedByte) {
  Bytes longer = kExample;
  longer[15] = 0xA5;
  // The file is now 20 bytes long. The four nines must not reach the record.
  longer.insert(longer.end(), {9, 9, 9, 9});
  struct Case {
    const char* why;
    Bytes file;
    int result;
    Bytes record;  // the record after the read, from a record of 0xEE bytes
  };
  const Bytes untouched(16, 0xEE);
  // Ten bytes from the file followed by six of 0xEE: a refused read still changes the front of the
  // record, so callers can't count on the old contents after a result of 0.
  Bytes shortRecord = untouched;
  std::copy(kExample.begin(), kExample.begin() + 10, shortRecord.begin());
  Bytes longRecord = kExample;
  longRecord[15] = 0xA5;
  const Case cases[] = {
      {"a file of 16 bytes", kExample, 1, kExample},
      {"a longer file: its first 16 bytes, the reserved one as stored", longer, 1, longRecord},
      {"a short file is refused; the bytes it had stay", Bytes(kExample.begin(), kExample.begin() + 10), 0,
       shortRecord},
      {"an empty file", {}, 0, untouched},
  };
  for (const Case& c : cases) {
    // PutFile truncates, so each case replaces the file of the one before, even when the new one
    // is shorter.
    PutFile(c.file);
    SettingsRecord record;
    // 0xEE rather than zero, because the example holds zero bytes itself and a byte that was never
    // written could otherwise pass for one that was read.
    std::memset(&record, 0xEE, sizeof record);
    EXPECT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), c.result) << c.why;
    EXPECT_EQ(RecordBytes(record), c.record) << c.why;
  }

  // The two kinds of absence are taken in order: first the file goes while its folder stays, then
  // the folders go too. The record is filled once and must survive the first read unchanged.
  fs::remove(File());
  SettingsRecord record;
  std::memset(&record, 0xEE, sizeof record);
  EXPECT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 0) << "no file";
  EXPECT_EQ(RecordBytes(record), untouched);
  fs::remove_all(fs::path(profile_) / "Application Data");
  EXPECT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 0) << "no folder";
  EXPECT_FALSE(fs::exists(fs::path(profile_) / "Application Data")) << "a read creates no folder";
}

TEST_F(SettingsFile, ValuesOutOfRangeReachTheRecordAsReadAndTheBakeClampsThem) {
  // Subdivision 99, taper -5, an unknown bake type and resampling code.
  PutFile({99, 0, 0xFB, 0xFF, 'x', 'x', 'x', 'x', 'y', 'y', 'y', 'y', 7, 0, 0, 0});
  SettingsRecord& record = ProcessSettingsRecord();
  ASSERT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 1);
  EXPECT_EQ(record.subdivide, 99);
  // The fields are little-endian and signed: FB FF is 0xFFFB, which is -5 in 16 bits.
  EXPECT_EQ(record.taperRatio, -5);
  EXPECT_EQ(record.primType, 0x78787878u);
  EXPECT_EQ(record.interpolationMode, 0x79797979u);
  EXPECT_EQ(record.interpolationWrap, 7);

  // The engine bakes them as the nearest values in range and as the
  // defaults of the unknown codes: a cylinder of 24 segments, taper 0,
  // no resampling.
  auto bake = [](const SettingsRecord* from, int16_t subdivide, int16_t taper) {
    // Each bake gets a new chunk with the same input, so outputs can differ only through the
    // parameters.
    ChunkShape shape;
    shape.columns = 96;
    shape.rows = 64;
    ChunkFixture chunk(shape);
    chunk.FillIdentifyingInput();
    // With a record, the subdivide and taper arguments are ignored, which is why such calls pass
    // 0, 0. With null, the arguments and the fixed values below form the reference bake.
    if (from) {
      CopySettingsToParameters(*from, chunk.params());
    } else {
      chunk.params().gSubdivide = subdivide;
      chunk.params().gTaperRatio = taper;
      chunk.params().gPrimType = primtypeCylinder;
      chunk.params().gInterpolationMode = 0;
      chunk.params().gInterpolationWrap = 7;
    }
    DoFilterRect(chunk.globals(), 0);
    // An EXPECT, since the ASSERT macros return without a value and can't be used in a lambda that
    // returns the output.
    EXPECT_EQ(chunk.result(), 0);
    return chunk.output;
  };
  EXPECT_EQ(bake(&record, 0, 0), bake(nullptr, 24, 0));
  // These two guard the equality above: if the output ignored segments or taper, it would hold
  // whatever the clamping did.
  EXPECT_NE(bake(nullptr, 24, 0), bake(nullptr, 1, 0)) << "the fixture tells segment counts apart";
  EXPECT_NE(bake(nullptr, 24, 0), bake(nullptr, 24, 50)) << "and tapers";

  // Below the ranges: subdivision -3 and taper 250 bake as 1 and 100.
  PutFile({0xFD, 0xFF, 250, 0, 0x30, 0x44, 0x6F, 0x6D, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 1);
  EXPECT_EQ(record.subdivide, -3);
  // 250 arrives intact because the field is 16 bits wide; the limit of 100 is applied by the bake,
  // not by the read.
  EXPECT_EQ(record.taperRatio, 250);
  EXPECT_EQ(bake(&record, 0, 0), bake(nullptr, 1, 100));
  // Shows that one and two segments differ at full taper, so the match above really means 1.
  EXPECT_NE(bake(nullptr, 1, 100), bake(nullptr, 2, 100));
}

TEST_F(SettingsFile, AFolderInTheWayOfTheFileFailsTheWriteAndLeavesNothingBehind) {
  // Creates the parents as well, so the write can fail only at the last step, where Params.sav
  // itself is taken.
  fs::create_directories(File());  // a folder where the file should be
  SettingsRecord record = RecordOf(kExample);
  EXPECT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 0);
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"Params.sav"}) << "the temporary file is gone";
}

TEST_F(SettingsFile, PathsThatDoNotFitTouchNoFile) {
  // The expansion of "%UserProfile%\Application Data\" may take 254
  // characters, the whole path of the file 260.
  const std::string appData = "\\Application Data\\";
  struct Case {
    const char* why;
    size_t profileLength;
    bool fits;
  };
  // The parts are 18 characters here, 11 for the file name and 18 for appData, which makes the
  // profile lengths below 213, 214 and 237.
  const size_t folderPart = std::string("@Vantro!\\Orbisfold").size();
  const size_t filePart = std::string("\\Params.sav").size();
  const Case cases[] = {
      {"the file's path is 260 characters", 260 - filePart - folderPart - appData.size(), true},
      {"the file's path is 261 characters", 261 - filePart - folderPart - appData.size(), false},
      {"the expansion needs 256 bytes", 256 - 1 - appData.size(), false},
  };
  char folder[kSettingsPathSize];
  for (const Case& c : cases) {
    // A profile path of the wanted length, made of folders that need not exist.
    std::string profile = profile_ + "/";
    while (profile.size() < c.profileLength) profile += "p";
    // Changes only what the module expands. profile_ stays the scratch folder, so TearDown still
    // removes anything made beneath it.
    UseProfile(profile);
    SettingsRecord record = RecordOf(kExample);
    // The folder can fit when the file doesn't: a profile of 214 gives a folder path of 250, which
    // succeeds, but adding 11 makes 261 and the file calls must refuse it. At 237 the expansion is
    // 255 characters plus its terminator, so the folder path fails too.
    EXPECT_EQ(SettingsFolderPath(folder), c.profileLength + appData.size() + folderPart <= 260 &&
                                              c.profileLength + appData.size() + 1 <= 255)
        << c.why;
    if (c.fits) {
      EXPECT_EQ(std::string(folder), profile + appData + "@Vantro!\\Orbisfold") << c.why;
    } else {
      EXPECT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 0) << c.why;
      EXPECT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 0) << c.why;
      EXPECT_FALSE(fs::exists(profile)) << c.why << ": no folder made";
    }
  }
}

#if !defined(_WIN32)
// Only a regular file is the settings file: a FIFO would hang the dialog
// (it counts as absent and stays as it is). The temporary file of a write
// is made afresh, so a link planted at the old fixed name leads nowhere.
TEST_F(SettingsFile, OnlyARegularFileIsReadAndNoPlantedLinkIsFollowed) {
  fs::create_directories(Folder());
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  SettingsRecord record = RecordOf(kExample);
  EXPECT_EQ(ReadSettingsFile(&record, kSettingsRecordSize), 0);
  EXPECT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 0);
  EXPECT_TRUE(fs::is_fifo(File()));
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"Params.sav"});
  // The FIFO has to go, or the write below would be refused as the one above was.
  fs::remove(File());

  // Kept outside Folder() so that it doesn't appear in the list of names at the end.
  const fs::path victim = fs::path(profile_) / "victim.txt";
  { std::ofstream(victim) << "the user's own file"; }
  fs::create_symlink(victim, Folder() / "Params.tmp");
  ASSERT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 1);
  EXPECT_EQ(FileBytes(), kExample);
  std::ifstream in(victim);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "the user's own file");
  // The link must still be there: the write neither went through it nor replaced or removed it.
  EXPECT_TRUE(fs::is_symlink(Folder() / "Params.tmp"));
  EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"Params.sav", "Params.tmp"}));
}
#endif

}  // namespace
