// Writes the property list and the terminology a built module carries, as
// the host finds them, to two files: the seeds of the fuzz targets for
// those parsers.
//   dump_module_resources MODULE PROPERTY_LIST_FILE TERMINOLOGY_FILE
#include <dlfcn.h>

#include <cstdio>

#include "platform/win32.h"

namespace {

bool Dump(HMODULE module, const char* type, const char* path) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), type);
  const void* data = found ? LockResource(LoadResource(module, found)) : nullptr;
  if (!data) {
    std::fprintf(stderr, "the module has no %s resource 16000\n", type);
    return false;
  }
  FILE* file = std::fopen(path, "wb");
  const size_t size = SizeofResource(module, found);
  const bool ok = file && std::fwrite(data, 1, size, file) == size;
  if (file && std::fclose(file) != 0) return false;
  if (!ok) std::fprintf(stderr, "%s: cannot write\n", path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MODULE PROPERTY_LIST_FILE TERMINOLOGY_FILE\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  HMODULE module = GetModuleHandleA(argv[1]);
  if (!module) {
    std::fprintf(stderr, "%s: not registered as a module\n", argv[1]);
    return 1;
  }
  const bool ok = Dump(module, "PIPL", argv[2]) && Dump(module, "AETE", argv[3]);
  dlclose(library);
  return ok ? 0 : 1;
}
