// The Windows build has no picture library (OpenImageIO has no build for
// MinGW): every file that needs it gets this message, which says what the
// Windows build does instead.
#include "host/files/picture_library_loader.h"

const PictureLibrary* LoadPictureLibrary(std::string* error) {
  if (error)
    *error = "the Windows build of orbisfold reads and writes plain PNG files only (8-bit gray or RGB, "
             "with or without transparency), and cannot crop, resize, turn or widen pictures (--crop, "
             "--auto-crop, --select, --scale, --size, --world-map, EXIF orientation); save the picture "
             "as such a PNG file, or use the Linux build for other formats and framing";
  return nullptr;
}

bool PictureLibraryIsBuilt() { return false; }
