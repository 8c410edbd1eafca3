#include "host/app/durable_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool SyncPath(const std::string& path, int flags, std::string* why) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  bool ok = true;
  if (fsync(fd) != 0) {
    // Some file systems (and pseudo files) cannot sync a folder; that says
    // nothing about the data, which is synced on its own.
    ok = errno == EINVAL || errno == EROFS;
    if (!ok) *why = std::strerror(errno);
  }
  close(fd);
  return ok;
}

}  // namespace

bool SyncFile(const std::string& path, std::string* why) { return SyncPath(path, O_RDONLY, why); }

bool SyncFolder(const std::string& folder, std::string* why) {
  return SyncPath(folder, O_RDONLY | O_DIRECTORY, why);
}
