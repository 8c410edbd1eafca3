/*
 * Finds and opens the photo library on the first call, then answers from the kept table or failure
 * message.
 */
#include "host/files/photo_library_loader.h"

#include "host/files/picture_library_loader.h"
#include "host/photo/photo_library_open.h"

namespace {

struct Opened {
  const PhotoLibrary* library = nullptr;
  std::string error;
};

Opened Open() {
  Opened opened;
  const std::string path = HelperLibraryPath(kPhotoLibraryFile);
  std::string reason;
  opened.library = OpenPhotoLibrary(path, &reason);
  if (!opened.library)
    opened.error = "--photo needs the photo library '" + path + "' and OpenCV (on Debian: apt-get install " +
                   "libopencv-imgproc406 libopencv-calib3d406), which cannot be loaded: " + reason;
  return opened;
}

}  // namespace

const PhotoLibrary* LoadPhotoLibrary(std::string* error) {
  // The language runs this initialiser once, and threads arriving meanwhile wait for it; a failed
  // Open is kept too, not tried again.
  static const Opened opened = Open();
  if (!opened.library && error) *error = opened.error;
  return opened.library;
}
