/*
 * Moves descriptors between memory and action text files. Reading loads the whole file and hands
 * the text to DescriptorFromActionText. Writing builds the whole text first, puts it in a
 * temporary file and renames that over the target, so a write that fails leaves the old file as it
 * was. Both directions return false on failure, with a message only if the caller passed an error
 * pointer.
 */
#include "host/action_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  text->clear();
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and must
  // be asked before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace

bool ReadActionFile(const std::string& path, Descriptor* out, std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, &text, error)) return false;
  std::string why;
  if (!DescriptorFromActionText(text, out, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

bool WriteActionFile(const std::string& path, const Descriptor& d, std::string* error) {
  std::string text, why;
  if (!DescriptorToActionText(d, &text, &why)) {
    if (error) *error = "cannot record to " + path + ": " + why;
    return false;
  }

  // A fresh temporary beside the target ("x": never an existing file), so
  // the rename stays on one file system.
  std::random_device random;
  std::string temporary;
  std::FILE* file = nullptr;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
    temporary = path + suffix;
    file = std::fopen(temporary.c_str(), "wbx");
    // Only a name already taken is worth another try, up to 16 of them.
    if (!file && errno != EEXIST) break;
  }
  if (!file) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The call stands before "&& written", here and below, so an earlier failure is kept but never
  // skips the fclose.
  written = std::fflush(file) == 0 && written;
#ifndef _WIN32
  written = fsync(fileno(file)) == 0 && written;
#endif
  written = std::fclose(file) == 0 && written;
  std::error_code failure;
  if (written) std::filesystem::rename(temporary, path, failure);
  if (!written || failure) {
    const std::string reason = failure ? failure.message() : std::string(std::strerror(errno));
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (error) *error = "cannot write " + path + ": " + reason;
    return false;
  }
  return true;
}
