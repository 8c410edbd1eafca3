// Opens the picture library (host/pictures/picture_library.h) on first
// use: beside the command, or in ../lib/orbisfold/ of an installed one.
#pragma once

#include <string>

#include "host/pictures/picture_library.h"

// The library's table, or null with a message naming the file and the
// reason. Opened once per process; later calls return the same table (or
// the same failure). Safe to call from any thread.
const PictureLibrary* LoadPictureLibrary(std::string* error);

// Whether this build has the picture library at all (the Windows build has
// none, and reads and writes PNG files with the command's own code).
bool PictureLibraryIsBuilt();

// Where a helper library of the command is: beside it, else in
// ../lib/orbisfold/ of an installed one (the path beside it when neither).
std::string HelperLibraryPath(const char* file);
