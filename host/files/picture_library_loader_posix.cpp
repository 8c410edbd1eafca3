#include "host/files/picture_library_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool IsFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string FolderOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

}  // namespace

// A helper library is installed beside the file this code is in: the host
// library in lib/orbisfold (as Python and other programs load it), or the
// command in bin/, with the library in ../lib/orbisfold. Built, both are in
// the build folder.
std::string HelperLibraryPath(const char* file) {
  std::vector<std::string> folders;
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&HelperLibraryPath), &self) != 0 && self.dli_fname &&
      self.dli_fname[0] == '/')
    folders.push_back(FolderOf(self.dli_fname));
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length > 0) folders.push_back(FolderOf(std::string(program, size_t(length))));
  for (const std::string& folder : folders) {
    for (const std::string& candidate :
         {folder + "/" + file, folder + "/../lib/orbisfold/" + std::string(file)})
      if (IsFile(candidate)) return candidate;
  }
  return (folders.empty() ? std::string(".") : folders.back()) + "/" + file;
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
  if (!opened.library && error) *error = opened.error;
  return opened.library;
}

bool PictureLibraryIsBuilt() { return true; }
