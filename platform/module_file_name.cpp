// GetModuleFileNameA: the file a module was loaded from, or the running
// program's own file.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/standin.h"

namespace {

std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::string(path, size_t(length));
}

// A module's instance is its load address, so the loader can say which
// file is mapped there.
std::string ModulePath(HMODULE module) {
  Dl_info info{};
  if (!dladdr(module, &info) || !info.dli_fname || info.dli_fbase != static_cast<void*>(module))
    return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

}  // namespace

STANDIN_API DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
  const bool program = !module || module == GetModuleHandleA(nullptr);
  const std::string file = program ? ProgramPath() : ModulePath(module);
  if (file.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!path || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (file.size() + 1 > size) {
    // Cut to size - 1 characters and a zero, as Windows does.
    std::memcpy(path, file.data(), size - 1);
    path[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(path, file.c_str(), file.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(file.size());
}
