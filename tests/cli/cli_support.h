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
// Reads every channel at 8 bits, colour values as stored.
Picture ReadPicture(const std::string& path);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Names in `folder`, hidden ones included, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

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
