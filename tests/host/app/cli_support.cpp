/*
 * Runs a program for the tests and collects its exit code and output, and provides the scratch
 * folder, file access and pixel pattern such runs need. CliTest::SetUp makes the folder, Run
 * starts the command in it by way of RunCli and RunProgram, and TearDown deletes it.
 */
#include "cli_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/run_program.h"

CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder) {
  ProgramRun run;
  run.program = program;
  run.arguments = arguments;
  run.folder = folder;
  run.capture = true;
  ProgramResult ran = RunProgram(run);
  // Non-fatal, so the caller still gets a result to check.
  if (!ran.failure.empty()) ADD_FAILURE() << ran.failure;
  CliResult result;
  result.exitCode = ran.exitCode;
  result.out = std::move(ran.out);
#if defined(_WIN32)
  // Only err is converted; out keeps its raw bytes, so comparing it as text needs TextOf.
  result.err = TextOf(ran.err);  // always text
#else
  result.err = std::move(ran.err);
#endif
  return result;
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& folder) {
  return RunProgram(ORBISFOLD_CLI_PATH, arguments, folder);
}

Picture PatternPicture(int width, int height, int channels) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  picture.pixels.resize(size_t(width) * height * channels);
  // Sums wrap at 256. At x = 5, y = 3, c = 1 the byte is 35 + 39 + 61 + 1 = 136; the last term
  // uses integer division, so it changes in 5 x 3 blocks.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        picture.pixels[(size_t(y) * width + x) * channels + c] = uint8_t(x * 7 + y * 13 + c * 61 + (x / 5) * (y / 3));
  return picture;
}

bool NeedsPictureLibrary(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // ".PNG" counts as PNG too; a name without an extension does not.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension != ".png";
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so sorting keeps comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

void MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // The assertion leaves only this function; the calling test runs on unless it checks for the
  // failure.
  ASSERT_FALSE(error) << "cannot make the folder " << path << ": " << error.message();
}

bool LinuxOnlyRow(const std::string& row, const std::string& reason) {
#if defined(_WIN32)
  std::printf("[ LINUX ONLY ] %s: %s\n", row.c_str(), reason.c_str());
  std::fflush(stdout);
  return true;
#else
  (void)row;
  (void)reason;
  return false;
#endif
}

std::string TextOf(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}

std::string HostPath(const std::string& path) {
#if defined(_WIN32)
  return !path.empty() && path[0] == '/' ? "Z:" + path : path;
#else
  return path;
#endif
}

void CliTest::SetUp() {
  // A name nobody else has: random, and made only if it is new.
  std::random_device device;
  std::mt19937_64 random(device() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
    char name[40];
    // The shift leaves 48 bits, which fill exactly 12 hex digits.
    std::snprintf(name, sizeof name, "orbisfold_cli_%012llx", static_cast<unsigned long long>(random() >> 16));
    std::error_code error;
    // False for a folder that already exists, which leads to another name. So folder_ only ever
    // holds a folder made here, and TearDown cannot delete someone else's.
    if (std::filesystem::create_directory(temporary / name, error)) folder_ = (temporary / name).string();
  }
  ASSERT_FALSE(folder_.empty()) << "cannot make a scratch folder in " << temporary.string();
}

void CliTest::TearDown() {
  std::error_code ignored;
  // GoogleTest calls TearDown even after SetUp failed, when folder_ is still empty.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}
