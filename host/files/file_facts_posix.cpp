#include "host/files/file_facts.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

PathKind KindOfPath(const std::string& path, std::string* why) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    if (why) *why = std::strerror(errno);
    return PathKind::Missing;
  }
  const mode_t mode = status.st_mode;
  if (S_ISREG(mode)) return PathKind::File;
  if (S_ISDIR(mode)) return PathKind::Folder;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return PathKind::Device;
  if (S_ISFIFO(mode)) return PathKind::Pipe;
  if (S_ISSOCK(mode)) return PathKind::Socket;
  return PathKind::Other;
}

bool IsSameExistingFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string RealFolderPath(const std::string& folder) {
  char buffer[PATH_MAX];
  if (realpath(folder.c_str(), buffer) == nullptr) return {};
  return buffer;
}

std::string ComparablePath(const std::string& path) { return path; }
