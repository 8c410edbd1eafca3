// Under the GIMP host the dialog opens with the last saved settings and
// saves them at OK, never at Cancel; under other hosts the file is left
// alone.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e_dialog/dialog_fixture.h"
#include "support/user_profile.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty profile folder of its own, so a settings file can only come from the
// test itself.
class DialogSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    char expanded[512] = {};
    ExpandEnvironmentStringsA("%UserProfile%", expanded, sizeof expanded);
    // Must be read before the redirect below, or TearDown would have nothing but the temporary
    // folder to restore.
    previous = expanded;
    profile = fs::temp_directory_path() / ("orbisfold-dialog-settings-" + std::to_string(getpid()));
    // Clears what a process with the same id may have left if it ended before TearDown.
    fs::remove_all(profile);
    fs::create_directories(profile);
    test_profile::UseUserProfileFolder(profile.string());
    // Only the path is built here; neither the file nor its folders exist until something writes
    // them.
    file = profile / "Application Data" / "@Vantro!" / "Orbisfold" / "Params.sav";
    picture.selection.assign(size_t(picture.width) * size_t(picture.height), 255);
  }
  void TearDown() override {
    fs::remove_all(profile);
    // Without this, later tests in the process would be left with a profile folder that has just
    // been deleted.
    test_profile::UseUserProfileFolder(previous);
  }
  DialogOutcome Run(const std::string& script, HostPersonality host = HostPersonality::Gimp) {
    std::unique_ptr<LoadedModule> module = LoadModule();  // a fresh record: the module's defaults
    if (!module) return DialogOutcome{};
    RunOptions options;
    options.personality = host;
    return RunWithDialog(*module, picture, script, options);
  }
  // A missing file gives an empty vector, so a comparison with the expected bytes fails cleanly.
  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::vector<uint8_t>& bytes) const {
    // An ofstream creates the file but not its folders.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::string previous;  // the suite's private profile
  fs::path profile;
  fs::path file;
  Document picture = Picture(40, 30);
};

const std::vector<uint8_t> kSaved = {0x05, 0x00, 0x3C, 0x00, 0x31, 0x44, 0x6F, 0x6D,
                                     0x32, 0x49, 0x6F, 0x6D, 0x01, 0x00, 0x01, 0x00};

TEST_F(DialogSettings, OkSavesTheSettingsAndTheNextOpeningShowsThem) {
  // No file yet: the host's parameters.
  const DialogOutcome first = Run(R"(
expect text 3 1
expect text 12 100
expect checked 7
type 3 5
type 12 60
click 8
click 21
click 22
click 11
key ENTER
)");
  EXPECT_EQ(first.scriptError, "");
  EXPECT_EQ(first.result.result, noErr);
  EXPECT_EQ(FileBytes(), kSaved);

  // This run loads the module anew, so 5 and 60 can reach the dialog only through the file.
  const DialogOutcome second = Run(R"(
expect text 3 5
expect text 12 60
expect checked 8
expect checked 21
expect checked 22
expect checked 11
expect unchecked 10
expect param subdivide 5
key ESCAPE
)");
  EXPECT_EQ(second.scriptError, "");
  EXPECT_EQ(FileBytes(), kSaved);  // Cancel writes nothing
}

TEST_F(DialogSettings, CancelNeverWritesTheFile) {
  // The edits before ESCAPE give Cancel something to discard.
  const DialogOutcome outcome = Run("type 3 7\nclick 9\nkey ESCAPE\n");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_FALSE(fs::exists(file));
}

// What the dialog showed from the file is no part of the record once the
// dialog is cancelled: the record keeps what it held before.
TEST_F(DialogSettings, CancelLeavesTheRecordAsItWasBeforeTheFileWasShown) {
  WriteFile(kSaved);
  std::unique_ptr<LoadedModule> module = LoadModule();
  ASSERT_NE(module, nullptr);
  RunOptions options;
  options.personality = HostPersonality::Gimp;
  Document before = picture;
  ASSERT_EQ(RunFilter(*module, before, options).result, noErr);
  const BakeParameters opening = *ModuleRecord(*module);
  const DialogOutcome outcome = RunWithDialog(*module, picture, R"(
expect text 3 5
expect param primtype sphere
expect param interpolation bicubic
key ESCAPE
)",
                                              options);
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, userCanceledErr);
  ExpectUserParametersAsOpened(ModuleRecord(*module), opening);
  EXPECT_EQ(FileBytes(), kSaved);
}

TEST_F(DialogSettings, OtherHostsNeitherReadNorWriteTheFile) {
  // These settings differ from the defaults: showing 1 instead of 5 proves the file was not read,
  // and unchanged bytes after typing 9 prove it was not written.
  WriteFile(kSaved);
  const DialogOutcome outcome = Run(R"(
expect text 3 1
expect checked 7
type 3 9
key ENTER
)",
                                    HostPersonality::Full);
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(FileBytes(), kSaved);
}

TEST_F(DialogSettings, ValuesOutsideTheBoundsAreShownUntilValidatedButNeverUsed) {
  // Subdivide 30 and taper ratio 150, a sphere.
  WriteFile({0x1E, 0x00, 0x96, 0x00, 0x31, 0x44, 0x6F, 0x6D, 0, 0, 0, 0, 0, 0, 0, 0});
  // Field 12 shows 150 while the parameter is already 100; click 10 raises the alert and corrects
  // the text. Field 3 keeps 30 until the first ENTER, which alerts, puts 24 there and leaves the
  // dialog open for the second ENTER.
  const DialogOutcome outcome = Run(R"(
expect text 3 30
expect text 12 150
expect checked 8
expect checked 19
expect param subdivide 24
expect param taperratio 100
expect alert none
click 10
expect alert An integer is required between 0 and 100.
expect unchecked 10
expect text 12 100
expect param taperratio 100
expect text 3 30
key ENTER
expect alert An integer is required between 1 and 24.
expect text 3 24
expect param subdivide 24
key ENTER
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, noErr);
  const std::vector<uint8_t> bytes = FileBytes();
  // Stops the test on a missing or short file, before the indexing below could read past the end.
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[0], 24);
  EXPECT_EQ(bytes[2], 100);
}

// Both fields out of range at OK: Subdivide is checked first and put right,
// which moves the focus there; the taper field it leaves is checked as it
// loses the focus, so its alert comes second. Both are put right.
TEST_F(DialogSettings, OkWithBothFieldsOutOfRangePutsSubdivideRightFirst) {
  // Subdivide 30 and taper ratio 150, as the file holds them.
  WriteFile({0x1E, 0x00, 0x96, 0x00, 0x31, 0x44, 0x6F, 0x6D, 0, 0, 0, 0, 0, 0, 0, 0});
  const DialogOutcome outcome = Run(R"(
expect focus 12
key ENTER
expect alert An integer is required between 0 and 100.
expect text 3 24
expect text 12 100
key ENTER
)");
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, noErr);
  EXPECT_EQ(outcome.alerts, 2);
  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes[0], 24);
  EXPECT_EQ(bytes[2], 100);
}

}  // namespace
}  // namespace e2e
