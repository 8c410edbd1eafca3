// Making a written file last on Windows: FlushFileBuffers writes the
// file's data and its size to the disk. Folders have no such call on
// Windows (a folder cannot be opened for writing to flush it); the rename
// that follows is made with MOVEFILE_WRITE_THROUGH instead, which returns
// only once the move is on the disk (output_file_win32.cpp).
#include "host/app/durable_write.h"

#include <windows.h>

#include "host/files/win32_text.h"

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
