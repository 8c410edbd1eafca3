#include "host/app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/app/cancel_signal.h"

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

bool TemporaryOutput::Create(const std::string& finalPath, std::string* error) {
  final_ = finalPath;
  std::string pattern = FolderOf(finalPath) + "/." + NameOf(finalPath) + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  const int fd = mkstemp(buffer.data());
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
  return true;
}
