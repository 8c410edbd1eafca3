/*
 * Reads pieces of a file through one descriptor held for the object's life, and takes usable
 * memory as the least of physical memory, the process's limits and the cgroup's. A failed open
 * leaves a negative handle, which Read refuses.
 */
#include "host/files/input_checks_platform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "host/files/input_checks.h"

FileReader::FileReader(const std::string& path) : handle_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct stat status;
  if (handle_ >= 0 && fstat(int(handle_), &status) == 0) size_ = uint64_t(status.st_size);
}

FileReader::~FileReader() {
  if (handle_ >= 0) close(int(handle_));
}

bool FileReader::Read(uint64_t offset, void* buffer, size_t length) const {
  // Subtracting from size_ cannot wrap as offset + length could: with size 100 and offset 90, a
  // length of 11 fails.
  if (handle_ < 0 || offset > size_ || length > size_ - offset) return false;
  return pread(int(handle_), buffer, length, off_t(offset)) == ssize_t(length);
}

namespace {

uint64_t CgroupLimit() {
  std::ifstream file("/sys/fs/cgroup/memory.max");
  std::string text;
  // UINT64_MAX stands for no limit, so it drops out of the minimum.
  if (!(file >> text) || text == "max") return UINT64_MAX;
  return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

uint64_t UsableMemoryBytes() {
  uint64_t usable = UINT64_MAX;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) usable = uint64_t(pages) * uint64_t(pageSize);
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && uint64_t(limit.rlim_cur) < usable)
      usable = uint64_t(limit.rlim_cur);
  }
  const uint64_t group = CgroupLimit();
  return group < usable ? group : usable;
}
