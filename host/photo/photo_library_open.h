// Opening the photo library (photo_library.h) from a path, for the
// command and the API alike (POSIX builds; the Windows build has none).
#pragma once

#include <dlfcn.h>

#include <string>

#include "host/photo/photo_library.h"

// The library's table, or null and the reason. The library is never
// closed: OpenCV's own static state lives as long as the process.
inline const PhotoLibrary* OpenPhotoLibrary(const std::string& path, std::string* reason) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* said = dlerror();
    *reason = said ? said : "unknown reason";
    return nullptr;
  }
  auto entry = reinterpret_cast<PhotoLibraryEntry>(dlsym(handle, kPhotoLibrarySymbol));
  const PhotoLibrary* library = entry ? entry() : nullptr;
  if (!library || library->version != kPhotoLibraryVersion) {
    *reason = "it is from another build of orbisfold";
    return nullptr;
  }
  return library;
}
