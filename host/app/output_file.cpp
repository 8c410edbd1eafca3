#include "host/app/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/app/cancel_signal.h"
#include "host/app/durable_write.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".png" of "out.png"; empty when there is none or it is unusually long.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > 16) return {};
  return name.substr(dot);
}

// What became of an existing file of that name when a write failed.
std::string KeptNote(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? "the existing " + Quoted(path) + " is kept"
                                          : "nothing was written";
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool CheckOutputPath(const std::string& path, const std::string& input, bool replace,
                     std::string* error) {
  if (path.empty() || path.back() == '/') {
    *error = "the output " + Quoted(path) + " names no file";
    return false;
  }
  const std::string folder = FolderOf(path);
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) {
    *error = "cannot write " + Quoted(path) + ": the folder " + Quoted(folder) + " does not exist";
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    *error = "cannot write " + Quoted(path) + ": " + Quoted(folder) + " is not a folder";
    return false;
  }
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      *error = "cannot write " + Quoted(path) + ": it is a folder";
      return false;
    }
    struct stat inputStatus;
    if (stat(input.c_str(), &inputStatus) == 0 && inputStatus.st_dev == status.st_dev &&
        inputStatus.st_ino == status.st_ino) {
      *error = Quoted(path) + " is the input picture; it is never overwritten";
      return false;
    }
    if (!replace) {
      *error = Quoted(path) + " exists; use --force to replace it";
      return false;
    }
  }
  return true;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* entries = opendir(folder.c_str());
  if (!entries) return;
  const size_t prefix = std::strlen(kTemporaryPrefix);
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix, kTemporaryPrefix) != 0) continue;
    const long owner = std::strtol(name.c_str() + prefix, nullptr, 10);
    if (owner <= 0 || kill(pid_t(owner), 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + name;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (now - status.st_mtime < kStaleTemporarySeconds) continue;
    unlink(path.c_str());
  }
  closedir(entries);
}

bool TemporaryOutput::Create(const std::string& finalPath, std::string* error) {
  final_ = finalPath;
  RemoveStaleTemporaryFiles(FolderOf(finalPath));
  // A short name of its own, whatever the length of the final one (a name
  // of 255 bytes is valid, and a longer temporary one would not be); the
  // process number tells a later run whether its owner still lives.
  // It keeps the final name's extension: some of the library's writers
  // choose their layout by it (and write nothing without one).
  const std::string extension = ExtensionOf(NameOf(finalPath));
  std::string pattern = FolderOf(finalPath) + "/" + kTemporaryPrefix + std::to_string(getpid()) +
                        "-XXXXXX" + extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const int fd = mkstemps(buffer.data(), int(extension.size()));
  if (fd < 0) {
    *error = "cannot write in the folder of " + Quoted(finalPath) + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; a finished picture gets the usual
  // permissions.
  fchmod(fd, 0666 & ~CurrentUmask());
  close(fd);
  temporary_ = buffer.data();
  SetPendingTemporaryFile(temporary_);
  return true;
}

TemporaryOutput::~TemporaryOutput() { Discard(); }

void TemporaryOutput::Discard() {
  if (temporary_.empty()) return;
  SetPendingTemporaryFile("");
  unlink(temporary_.c_str());
  temporary_.clear();
}

bool TemporaryOutput::Commit(bool replace, std::string* error) {
  if (temporary_.empty()) {
    *error = "nothing was written for " + Quoted(final_);
    return false;
  }
  // The data must be on the disk before it takes the name: a full disk
  // reported only now (or a crash after the rename) would otherwise leave a
  // torn file in place of the old one.
  std::string why;
  if (!SyncFile(temporary_, &why)) {
    *error = "cannot write " + Quoted(final_) + ": " + why + "; " + KeptNote(final_);
    Discard();
    return false;
  }
  if (replace) {
    if (rename(temporary_.c_str(), final_.c_str()) != 0) {
      *error = "cannot write " + Quoted(final_) + ": " + std::strerror(errno);
      Discard();
      return false;
    }
  } else {
    // A hard link never replaces an existing name, so a file that appeared
    // while we worked is kept.
    if (link(temporary_.c_str(), final_.c_str()) != 0) {
      const int code = errno;
      if (code == EEXIST) {
        *error = Quoted(final_) + " exists; use --force to replace it";
        Discard();
        return false;
      }
      // File systems without hard links: check, then rename.
      struct stat status;
      if (stat(final_.c_str(), &status) == 0) {
        *error = Quoted(final_) + " exists; use --force to replace it";
        Discard();
        return false;
      }
      if (rename(temporary_.c_str(), final_.c_str()) != 0) {
        *error = "cannot write " + Quoted(final_) + ": " + std::strerror(errno);
        Discard();
        return false;
      }
    } else {
      unlink(temporary_.c_str());
    }
  }
  SetPendingTemporaryFile("");
  temporary_.clear();
  if (!SyncFolder(FolderOf(final_), &why)) {
    *error = "wrote " + Quoted(final_) + " but could not flush its folder to the disk: " + why;
    return false;
  }
  return true;
}
