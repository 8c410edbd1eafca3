#include "host/files/output_file_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

long OwnProcessNumber() { return long(getpid()); }

bool CreateUniqueFile(const std::string& stem, const std::string& extension, std::string* path,
                      std::string* why) {
  const std::string pattern = stem + "XXXXXX" + extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const int fd = mkstemps(buffer.data(), int(extension.size()));
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a finished picture gets the usual
  // permissions.
  fchmod(fd, 0666 & ~CurrentUmask());
  close(fd);
  *path = buffer.data();
  return true;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void TakeModeOf(const std::string& existing, const std::string& path) {
  struct stat status;
  if (stat(existing.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  // The group first: changing it may clear the set-group bit, which the
  // mode then puts back. A group the user is not in is refused; the file
  // then keeps the user's own, as any new file would.
  if (chown(path.c_str(), uid_t(-1), status.st_gid) != 0) {
    // not allowed: the user's group stays
  }
  chmod(path.c_str(), status.st_mode & 07777);
}

MoveResult MoveIntoPlace(const std::string& from, const std::string& to, bool replace, std::string* why) {
  if (replace) {
    if (rename(from.c_str(), to.c_str()) != 0) {
      *why = std::strerror(errno);
      return MoveResult::Failed;
    }
    return MoveResult::Moved;
  }
  // A hard link never replaces an existing name, so a file that appeared
  // while we worked is kept.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return MoveResult::Moved;
  }
  if (errno == EEXIST) return MoveResult::Exists;
  // File systems without hard links: check, then rename.
  struct stat status;
  if (stat(to.c_str(), &status) == 0) return MoveResult::Exists;
  if (rename(from.c_str(), to.c_str()) != 0) {
    *why = std::strerror(errno);
    return MoveResult::Failed;
  }
  return MoveResult::Moved;
}

namespace {

// Whether the process named by the number after `prefix` in `name` is gone.
bool OwnerIsGone(const std::string& name, const std::string& prefix) {
  const long owner = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
  return owner > 0 && kill(pid_t(owner), 0) != 0 && errno == ESRCH;
}

// Removes the stale entries of `folder` named `prefix`... that are regular
// files (`folders` false) or folders of the user's (true).
void RemoveStaleEntries(const std::string& folder, const std::string& prefix, long ageSeconds,
                        bool folders) {
  DIR* entries = opendir(folder.c_str());
  if (!entries) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || !OwnerIsGone(name, prefix)) continue;
    const std::string path = folder + "/" + name;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || now - status.st_mtime < ageSeconds) continue;
    if (!folders) {
      if (S_ISREG(status.st_mode)) unlink(path.c_str());
      continue;
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid()) continue;
    // Our folders hold only files; a folder holding anything else is kept.
    if (DIR* inner = opendir(path.c_str())) {
      while (const dirent* file = readdir(inner)) {
        const std::string fileName = file->d_name;
        if (fileName == "." || fileName == "..") continue;
        struct stat fileStatus;
        const std::string filePath = path + "/" + fileName;
        if (lstat(filePath.c_str(), &fileStatus) == 0 && S_ISREG(fileStatus.st_mode)) unlink(filePath.c_str());
      }
      closedir(inner);
    }
    rmdir(path.c_str());
  }
  closedir(entries);
}

}  // namespace

void RemoveStaleFilesIn(const std::string& folder, const std::string& prefix, long ageSeconds) {
  RemoveStaleEntries(folder, prefix, ageSeconds, false);
}

void RemoveStaleFoldersIn(const std::string& folder, const std::string& prefix, long ageSeconds) {
  RemoveStaleEntries(folder, prefix, ageSeconds, true);
}

namespace {

// Making a written file last: fsync on the file or on its folder.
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
