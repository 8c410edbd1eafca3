// Safe output on Windows: the temporary file is made with CREATE_NEW (it
// never opens an existing file), and is put in place with MoveFileExA:
// MOVEFILE_REPLACE_EXISTING replaces an existing file in one step, and
// without it the move fails when a file of that name appeared meanwhile.
// MOVEFILE_WRITE_THROUGH returns once the move is on the disk, which
// stands in for flushing the folder (Windows has no way to flush one).
#include "host/files/output_file_platform.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "host/processes/win32_text.h"

long OwnProcessNumber() { return long(GetCurrentProcessId()); }

bool CreateUniqueFile(const std::string& stem, const std::string& extension, std::string* path,
                      std::string* why) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  unsigned long long state = (unsigned long long)counter.QuadPart ^ (unsigned long long)GetCurrentThreadId() << 32;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string unique;
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      unique += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    const std::string candidate = stem + unique + extension;
    const HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      *path = candidate;
      return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      *why = SystemErrorText(code);
      return false;
    }
  }
  *why = "no free name for a temporary file";
  return false;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

void TakeModeOf(const std::string&, const std::string&) {}

MoveResult MoveIntoPlace(const std::string& from, const std::string& to, bool replace, std::string* why) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExA(from.c_str(), to.c_str(), flags)) return MoveResult::Moved;
  const DWORD code = GetLastError();
  if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) return MoveResult::Exists;
  *why = SystemErrorText(code);
  return MoveResult::Failed;
}

namespace {

// Whether the process of that number has ended (or never was).
bool ProcessIsGone(DWORD number) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, number);
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return gone;
}

unsigned long long FileTimeSeconds(const FILETIME& time) {
  return ((unsigned long long)time.dwHighDateTime << 32 | time.dwLowDateTime) / 10000000ull;
}

}  // namespace

namespace {

// Calls `remove` with the path of every entry of `folder` named `prefix`
// and a process number whose process is gone, older than `ageSeconds`:
// folders (never links) when `folders`, else plain files.
template <typename Remove>
void ForEachStaleEntry(const std::string& folder, const std::string& prefix, long ageSeconds, bool folders,
                       Remove remove) {
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((folder + "/" + prefix + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  do {
    const std::string name = entry.cFileName;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (bool(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != folders) continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const long owner = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (owner <= 0 || !ProcessIsGone(DWORD(owner))) continue;
    if (FileTimeSeconds(now) < FileTimeSeconds(entry.ftLastWriteTime) + (unsigned long long)ageSeconds) continue;
    remove(folder + "/" + name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

}  // namespace

void RemoveStaleFilesIn(const std::string& folder, const std::string& prefix, long ageSeconds) {
  ForEachStaleEntry(folder, prefix, ageSeconds, false,
                    [](const std::string& path) { DeleteFileA(path.c_str()); });
}

void RemoveStaleFoldersIn(const std::string& folder, const std::string& prefix, long ageSeconds) {
  ForEachStaleEntry(folder, prefix, ageSeconds, true, [](const std::string& path) {
    // Our folders hold only files; a folder holding anything else stays.
    WIN32_FIND_DATAA file;
    const HANDLE files = FindFirstFileA((path + "/*").c_str(), &file);
    if (files != INVALID_HANDLE_VALUE) {
      do {
        if (!(file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path + "/" + file.cFileName).c_str());
      } while (FindNextFileA(files, &file));
      FindClose(files);
    }
    RemoveDirectoryA(path.c_str());
  });
}

// Making a written file last on Windows: FlushFileBuffers writes the
// file's data and its size to the disk. Folders have no such call on
// Windows (a folder cannot be opened for writing to flush it); the rename
// that follows is made with MOVEFILE_WRITE_THROUGH instead, which returns
// only once the move is on the disk (MoveIntoPlace above).
bool SyncFile(const std::string& path, std::string* why) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *why = SystemErrorText(GetLastError());
    return false;
  }
  const bool ok = FlushFileBuffers(file) != 0;
  if (!ok) *why = SystemErrorText(GetLastError());
  CloseHandle(file);
  return ok;
}

bool SyncFolder(const std::string&, std::string*) { return true; }
