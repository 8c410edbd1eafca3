/*
 * Opens the photo library on first use, checks that its table has the version this program was
 * built for, and keeps the outcome, good or bad, for the rest of the process.
 */
#include "host/app/photo_library_loader.h"

#include <dlfcn.h>

#include "host/app/picture_library_loader.h"

namespace {

struct Opened {
  const PhotoLibrary* library = nullptr;
  std::string error;
};

Opened Open() {
  Opened opened;
  const std::string path = HelperLibraryPath(kPhotoLibraryFile);
  // Never closed: OpenCV's own static state lives as long as the process.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    opened.error = "--photo needs the photo library '" + path + "' and OpenCV (on Debian: apt-get install " +
                   "libopencv-imgproc406 libopencv-calib3d406), which cannot be loaded: " +
                   (reason ? reason : "unknown reason");
    return opened;
  }
  auto entry = reinterpret_cast<PhotoLibraryEntry>(dlsym(handle, kPhotoLibrarySymbol));
  const PhotoLibrary* library = entry ? entry() : nullptr;
  // A missing symbol, a null table and another version end alike. No other field of the table may
  // be relied on before this test has passed.
  if (!library || library->version != kPhotoLibraryVersion) {
    opened.error = "the photo library '" + path + "' is from another build of orbisfold";
    return opened;
  }
  opened.library = library;
  return opened;
}

}  // namespace

const PhotoLibrary* LoadPhotoLibrary(std::string* error) {
  // Open runs once, even when several threads call; a failure is not tried again, and later
  // callers get the same text.
  static const Opened opened = Open();
  if (!opened.library && error) *error = opened.error;
  return opened.library;
}
