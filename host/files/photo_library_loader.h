// Opens the photo library (host/photo/photo_library.h) on first use, from
// where the picture library is.
#pragma once

#include <string>

#include "host/photo/photo_library.h"

// The library's table, or null with a message that names what to install.
// Opened once per process; later calls return the same table (or the same
// failure). Safe to call from any thread.
const PhotoLibrary* LoadPhotoLibrary(std::string* error);
