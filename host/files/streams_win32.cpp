// Standard input and output as pictures on Windows: both are switched to
// binary mode before a picture passes (text mode would turn every 0x0A
// into 0x0D 0x0A), and the temporary files live in the user's temporary
// folder, which only the user may read.
#include "host/files/streams_platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/processes/win32_text.h"

std::string TemporaryFolderBase() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return ".";
  std::string base(buffer, length);
  while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return base;
}

bool MakePrivateFolder(const std::string& stem, std::string* folder, std::string* why) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  unsigned long long state = (unsigned long long)counter.QuadPart ^ (unsigned long long)GetCurrentProcessId() << 32;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem;
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      candidate += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      *folder = candidate;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      *why = SystemErrorText(GetLastError());
      return false;
    }
  }
  *why = "no free name for a temporary folder";
  return false;
}

int CreatePrivateFile(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int OpenForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

void UseBinaryMode(int fd) { _setmode(fd, _O_BINARY); }
