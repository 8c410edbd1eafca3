// The stand-in's environment expansion, folder creation and file calls.
//
// Linux only: the stand-in itself, which is not built on Windows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/standin.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own empty scratch folder and one variable with a known value. The profile
// folder and the environment belong to the whole process, so TearDown resets both; otherwise one
// test's profile would answer the next test's expansion.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orbisfold-standin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    setenv("ORBISFOLD_TEST_VALUE", "value", 1);
  }
  void TearDown() override {
    StandinSetUserProfileFolder(nullptr);
    unsetenv("ORBISFOLD_TEST_VALUE");
    fs::remove_all(scratch_);
  }
  std::string scratch_;
};

// Expands into a prefilled buffer, so the terminating zero has to come from the call itself. Every
// use also checks the returned count, which is the text's length plus one: "value/value" has 11
// characters and must report 12.
std::string Expand(const char* text) {
  char buffer[512];
  std::memset(buffer, 'x', sizeof buffer);
  const DWORD needed = ExpandEnvironmentStringsA(text, buffer, sizeof buffer);
  EXPECT_GT(needed, 0u) << text;
  EXPECT_EQ(needed, std::strlen(buffer) + 1) << "the count includes the zero: " << text;
  return buffer;
}

TEST_F(FileSystem, ExpandsSetVariablesIgnoringCaseAndKeepsTheRest) {
  StandinSetUserProfileFolder("/home/artist");
  struct Case {
    const char* text;
    const char* expanded;
  };
  // A name between two percent signs is replaced only when it is set; otherwise the text stays,
  // percent signs included. In "100% of %ORBISFOLD_TEST_VALUE%" the first pair encloses " of ",
  // which is unset, so its closing percent sign must still be free to open the next name. "%%" has
  // an empty name and "50%" has no closing sign, so both come back unchanged.
  const Case cases[] = {
      {"%UserProfile%\\Application Data\\", "/home/artist\\Application Data\\"},
      {"%USERPROFILE%", "/home/artist"},
      {"%orbisfold_test_value%/%ORBISFOLD_TEST_VALUE%", "value/value"},
      {"%NoSuchVariable%\\x", "%NoSuchVariable%\\x"},
      {"100% of %ORBISFOLD_TEST_VALUE%", "100% of value"},  // the unset "% of %" stays
      {"%%", "%%"},
      {"50%", "50%"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
  // literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv and unsetenv may invalidate what getenv returned.
    // had_ tells a variable that was set to an empty text from one that was not set, which old_
    // alone could not.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(FileSystem, TheProfileFolderIsTheHostsElseTheEnvironmentsElseTheUsersConfigFolder) {
  // Neither folder is created here, so a profile folder found later under one of them was made by
  // the expansion.
  const std::string home = scratch_ + "/home", config = scratch_ + "/config";
  struct Case {
    const char* why;
    const char* userProfile;
    const char* configHome;
    std::string expected;
  };
  const Case cases[] = {
      {"USERPROFILE set", "/profiles/artist", config.c_str(), "/profiles/artist"},
      {"XDG_CONFIG_HOME set", nullptr, config.c_str(), config + "/orbisfold"},
      {"XDG_CONFIG_HOME relative, which counts as unset", nullptr, "relative", home + "/.config/orbisfold"},
      {"neither", nullptr, nullptr, home + "/.config/orbisfold"},
  };
  ScopedVariable homeVariable("HOME", home.c_str());
  for (const Case& c : cases) {
    // Both variables live inside the loop body, so each case ends with the earlier environment
    // restored and the next one starts from the same state.
    ScopedVariable profile("USERPROFILE", c.userProfile);
    ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
    // The previous round ended with the host's folder set, and that folder wins over everything
    // else. Without this reset the later cases would get scratch_ and never reach the environment.
    StandinSetUserProfileFolder(nullptr);
    EXPECT_EQ(Expand("%UserProfile%"), c.expected) << c.why;
    // The check for a created folder covers only the cases that fall back to a config folder, not
    // the path given by USERPROFILE.
    if (!c.userProfile) {
      EXPECT_TRUE(fs::is_directory(c.expected)) << c.why << ": the folder is made";
    }
    // With the host's folder set, the variables of the case are still in place, so this shows that
    // the host's folder wins over each of them.
    StandinSetUserProfileFolder(scratch_.c_str());
    EXPECT_EQ(Expand("%UserProfile%"), scratch_) << c.why << ": the host's folder comes first";
  }
}

// A settings file at the profile's old place, the home itself, moves to the
// new one when the profile is first expanded, and its old folders go; a
// file already at the new place is never replaced.
TEST_F(FileSystem, ASettingsFileInTheHomeMovesToTheConfigFolder) {
  const std::string home = scratch_ + "/home";
  const std::string settings = "/Application Data/@Vantro!/Orbisfold/Params.sav";
  const std::string old = home + settings, moved = home + "/.config/orbisfold" + settings;
  // HOME points into the scratch folder and the other sources are cleared, so the profile becomes
  // home/.config/orbisfold and the real home of whoever runs the test is not touched.
  ScopedVariable homeVariable("HOME", home.c_str());
  ScopedVariable profile("USERPROFILE", nullptr);
  ScopedVariable configHome("XDG_CONFIG_HOME", nullptr);
  StandinSetUserProfileFolder(nullptr);
  // Creates the parent folders on every call, because the first move takes the old ones away and
  // the second write needs them again. ASSERT_NE leaves only the lambda, not the test.
  auto write = [](const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
  };
  // A missing file reads as "(none)", so it can't be mistaken for an empty one. At most 64 bytes
  // are read, ample for the short texts written here.
  auto read = [](const std::string& path) {
    std::string text(64, '\0');
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::string("(none)");
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
  };
  write(old, "saved");
  // The expanded text is not needed; the call is made for its side effect, the move of the
  // settings file.
  Expand("%UserProfile%");
  EXPECT_EQ(read(moved), "saved");
  EXPECT_FALSE(fs::exists(home + "/Application Data")) << "the empty old folders go";

  // Now both places hold a file, with different texts, so the reads below show which one survived
  // where.
  write(old, "older");
  Expand("%UserProfile%");
  EXPECT_EQ(read(moved), "saved") << "a file at the new place is kept";
  EXPECT_EQ(read(old), "older") << "and the old one left alone";
}

TEST_F(FileSystem, AnExpansionThatDoesNotFitLeavesTheBufferAndSaysWhatItNeeds) {
  StandinSetUserProfileFolder("/home/artist");  // 12 characters
  // The expansion needs 13 bytes, 12 characters and the zero, and only 8 are there. The call must
  // not write a shortened path; the old text shows that the buffer was left alone.
  char buffer[8] = "keep";
  EXPECT_EQ(ExpandEnvironmentStringsA("%UserProfile%", buffer, sizeof buffer), 13u);
  EXPECT_STREQ(buffer, "keep");
  // Exactly the 13 bytes reported above, so a caller can ask once, allocate that many and call
  // again.
  char exact[13];
  EXPECT_EQ(ExpandEnvironmentStringsA("%UserProfile%", exact, sizeof exact), 13u);
  EXPECT_STREQ(exact, "/home/artist");
  // Zero marks a failure. It can't be confused with an empty text, which reports 1 for its
  // terminating zero.
  EXPECT_EQ(ExpandEnvironmentStringsA(nullptr, exact, sizeof exact), 0u);
}

TEST_F(FileSystem, CreatesOneFolderAtATimeWithEitherSeparator) {
  // The backslash must act as a separator; the check with a forward slash below finds the same
  // folder. If it were taken as part of a name, the folder would land beside scratch_ and not in
  // it.
  const std::string parent = scratch_ + "\\Application Data";
  EXPECT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(scratch_ + "/Application Data"));
  EXPECT_FALSE(CreateDirectoryA(parent.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  // Two levels are missing, and the call must not create the upper one to reach the lower. The
  // error differs from that of an existing folder, so a caller can tell the two failures apart.
  EXPECT_FALSE(CreateDirectoryA((scratch_ + "\\missing\\child").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(scratch_ + "/missing"));
}

TEST_F(FileSystem, FilesAreWrittenReadReplacedAndDeleted) {
  const std::string a = scratch_ + "\\a.bin";
  const std::string b = scratch_ + "\\b.bin";
  HANDLE file = CreateFileA(a.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file, "hello", 5, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));

  // Leaves b.bin behind as an empty file, which the move below has to replace. CREATE_NEW succeeds
  // only while the name is free, so the second attempt fails.
  file = CreateFileA(b.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(CreateFileA(b.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

  EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), 0)) << "no replacing without the flag";
  // After the move b.bin must hold the five bytes of a.bin, which the read below confirms; the
  // file was empty before.
  EXPECT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(fs::exists(scratch_ + "/a.bin"));

  file = CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Zero-filled, so the five bytes read are followed by a zero and can be compared as a string.
  char buffer[16] = {};
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 5u) << "a read delivers what the file has";
  EXPECT_STREQ(buffer, "hello");
  EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr)) << "opened for reading only";
  EXPECT_TRUE(CloseHandle(file));

  EXPECT_TRUE(DeleteFileA(b.c_str()));
  EXPECT_EQ(CreateFileA(b.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileA(scratch_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE)
      << "a folder is no file";
}

TEST_F(FileSystem, InjectedWriteFaultsWriteWhatWasAllowedAndFail) {
  const std::string path = scratch_ + "/fault.bin";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The allowance counts bytes, not calls: of "abcdef" three are written and the call fails, and
  // the next call has nothing left and writes none. The setting isn't tied to this handle, so it
  // is lifted with -1 before the test goes on.
  StandinFailFileWritesAfter(3);
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(file, "abcdef", 6, &done, nullptr));
  EXPECT_EQ(done, 3u);
  EXPECT_FALSE(WriteFile(file, "g", 1, &done, nullptr));
  EXPECT_EQ(done, 0u);
  StandinFailFileWritesAfter(-1);
  EXPECT_TRUE(WriteFile(file, "g", 1, &done, nullptr));
  EXPECT_TRUE(CloseHandle(file));
  // Three bytes from the failed write and one from the write after the fault was lifted: "abc" and
  // "g".
  EXPECT_EQ(fs::file_size(path), 4u);
}

TEST_F(FileSystem, TheProgramAndALoadedModuleKnowTheirFiles) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, std::strlen(path));
  EXPECT_EQ(fs::path(path), fs::canonical("/proc/self/exe"));
  // Room for four characters and the zero. The call returns the buffer size, 5, and not the four
  // characters stored, which is how a caller recognises a path that was cut.
  char small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), DWORD(sizeof small)) << "cut to fit";
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
