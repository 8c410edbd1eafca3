/*
 * Converts between a Descriptor in memory and an action file on disk. With a terminology, reading
 * resolves the names in the text before the plain parser sees it, and writing adds them after the
 * plain writer is done, so the format code itself never deals with names. The conversion steps
 * leave their reason in `why`, which gets the path in front on its way to the caller's `error`;
 * that pointer may be null.
 */
#include "host/scripting/action_file.h"

#include "host/scripting/action_names.h"
#include "host/scripting/small_text_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Creates `path` for writing, failing when anything of that name exists.
std::FILE* CreateNewFile(const std::string& path) {
#ifdef _WIN32
  const int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  return fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
  // O_EXCL makes the test for an existing name and the creation one step. WriteActionFile relies
  // on the EEXIST it leaves in errno to tell a taken name from a real failure.
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (fd >= 0 && !file) close(fd);
  return file;
#endif
}

// Moves the finished temporary over the target in one step.
bool ReplaceFile(const std::string& from, const std::string& to, std::string* why) {
#ifdef _WIN32
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  *why = "cannot rename (error " + std::to_string(GetLastError()) + ")";
  return false;
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *why = std::strerror(errno);
  return false;
#endif
}

}  // namespace

bool ReadActionFile(const std::string& path, Descriptor* out, std::string* error,
                    const Terminology* names) {
  std::string text;
  if (!ReadSmallTextFile(path, path, "an action file", &text, error)) return false;
  std::string why;
  if (names && !ResolveActionNames(*names, &text, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  if (!DescriptorFromActionText(text, out, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

bool WriteActionFile(const std::string& path, const Descriptor& d, std::string* error,
                     const Terminology* names) {
  std::string text, why;
  // The whole text is made before the disk is touched, so a descriptor that cannot be written out
  // leaves an existing file as it was.
  if (!DescriptorToActionText(d, &text, &why) || (names && !NameActionText(*names, &text, &why))) {
    if (error) *error = "cannot record to " + path + ": " + why;
    return false;
  }

  // A fresh temporary beside the target (never an existing file), so the
  // rename stays on one file system.
  std::random_device random;
  std::string temporary;
  std::FILE* file = nullptr;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
    temporary = path + suffix;
    file = CreateNewFile(temporary);
    // Only a taken name is worth another suffix; errors such as a missing folder would come back
    // on each of the 16 tries.
    if (!file && errno != EEXIST) break;
  }
  if (!file) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The call stands left of `&& written` so that it runs even after a failed write; the same order
  // below makes sure the file gets closed.
  written = std::fflush(file) == 0 && written;
#ifndef _WIN32
  // The bytes must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  written = fsync(fileno(file)) == 0 && written;
#endif
  // Taken before fclose, which may change errno.
  why = written ? "" : std::strerror(errno);
  written = std::fclose(file) == 0 && written;
  if (written && ReplaceFile(temporary, path, &why)) return true;
  // Still empty only when fclose itself failed, so errno is that call's.
  if (why.empty()) why = std::strerror(errno);
  std::remove(temporary.c_str());
  if (error) *error = "cannot write " + path + ": " + why;
  return false;
}
