/*
 * Lets a command take its picture from standard input and send its result to standard output by
 * way of files in private temporary folders. Input is copied to a file whose extension is chosen
 * from its first bytes. For output, a name is reserved, the result is expected at that path, and
 * its bytes are then copied out. The object records its folder and file as it goes, and its
 * destructor removes both, so failed calls need no cleanup of their own. The remaining functions
 * derive an extension from leading bytes or from a format name.
 */
#include "host/files/streams.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "host/files/output_file.h"
#include "host/files/output_file_platform.h"
#include "host/files/streams_platform.h"

namespace {

// A single write may take only part of the data, to a pipe for instance, so the loop advances by
// what was taken. On failure errno is left for the caller's message.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += wrote;
    size -= size_t(wrote);
  }
  return true;
}

// Only exact multiples are shortened: 2147483648 gives "2 GiB", while 1610612736 stays "1610612736
// bytes".
std::string SizeText(int64_t bytes) {
  if (bytes >= (int64_t(1) << 30) && bytes % (int64_t(1) << 30) == 0)
    return std::to_string(bytes >> 30) + " GiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

StreamFile::~StreamFile() {
  // The file goes first, because rmdir removes only an empty folder.
  if (!path_.empty()) unlink(path_.c_str());
  if (!folder_.empty()) rmdir(folder_.c_str());
}

namespace {

// These prefixes both name new folders and find stale ones, so folders left under an old prefix
// are no longer swept once it is changed.
constexpr char kInputFolderPrefix[] = "orbisfold-stdin-";
constexpr char kOutputFolderPrefix[] = "orbisfold-stdout-";

// A private folder in the temporary folder named `prefix`, the process
// number and a unique part. Folders that processes killed before they
// could clean up left there are removed first, by the rule of stale output
// temporaries.
bool MakeStreamFolder(const char* prefix, std::string* folder, std::string* why) {
  const std::string base = TemporaryFolderBase();
  // Both kinds are swept, whichever is about to be made.
  for (const char* stale : {kInputFolderPrefix, kOutputFolderPrefix})
    RemoveStaleFoldersIn(base, stale, kStaleTemporarySeconds);
  return MakePrivateFolder(base + "/" + prefix + std::to_string(OwnProcessNumber()) + "-", folder, why);
}

}  // namespace

bool StreamFile::ReadStandardInput(int64_t limit, std::string* error) {
  // A private folder, so that nobody else can put a file at the name the
  // data's extension gives.
  std::string folder, why;
  if (!MakeStreamFolder(kInputFolderPrefix, &folder, &why)) {
    *error = "cannot keep standard input in a temporary file: " + why;
    return false;
  }
  // Recorded at once, so that the destructor removes the folder if a later step fails.
  folder_ = folder;
  const std::string unnamed = folder_ + "/input";
  const int fd = CreatePrivateFile(unnamed);
  if (fd < 0) {
    *error = "cannot keep standard input in a temporary file: " + std::string(std::strerror(errno));
    return false;
  }
  path_ = unnamed;
  UseBinaryMode(STDIN_FILENO);
  std::string head;
  std::vector<char> buffer(1 << 20);
  int64_t total = 0;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = "cannot read standard input: " + std::string(std::strerror(errno));
      close(fd);
      return false;
    }
    if (got == 0) break;
    total += got;
    // Checked before the block is written, so the file never grows past the limit; exactly `limit`
    // bytes are accepted.
    if (total > limit) {
      *error = "standard input holds more than " + SizeText(limit) +
               "; save the picture to a file and bake the file";
      close(fd);
      return false;
    }
    // A pipe may deliver the first bytes in small parts: after reads of 10 and 100 bytes, the head
    // takes 10 and then 54.
    if (head.size() < 64) head.append(buffer.data(), std::min(size_t(got), 64 - head.size()));
    if (!WriteAll(fd, buffer.data(), size_t(got))) {
      *error = "cannot keep standard input in a temporary file: " + std::string(std::strerror(errno));
      close(fd);
      return false;
    }
  }
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) {
    *error = "cannot keep standard input in a temporary file: " + std::string(std::strerror(errno));
    return false;
  }
  if (total == 0) {
    *error = "standard input is empty: pipe a picture into the command (cat in.png | orbisfold bake - -o out.png)";
    return false;
  }
  // The picture library recognises a format by the file's extension first.
  const std::string named = folder_ + "/standard-input" + ExtensionOfData(head);
  if (rename(unnamed.c_str(), named.c_str()) != 0) {
    *error = "cannot keep standard input in a temporary file: " + std::string(std::strerror(errno));
    return false;
  }
  // Without this the destructor would unlink the old name, and the folder, still holding the file,
  // would stay.
  path_ = named;
  return true;
}

// Only the folder is created here; the file is left to whoever writes the result. `extension` is
// appended as it is, so it needs its dot.
bool StreamFile::ReserveOutput(const std::string& extension, std::string* error) {
  std::string folder, why;
  if (!MakeStreamFolder(kOutputFolderPrefix, &folder, &why)) {
    *error = "cannot make a temporary file for standard output: " + why;
    return false;
  }
  folder_ = folder;
  path_ = folder_ + "/result" + extension;
  return true;
}

bool StreamFile::CopyToStandardOutput(std::string* error) const {
  const int fd = OpenForReading(path_);
  if (fd < 0) {
    *error = "cannot read the result for standard output: " + std::string(std::strerror(errno));
    return false;
  }
  // Text still buffered in stdio must go out before the raw writes below, or it would land after
  // or amid the picture.
  std::fflush(stdout);
  UseBinaryMode(STDOUT_FILENO);
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!WriteAll(STDOUT_FILENO, buffer.data(), size_t(got))) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) *error = "cannot write standard output: " + std::string(std::strerror(errno));
  return ok;
}

std::string ExtensionOfData(const std::string& b) {
  // Sizes are passed explicitly because some signatures contain zero bytes: "MM\0*" measured as a
  // C string would shrink to "MM".
  auto starts = [&b](const char* magic, size_t size) { return b.size() >= size && b.compare(0, size, magic, size) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return ".png";
  if (starts("\xff\xd8\xff", 3)) return ".jpg";
  if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return ".tif";
  if (starts("8BPS", 4)) return ".psd";
  if (starts("BM", 2)) return ".bmp";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ".gif";
  if (starts("v/1\x01", 4)) return ".exr";
  // RIFF is a general container, so the form name at bytes 8 to 11 decides.
  if (starts("RIFF", 4) && b.size() >= 12 && b.compare(8, 4, "WEBP") == 0) return ".webp";
  if (starts("#?RADIANCE", 10) || starts("#?RGBE", 6)) return ".hdr";
  if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && std::isspace(static_cast<unsigned char>(b[2])))
    return ".pnm";
  return {};
}

// An empty result means either that the file cannot be opened or that its data is not recognised.
std::string ExtensionOfFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  char head[64];
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return ExtensionOfData(std::string(head, got));
}

bool ExtensionOfFormat(const std::string& format, std::string* extension, std::string* error) {
  static const std::map<std::string, std::string> kFormats = {
      {"png", ".png"}, {"jpeg", ".jpg"}, {"jpg", ".jpg"},   {"tiff", ".tif"}, {"tif", ".tif"},
      {"bmp", ".bmp"}, {"tga", ".tga"},  {"targa", ".tga"}, {"exr", ".exr"},  {"openexr", ".exr"},
      {"webp", ".webp"}, {"pnm", ".pnm"}, {"ppm", ".ppm"},  {"pgm", ".pgm"},  {"hdr", ".hdr"},
  };
  std::string name;
  for (char c : format) name += char(std::tolower(static_cast<unsigned char>(c)));
  // One leading dot is dropped after lower-casing, so ".PNG" is looked up as "png".
  if (!name.empty() && name[0] == '.') name.erase(0, 1);
  const auto found = kFormats.find(name);
  if (found == kFormats.end()) {
    std::string known;
    for (const auto& entry : kFormats) known += (known.empty() ? "" : ", ") + entry.first;
    *error = "--format " + format + " is no format the command writes; known: " + known;
    return false;
  }
  *extension = found->second;
  return true;
}
