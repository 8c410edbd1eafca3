/*
 * Starts the command as a child process, collects its exit code and output, and handles the
 * pictures and scratch folders around it. RunCli passes the built program to RunProgram, which
 * sends both output streams to hidden files in the folder, waits, reads them back and deletes
 * them. PatternPicture makes predictable pixels, WritePicture stores them through OpenImageIO, and
 * ReadPicture brings a file back to 8 bits for comparison. CliTest creates the folder before each
 * test and removes it afterwards.
 */
#include "cli/cli_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <OpenImageIO/imageio.h>

// POSIX leaves it to the program to declare this variable; it is passed on so the child gets this
// process's environment.
extern char** environ;

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& folder) {
  return RunProgram(ORBISFOLD_CLI_PATH, arguments, folder);
}

CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder) {
  // Files, unlike pipes, cannot fill up and block the child while waitpid is waiting for it.
  const std::string outPath = folder + "/.cli_stdout", errPath = folder + "/.cli_stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The command runs in the scratch folder, so relative names stay there.
  std::vector<std::string> all = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder, program};
  // After -c, the shell takes folder as $0 and the program with its arguments as "$@", so spaces
  // or quotes in them are not parsed. Because exec replaces the shell, the awaited pid becomes the
  // program itself.
  all.insert(all.end(), arguments.begin(), arguments.end());
  // These pointers refer into the strings of all, which must not change or grow until the spawn is
  // done.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  CliResult result;
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported the way shells do it: SIGTERM, number 15, gives 143. If the
    // spawn fails, exitCode stays -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  // Removed so that FolderEntries shows only what the command itself left.
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return result;
}

Picture PatternPicture(int width, int height, int channels) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  // Each sum is cut to its low 8 bits. At x 10, y 6, channel 2 it is 70 + 78 + 122 + 2 * 2 = 274,
  // stored as 18.
  picture.pixels.resize(size_t(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        picture.pixels[(size_t(y) * width + x) * channels + c] = uint8_t(x * 7 + y * 13 + c * 61 + (x / 5) * (y / 3));
  return picture;
}

// The ASSERT macros return only from this function, so after a failure the caller still runs on.
void WritePicture(const std::string& path, const Picture& picture, bool cmyk, int bits) {
  const OIIO::TypeDesc format = bits == 16   ? OIIO::TypeDesc::UINT16
                               : bits == 32 ? OIIO::TypeDesc::FLOAT
                                            : OIIO::TypeDesc::UINT8;
  OIIO::ImageSpec spec(picture.width, picture.height, picture.channels, format);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  if (cmyk) {
    // Four channels would otherwise be taken as RGBA, with K as alpha. The raw colour attribute
    // asks for the ink values to be stored unconverted.
    spec.channelnames = {"C", "M", "Y", "K"};
    spec.alpha_channel = -1;
    spec.attribute("tiff:ColorSpace", "CMYK");
    spec.attribute("oiio:RawColor", 1);
  } else if (picture.channels == 2 || picture.channels == 4) {
    spec.alpha_channel = picture.channels - 1;
  }
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output) << OIIO::geterror();
  ASSERT_TRUE(output->open(path, spec)) << output->geterror();
  if (bits == 32) {
    std::vector<float> real(picture.pixels.begin(), picture.pixels.end());
    for (float& v : real) v /= 255.0f;
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, real.data()));
  } else if (bits == 16) {
    std::vector<uint16_t> wide(picture.pixels.begin(), picture.pixels.end());
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128 becomes
    // 32896.
    for (uint16_t& v : wide) v = uint16_t(v * 257);
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT16, wide.data()));
  } else {
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, picture.pixels.data()));
  }
  // Data may still be written while closing, so an error here counts as a failed write.
  ASSERT_TRUE(output->close());
}

Picture ReadPicture(const std::string& path) {
  Picture picture;
  OIIO::ImageSpec config;
  // Without these hints the reader may convert CMYK to RGB or multiply colour by alpha, and the
  // values would no longer be those in the file.
  config.attribute("oiio:RawColor", 1);
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  // A file that cannot be opened marks the test as failed and yields an empty picture of size 0 by
  // 0.
  if (!input) {
    ADD_FAILURE() << "cannot read " << path << ": " << OIIO::geterror();
    return picture;
  }
  const OIIO::ImageSpec& spec = input->spec();
  picture.width = spec.width;
  picture.height = spec.height;
  picture.channels = spec.nchannels;
  picture.channelNames = spec.channelnames;
  picture.colorSpace = spec.get_string_attribute("oiio:ColorSpace");
  if (spec.get_string_attribute("tiff:ColorSpace") == "CMYK") picture.colorSpace = "CMYK";
  picture.pixels.resize(size_t(spec.width) * spec.height * spec.nchannels);
  EXPECT_TRUE(input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, picture.pixels.data()));
  return picture;
}

// A missing file gives an empty string, just like an empty one; use FileExists to tell them apart.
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
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // Iteration order is unspecified, hence the sort below; a missing folder throws.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void CliTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orbisfold_cli_XXXXXX").string();
  // mkdtemp replaces the X's in place. folder_ is set only after it succeeds, so TearDown has
  // nothing to delete otherwise.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
}

void CliTest::TearDown() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}
