// Running the built orbisfold command in a scratch folder, and making and
// reading the small picture files the tests feed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the command with `arguments` (no shell), in `folder`.
CliResult RunCli(const std::vector<std::string>& arguments, const std::string& folder);
// The same for another program file (a copy of the command, say).
CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder);

#if defined(_WIN32)
// The environment block of this process with `extra` "NAME=value" entries
// (which replace entries of the same name).
std::string WindowsEnvironment(const std::vector<std::string>& extra);
#endif

// A picture as the tests handle it: 8-bit interleaved channels.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;
  std::vector<std::string> channelNames;
  std::string colorSpace;  // "oiio:ColorSpace", or "CMYK" for CMYK files
};

// A picture whose every byte tells where it came from, so a wrong column
// or plane shows in the output.
Picture PatternPicture(int width, int height, int channels);

// Writes with OpenImageIO; `cmyk` stores four channels as a CMYK TIFF.
// `bits` 16 writes 16-bit samples (the 8-bit values scaled to 16 bits),
// 32 float samples (scaled to 0..1).
void WritePicture(const std::string& path, const Picture& picture, bool cmyk = false, int bits = 8);
// Writes an 8-bit PNG whose every row uses the row filter `filter` (0 none,
// 1 sub, 2 up, 3 average, 4 Paeth).
void WritePngWithFilter(const std::string& path, const Picture& picture, int filter);
// Reads every channel at 8 bits, colour values as stored.
Picture ReadPicture(const std::string& path);

// Whether `path` names a picture format only the picture library reads or
// writes (anything but PNG). The Windows build has no picture library.
bool NeedsPictureLibrary(const std::string& path);
// The picture library is part of this build.
bool HavePictureLibrary();

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Names in `folder`, hidden ones included, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// Makes the folder `path` (and its parents); a failure fails the test.
void MakeFolder(const std::string& path);

// Tests and rows of tables that have no Windows form are left out there by
// name, with the reason, never silently.
#if defined(_WIN32)
#define ORBISFOLD_LINUX_ONLY(reason) GTEST_SKIP() << "Linux only: " << (reason)
#else
#define ORBISFOLD_LINUX_ONLY(reason) static_cast<void>(0)
#endif
// For a row of a table: on Windows, says that `row` is left out and why
// and returns true; elsewhere false.
bool LinuxOnlyRow(const std::string& row, const std::string& reason);

// Text a program wrote, with Windows line ends ("\r\n") as "\n".
std::string TextOf(const std::string& bytes);
// A path of the build machine as the command sees it (under wine, the
// build machine's root is drive Z:).
std::string HostPath(const std::string& path);

// A fresh scratch folder per test, removed afterwards.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  CliResult Run(const std::vector<std::string>& arguments) const { return RunCli(arguments, folder_); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};
