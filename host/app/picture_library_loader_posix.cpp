/*
 * Finds the helper libraries that belong to this program and loads the picture library from there.
 * The first call of LoadPictureLibrary opens it and checks its version; the outcome is kept, so
 * later calls cost nothing and repeat the same error.
 */
#include "host/app/picture_library_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "host/app/parallel_runs.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// For /usr/bin/orbisfold this tries /usr/bin/FILE, then /usr/bin/../lib/orbisfold/FILE. If neither
// is a regular file the first is returned, and the loader's error message then names it.
std::string HelperLibraryPath(const char* file) {
  const std::string self = OwnExecutablePath();
  const size_t slash = self.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
  const std::string beside = folder + "/" + file;
  if (IsFile(beside)) return beside;
  const std::string installed = folder + "/../lib/orbisfold/" + file;
  if (IsFile(installed)) return installed;
  return beside;
}

namespace {

struct Opened {
  const PictureLibrary* library = nullptr;
  std::string error;
};

Opened Open() {
  Opened opened;
  const std::string path = HelperLibraryPath(kPictureLibraryFile);
  // Never closed: the library's own static state lives as long as the
  // process.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    opened.error = "the picture library '" + path + "' cannot be loaded: " + (reason ? reason : "unknown reason");
    return opened;
  }
  auto entry = reinterpret_cast<PictureLibraryEntry>(dlsym(handle, kPictureLibrarySymbol));
  const PictureLibrary* library = entry ? entry() : nullptr;
  // The version is compared before the table is handed out, because a table of another version may
  // be laid out differently.
  if (!library || library->version != kPictureLibraryVersion) {
    opened.error = "the picture library '" + path + "' is from another build of orbisfold";
    return opened;
  }
  opened.library = library;
  return opened;
}

}  // namespace

const PictureLibrary* LoadPictureLibrary(std::string* error) {
  static const Opened opened = Open();
  // `error` may be null when the caller needs no reason.
  if (!opened.library && error) *error = opened.error;
  return opened.library;
}

// Says nothing of whether the library can be loaded; only LoadPictureLibrary tells that.
bool PictureLibraryIsBuilt() { return true; }
