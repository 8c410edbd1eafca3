/*
 * Thin wrappers over POSIX calls: the folder and files they create get owner-only permissions, and
 * descriptors close on exec.
 */
#include "host/files/streams_platform.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string TemporaryFolderBase() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

bool MakePrivateFolder(const std::string& stem, std::string* folder, std::string* why) {
  std::string pattern = stem + "XXXXXX";
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name only once it succeeds.
  if (!mkdtemp(pattern.data())) {
    *why = std::strerror(errno);
    return false;
  }
  *folder = pattern;
  return true;
}

int CreatePrivateFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

void UseBinaryMode(int) {}
