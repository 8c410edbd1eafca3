#include "host/files/file_facts.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "host/processes/win32_text.h"

namespace {

// Opens `path` for nothing but questions about it; folders too.
HANDLE OpenForQuestions(const std::string& path) {
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// CON, NUL, COM1, ... (with any extension): names of devices in every
// folder. Asked only when such a path cannot be opened (the console of a
// program that has none).
bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (stem == device) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  // "C:name" is a name in the current folder of drive C.
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
  if (slash == 0) return path.substr(0, 1);
  if (drive && slash == 2) return path.substr(0, 3);  // the drive's root
  return path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
  size_t start = path.find_last_of(kPathSeparators);
  if (start == std::string::npos) start = path.size() >= 2 && path[1] == ':' ? 1 : std::string::npos;
  return start == std::string::npos ? path : path.substr(start + 1);
}

PathKind KindOfPath(const std::string& path, std::string* why) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return PathKind::Folder;
  // Devices (NUL, CON, COM1, and on older systems "nul.png" as well) and
  // pipes are told by the handle's type, not by the name.
  HANDLE handle = OpenForQuestions(path);
  // Some devices (the console, CON) open only for reading or writing.
  if (handle == INVALID_HANDLE_VALUE && attributes != INVALID_FILE_ATTRIBUTES)
    handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (attributes != INVALID_FILE_ATTRIBUTES)  // a device, or a file held open by another program
      return IsDeviceName(NameOfPath(path)) ? PathKind::Device : PathKind::File;
    if (why) *why = SystemErrorText(code);
    return PathKind::Missing;
  }
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  switch (type) {
    case FILE_TYPE_DISK: return attributes != INVALID_FILE_ATTRIBUTES ? PathKind::File : PathKind::Device;
    case FILE_TYPE_CHAR: return PathKind::Device;
    case FILE_TYPE_PIPE: return PathKind::Pipe;
    default: return PathKind::Other;
  }
}

bool IsSameExistingFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  bool same = false;
  const HANDLE ha = OpenForQuestions(a);
  if (ha == INVALID_HANDLE_VALUE) return false;
  const HANDLE hb = OpenForQuestions(b);
  if (hb != INVALID_HANDLE_VALUE) {
    same = GetFileInformationByHandle(ha, &first) && GetFileInformationByHandle(hb, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
    CloseHandle(hb);
  }
  CloseHandle(ha);
  return same;
}

std::string RealFolderPath(const std::string& folder) {
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  const HANDLE handle = OpenForQuestions(folder);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD length = GetFinalPathNameByHandleA(handle, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetFinalPathNameByHandleA(handle, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  if (length == 0 || length >= buffer.size()) return {};
  return std::string(buffer.data(), length);
}

std::string ComparablePath(const std::string& path) {
  // Windows file systems compare names without regard to case.
  std::string folded = path;
  for (char& c : folded) {
    if (c == '\\') c = '/';
    c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}
