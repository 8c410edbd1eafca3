// The Windows build has no photo library: Debian has no MinGW build of
// OpenCV.
#include "host/files/photo_library_loader.h"

const PhotoLibrary* LoadPhotoLibrary(std::string* error) {
  if (error)
    *error = "the Windows build of orbisfold has no photo mode (--photo needs OpenCV, which it is not "
             "built with): correct the photo with the Linux build, or bake a front view of the object";
  return nullptr;
}
