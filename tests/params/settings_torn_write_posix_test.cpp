// A write of the saved settings file that fails midway (the stand-in's
// failing file writes, as when the disk fills up) keeps the previous file.
//
// Linux only: the stand-in's failing file writes (a disk that fills up
// midway); the other settings file suites run on Windows with a scratch
// UserProfile.
#include <gtest/gtest.h>

#include <iterator>

#include "params/settings_file.h"
#include "platform/standin.h"
#include "settings_fixture.h"

namespace {

TEST_F(SettingsFile, AWriteThatFailsMidwayKeepsThePreviousFile) {
  SettingsRecord record = RecordOf(kExample);
  ASSERT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 1);
  record.subdivide = 12;
  StandinFailFileWritesAfter(5);  // the disk fills up after five bytes
  EXPECT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 0);
  StandinFailFileWritesAfter(-1);
  EXPECT_EQ(FileBytes(), kExample);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1)
      << "the torn temporary file is removed";

  SettingsRecord read{};
  EXPECT_EQ(ReadSettingsFile(&read, kSettingsRecordSize), 1);
  EXPECT_EQ(RecordBytes(read), kExample);

  // A later write that succeeds replaces the file as a whole.
  EXPECT_EQ(WriteSettingsFile(&record, kSettingsRecordSize), 1);
  EXPECT_EQ(FileBytes()[0], 12);
  EXPECT_EQ(FileBytes().size(), 16u);
}

}  // namespace
