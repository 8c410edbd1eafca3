// The record file, the output and every file read (picture, mask, played
// action file) are checked against each other before the bake: a run that
// would overwrite something it reads, or an existing record file without
// --force, fails with exit 1 and writes nothing at all.
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/case_names.h"

namespace {

// One refused command line. The message is matched as a substring of the error output, so a row
// needs only the words that tell its refusal from the others.
struct TargetCase {
  const char* why;
  std::vector<std::string> arguments;  // after "bake a.png"
  const char* message;                 // part of the error
};

// Rows that pass --force show that it does not lift a clash between two roles of one file. The
// old.json row without it expects the error to name the flag instead.
const TargetCase kTargets[] = {
    {"record names the input picture", {"-o", "tex.png", "--record", "a.png"}, "is the input picture"},
    {"record names the output", {"-o", "tex.png", "--record", "tex.png", "--force"}, "is the output picture"},
    {"record names the existing output", {"-o", "old.png", "--record", "old.png", "--force"}, "is the output"},
    {"existing record file without force", {"-o", "tex.png", "--record", "old.json"}, "--force"},
    {"record names the selection mask", {"-o", "tex.png", "--selection", "m.png", "--record", "m.png", "--force"},
     "is the selection mask"},
    {"record names the played file", {"-o", "tex.png", "--play", "old.json", "--record", "old.json", "--force"},
     "is the played action file"},
    {"output names the selection mask", {"-o", "m.png", "--selection", "m.png", "--force"}, "is the selection mask"},
    {"output names the played file", {"-o", "old.json", "--play", "old.json", "--force"}, "is the played action file"},
    {"record names a folder", {"-o", "tex.png", "--record", "."}, "is a folder"},
    {"record in a missing folder", {"-o", "tex.png", "--record", "nowhere/run.json"}, "does not exist"},
};

class RecordTargetTest : public CliTest, public ::testing::WithParamInterface<TargetCase> {};

// Each row starts from the same files, takes a snapshot of the folder, runs the command and
// compares the folder with the snapshot.
TEST_P(RecordTargetTest, RefusedBeforeTheBakeAndNothingIsWritten) {
  WritePicture(Path("a.png"), PatternPicture(32, 24, 3));
  WritePicture(Path("m.png"), Picture{32, 24, 1, std::vector<uint8_t>(32 * 24, 255), {}, {}});
  WritePicture(Path("old.png"), PatternPicture(8, 8, 3));
  // This bake leaves a real action file in old.json for the --play rows and an existing record for
  // the row without --force. It must come before the snapshot, or its own files would count as
  // changes.
  ASSERT_EQ(Run({"bake", "a.png", "-o", "first.png", "--record", "old.json"}).exitCode, 0);
  const std::vector<std::string> before = FolderEntries(folder());
  std::vector<std::string> contents;
  for (const std::string& name : before) contents.push_back(ReadFileBytes(Path(name)));

  std::vector<std::string> arguments = {"bake", "a.png"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const CliResult result = Run(arguments);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // Equal listings rule out a new file, such as tex.png left by a bake that ran before the
  // refusal.
  EXPECT_EQ(FolderEntries(folder()), before);
  // The listing cannot show a file overwritten in place, so the bytes are compared too.
  // EXPECT_TRUE on the comparison keeps whole pictures out of a failure message.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(ReadFileBytes(Path(before[i])) == contents[i]) << before[i] << " was changed";
}

INSTANTIATE_TEST_SUITE_P(Targets, RecordTargetTest, ::testing::ValuesIn(kTargets), NameFromWhy());

class RecordForceTest : public CliTest {};

TEST_F(RecordForceTest, ForceReplacesAnExistingRecordFile) {
  WritePicture(Path("a.png"), PatternPicture(32, 24, 3));
  WriteFileBytes(Path("run.json"), "old");
  const CliResult result = Run({"bake", "a.png", "-o", "tex.png", "--type", "sphere", "--record", "run.json", "--force"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The placeholder "old" does not contain this key, so finding it proves the file was rewritten.
  EXPECT_NE(ReadFileBytes(Path("run.json")).find("priM"), std::string::npos);
}

}  // namespace
