// Files, folders and the environment of the stand-in: environment
// expansion, folder creation, file reads and writes, replacing and deleting
// files, and GetLastError. Paths reach the file system with every "\"
// turned into "/".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/file_system_path.h"
#include "platform/standin.h"

// Implements a set of Win32 file and environment calls on top of POSIX ones. CreateFileA wraps an
// open descriptor in a heap object whose address is the handle; reads, writes and flushes go
// through it until CloseHandle frees it. A call that fails leaves a Win32 code in a per-thread
// slot, while a successful file call leaves that slot as it was, so the code means something only
// right after a failure. The declared profile folder and the write budget are shared by all
// threads under one mutex.
extern char** environ;

namespace {

thread_local DWORD gLastError = ERROR_SUCCESS;

std::mutex& SettingsMutex() {
  static std::mutex mutex;
  return mutex;
}

// The user profile folder the host declared; empty: none declared.
std::string& DeclaredProfileFolder() {
  // Allocated once and not deleted, so the string stays usable during process exit. Callers hold
  // SettingsMutex for as long as they use the reference.
  static auto* folder = new std::string();
  return *folder;
}

// Injected write faults: bytes still to let through before every write
// fails; negative: none planned.
long long gWriteBudget = -1;

// The last write that failed: the file's path and the error.
std::string& FailedWritePath() {
  static auto* path = new std::string();
  return *path;
}
DWORD gFailedWriteError = 0;

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_INVALID_PARAMETER;
  }
}

BOOL FailWith(DWORD error) {
  gLastError = error;
  return FALSE;
}

// Never throws: the module calls in here (without memory for the path,
// the error alone is kept).
void NoteFailedWrite(const std::string& path, DWORD error) noexcept {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  gFailedWriteError = error;
  try {
    FailedWritePath() = path;
  } catch (...) {
    FailedWritePath().clear();
  }
}

bool EqualIgnoringCase(const char* a, size_t aLength, const char* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i) {
    // The casts matter: tolower is undefined for negative values, which a plain char above 0x7F
    // can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Makes `folder` and its missing parents, for the user alone (as the
// base folder of a user's settings is made).
void MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// Where the settings of a Linux user live: $XDG_CONFIG_HOME/orbisfold,
// else ~/.config/orbisfold, made when missing so that the module can make
// its own folders in it. The folder the profile used to be (the home
// itself, where the module's "Application Data" showed in plain sight)
// gives up its settings file the first time the new folder is looked up,
// so nothing saved there is lost.
bool DefaultProfileFolder(std::string* folder) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') base = config;            // the XDG rule: only an absolute path counts
  else if (home && *home) base = std::string(home) + "/.config";
  else return false;
  *folder = base + "/orbisfold";
  MakeFolders(*folder);
  if (home && *home) {
    const std::string settings = "/Application Data/@Vantro!/Orbisfold";
    const std::string old = std::string(home) + settings + "/Params.sav";
    const std::string moved = *folder + settings + "/Params.sav";
    struct stat status;
    if (old != moved && stat(old.c_str(), &status) == 0 && stat(moved.c_str(), &status) != 0) {
      MakeFolders(*folder + settings);
      if (std::rename(old.c_str(), moved.c_str()) == 0) {
        // The old folders go when nothing else is in them.
        rmdir((std::string(home) + "/Application Data/@Vantro!/Orbisfold").c_str());
        rmdir((std::string(home) + "/Application Data/@Vantro!").c_str());
        rmdir((std::string(home) + "/Application Data").c_str());
      }
    }
  }
  return true;
}

// The value of an environment variable, its name compared without regard
// to case as on Windows (an exact match first).
bool LookUpVariable(const std::string& name, std::string* value) {
  if (EqualIgnoringCase(name.data(), name.size(), "UserProfile", 11)) {
    {
      std::lock_guard<std::mutex> lock(SettingsMutex());
      if (!DeclaredProfileFolder().empty()) {
        *value = DeclaredProfileFolder();
        return true;
      }
    }
    if (const char* profile = std::getenv("USERPROFILE"); profile && *profile) {
      *value = profile;
      return true;
    }
    return DefaultProfileFolder(value);
  }
  if (const char* exact = std::getenv(name.c_str())) {
    *value = exact;
    return true;
  }
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    if (EqualIgnoringCase(*entry, size_t(equals - *entry), name.data(), name.size())) {
      *value = equals + 1;
      return true;
    }
  }
  return false;
}

// A file handle of the stand-in: the descriptor of an open file.
struct StandinFile {
  int descriptor;
  bool writable;
  std::string path;  // for the note of a failed write
};

StandinFile* FileOf(HANDLE handle) {
  // Any other value is cast as it is, so it has to come from CreateFileA and not have been closed
  // yet.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<StandinFile*>(handle);
}

}  // namespace

STANDIN_API DWORD GetLastError() { return gLastError; }

STANDIN_API void SetLastError(DWORD error) { gLastError = error; }

STANDIN_API void StandinSetUserProfileFolder(LPCSTR folder) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  DeclaredProfileFolder() = folder ? folder : "";
}

// Zero makes the next non-empty write fail; a negative count switches the fault off. The budget
// covers writes through all handles together.
STANDIN_API void StandinFailFileWritesAfter(long long bytes) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  gWriteBudget = bytes;
}

STANDIN_API DWORD StandinTakeFailedWrite(LPSTR path, DWORD size) {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  const DWORD error = gFailedWriteError;
  if (path && size > 0) {
    const size_t length = std::min<size_t>(FailedWritePath().size(), size - 1);
    std::memcpy(path, FailedWritePath().data(), length);
    path[length] = 0;
  }
  FailedWritePath().clear();
  gFailedWriteError = 0;
  return error;
}

// Returns the size needed including the terminating zero, and copies only when all of it fits.
// With X set to "ab", "%X%c" needs 4: a size of 3 leaves the destination untouched and still
// returns 4.
STANDIN_API DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
  if (!source) {
    gLastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  std::string result;
  const char* at = source;
  while (*at) {
    if (*at != '%') {
      const char* percent = std::strchr(at, '%');
      const char* end = percent ? percent : at + std::strlen(at);
      result.append(at, end);
      at = end;
      continue;
    }
    const char* close = std::strchr(at + 1, '%');
    std::string value;
    // An empty name, as in "%%", is not looked up. If only X is set, to "1", "%no%X%" keeps "%no",
    // then reads "%X%" from the second percent sign and yields "%no1".
    if (close && close > at + 1 && LookUpVariable(std::string(at + 1, close), &value)) {
      result += value;
      at = close + 1;
    } else if (close) {
      // Not a set variable: the text stays, and the closing % may open the next name.
      result.append(at, close);
      at = close;
    } else {
      result += at;
      break;
    }
  }
  const size_t needed = result.size() + 1;
  if (needed > 0xFFFFFFFFu) {
    gLastError = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  if (destination && needed <= size) {
    std::memcpy(destination, result.c_str(), needed);
  }
  return static_cast<DWORD>(needed);
}

STANDIN_API BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) return FailWith(ERROR_PATH_NOT_FOUND);
  if (mkdir(FileSystemPath(path).c_str(), 0777) != 0) {
    // For mkdir, ENOENT means that a parent folder is missing, hence the path error instead of the
    // file error.
    return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  }
  return TRUE;
}

STANDIN_API HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                               DWORD creation, DWORD, HANDLE) {
  if (!path || !*path) {
    gLastError = ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  const bool reads = (access & GENERIC_READ) != 0;
  const bool writes = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    default:
      gLastError = ERROR_INVALID_PARAMETER;
      return INVALID_HANDLE_VALUE;
  }
  const std::string fsPath = FileSystemPath(path);
  // Only regular files are files here: a FIFO would block the open (and
  // every read) and a device never ends. Opened without blocking, looked
  // at, then switched back to blocking reads and writes. CREATE_NEW never
  // follows a link: O_EXCL fails on any existing name.
  const int descriptor = open(fsPath.c_str(), flags | O_NONBLOCK, 0666);
  if (descriptor < 0) {
    gLastError = ErrorFromErrno(errno);
    if (writes) NoteFailedWrite(fsPath, gLastError);
    return INVALID_HANDLE_VALUE;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(descriptor);
    gLastError = ERROR_ACCESS_DENIED;
    if (writes) NoteFailedWrite(fsPath, gLastError);
    return INVALID_HANDLE_VALUE;
  }
  StandinFile* file = new (std::nothrow) StandinFile{descriptor, writes, {}};
  try {
    if (file) file->path = fsPath;
  } catch (...) {
    // the path only names the file in the note of a failed write
  }
  if (!file) {
    close(descriptor);
    gLastError = ERROR_NOT_ENOUGH_MEMORY;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

STANDIN_API BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done,
                          LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  StandinFile* file = FileOf(handle);
  if (!file) return FailWith(ERROR_INVALID_HANDLE);
  if (overlapped || (!buffer && count > 0)) return FailWith(ERROR_INVALID_PARAMETER);
  DWORD total = 0;
  // One read may deliver less than asked, so it repeats until the count is met or the file ends.
  // Reaching the end is a success with a smaller count, possibly 0; after an error the count stays
  // 0 even if some bytes arrived.
  while (total < count) {
    const ssize_t got = read(file->descriptor, static_cast<char*>(buffer) + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailWith(ErrorFromErrno(errno));
    if (got == 0) break;  // end of file
    total += static_cast<DWORD>(got);
  }
  if (done) *done = total;
  return TRUE;
}

STANDIN_API BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD done,
                           LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  StandinFile* file = FileOf(handle);
  if (!file || !file->writable) return FailWith(ERROR_INVALID_HANDLE);
  if (overlapped || (!buffer && count > 0)) return FailWith(ERROR_INVALID_PARAMETER);
  DWORD allowed = count;
  bool injected = false;
  {
    std::lock_guard<std::mutex> lock(SettingsMutex());
    if (gWriteBudget >= 0) {
      if (static_cast<long long>(count) > gWriteBudget) {
        allowed = static_cast<DWORD>(gWriteBudget);
        injected = true;
      }
      gWriteBudget -= allowed;
    }
  }
  DWORD total = 0;
  while (total < allowed) {
    const ssize_t put =
        write(file->descriptor, static_cast<const char*>(buffer) + total, allowed - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (done) *done = total;
      const DWORD error = put < 0 ? ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
      NoteFailedWrite(file->path, error);
      return FailWith(error);
    }
    total += static_cast<DWORD>(put);
  }
  if (done) *done = total;
  if (injected) {
    NoteFailedWrite(file->path, ERROR_WRITE_FAULT);
    return FailWith(ERROR_WRITE_FAULT);
  }
  return TRUE;
}

STANDIN_API BOOL FlushFileBuffers(HANDLE handle) {
  StandinFile* file = FileOf(handle);
  if (!file) return FailWith(ERROR_INVALID_HANDLE);
  if (fsync(file->descriptor) != 0) {
    const DWORD error = ErrorFromErrno(errno);
    if (file->writable) NoteFailedWrite(file->path, error);
    return FailWith(error);
  }
  return TRUE;
}

STANDIN_API BOOL CloseHandle(HANDLE handle) {
  StandinFile* file = FileOf(handle);
  if (!file) return FailWith(ERROR_INVALID_HANDLE);
  const int result = close(file->descriptor);
  // Freed whatever close returned, so the handle is dead even when this call reports FALSE.
  delete file;
  if (result != 0 && errno != EINTR) return FailWith(ErrorFromErrno(errno));
  return TRUE;
}

STANDIN_API BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string from = FileSystemPath(existing);
  const std::string to = FileSystemPath(target);
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
    struct stat status;
    if (stat(to.c_str(), &status) == 0) return FailWith(ERROR_ALREADY_EXISTS);
  }
  // Only a file (or a link, which is replaced itself) gives way: a folder,
  // FIFO or device in its place stays as it is, as Windows keeps a folder.
  struct stat existingTarget;
  if (lstat(to.c_str(), &existingTarget) == 0 && !S_ISREG(existingTarget.st_mode) &&
      !S_ISLNK(existingTarget.st_mode)) {
    NoteFailedWrite(to, ERROR_ACCESS_DENIED);
    return FailWith(ERROR_ACCESS_DENIED);
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    const DWORD error = ErrorFromErrno(errno);
    NoteFailedWrite(to, error);
    return FailWith(error);
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // The new name lasts once the folder's entry is on disk.
    const size_t slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
      fsync(descriptor);
      close(descriptor);
    }
  }
  return TRUE;
}

// An empty path is left to unlink, whose ENOENT becomes ERROR_FILE_NOT_FOUND.
STANDIN_API BOOL DeleteFileA(LPCSTR path) {
  if (!path) return FailWith(ERROR_INVALID_PARAMETER);
  if (unlink(FileSystemPath(path).c_str()) != 0) return FailWith(ErrorFromErrno(errno));
  return TRUE;
}
