#include "params/settings_file.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "params/counted_string.h"
#include "platform/win32.h"
#include "plugin/bake_parameters.h"

namespace {

constexpr char kProfileText[] = "%UserProfile%\\Application Data\\";
constexpr char kBrandFolder[] = "@Vantro!";
constexpr char kProductFolder[] = "Orbisfold";
constexpr char kFileName[] = "Params.sav";
// The temporary file of a write: "~" and five hexadecimal digits, then
// ".tmp", as long as the file's own name, so a path that fits for one fits
// for the other. A fresh name made exclusively for every write: a fixed
// one could be a link that someone with access to the folder planted, and
// the write would go wherever it points.
constexpr char kTemporaryPattern[] = "~00000.tmp";
static_assert(sizeof kTemporaryPattern == sizeof kFileName, "same length as the file's name");
constexpr int kTemporaryAttempts = 16;
// Windows answers an existing name with ERROR_FILE_EXISTS, the stand-in
// with ERROR_ALREADY_EXISTS.
constexpr DWORD kFileExists = 80;

// The next candidate name for the temporary file into `name` (the size of
// kTemporaryPattern): a counter mixed with the time and an address, so
// that two processes rarely pick the same one.
void NextTemporaryName(char* name) {
  static uint32_t counter = 0;
  const char local = 0;
  uint32_t state = ++counter * 2654435761u ^ static_cast<uint32_t>(std::time(nullptr)) ^
                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&local) >> 4);
  std::memcpy(name, kTemporaryPattern, sizeof kTemporaryPattern);
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 1; i <= 5; ++i, state >>= 4) name[i] = kDigits[state & 0xF];
}

constexpr size_t kMaxPathLength = kSettingsPathSize - 1;

SettingsRecord gSettingsRecord = {};

// Expands the profile text into `path` (kSettingsPathSize bytes, cleared
// first). False when it fails or needs more than the limit.
bool ExpandProfileText(char* path) {
  std::memset(path, 0, kSettingsPathSize);
  const DWORD needed = ExpandEnvironmentStringsA(kProfileText, path, kSettingsExpansionLimit);
  if (needed == 0 || needed > kSettingsExpansionLimit) {
    std::memset(path, 0, kSettingsPathSize);
    return false;
  }
  return true;
}

// Appends the parts to `path` when the result stays within 260 characters;
// otherwise leaves it alone and answers false.
bool AppendToPath(char* path, const char* first, const char* second = "") {
  const size_t length = std::strlen(path);
  if (length + std::strlen(first) + std::strlen(second) > kMaxPathLength) return false;
  CStringAppend(path, first);
  CStringAppend(path, second);
  return true;
}

// The file's path with the given name in the settings folder.
bool SettingsFilePath(char* path, const char* name) {
  return SettingsFolderPath(path) && AppendToPath(path, "\\", name);
}

}  // namespace

SettingsRecord& ProcessSettingsRecord() { return gSettingsRecord; }

void CopyParametersToSettings(const BakeParameters& parameters, SettingsRecord& record) {
  record.subdivide = parameters.gSubdivide;
  record.taperRatio = parameters.gTaperRatio;
  record.primType = parameters.gPrimType;
  record.interpolationMode = parameters.gInterpolationMode;
  record.interpolationWrap = parameters.gInterpolationWrap;
  record.makeTemplate = parameters.gMakeTemplate;
  record.ignoreSelection = parameters.gIgnoreSelection;
}

void CopySettingsToParameters(const SettingsRecord& record, BakeParameters& parameters) {
  parameters.gSubdivide = record.subdivide;
  parameters.gTaperRatio = record.taperRatio;
  parameters.gPrimType = record.primType;
  parameters.gInterpolationMode = record.interpolationMode;
  parameters.gInterpolationWrap = record.interpolationWrap;
  parameters.gMakeTemplate = record.makeTemplate;
  parameters.gIgnoreSelection = record.ignoreSelection;
}

bool SettingsFolderPath(char* path) {
  if (!ExpandProfileText(path)) return false;
  if (!AppendToPath(path, kBrandFolder, "\\") || !AppendToPath(path, kProductFolder)) {
    std::memset(path, 0, kSettingsPathSize);
    return false;
  }
  return true;
}

void CreateSettingsFolder() {
  char path[kSettingsPathSize];
  if (!ExpandProfileText(path)) return;
  // "Application Data" exists in every Windows profile, but not in a fresh
  // home folder elsewhere: without it the brand folder could never be made.
  const size_t expanded = std::strlen(path);
  if (expanded > 1 && (path[expanded - 1] == '\\' || path[expanded - 1] == '/')) {
    path[expanded - 1] = 0;
    CreateDirectoryA(path, nullptr);
    path[expanded - 1] = '\\';
  }
  if (!AppendToPath(path, kBrandFolder)) return;
  CreateDirectoryA(path, nullptr);
  if (!AppendToPath(path, "\\", kProductFolder)) return;
  CreateDirectoryA(path, nullptr);
}

int WriteSettingsFile(const void* data, int32_t length) {
  if (data == nullptr || length < 0) return 0;
  char path[kSettingsPathSize];
  char temporary[kSettingsPathSize];
  if (!SettingsFilePath(path, kFileName)) return 0;
  CreateSettingsFolder();

  // Created exclusively: never an existing file, never through a link.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kTemporaryAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
    char name[sizeof kTemporaryPattern];
    NextTemporaryName(name);
    if (!SettingsFilePath(temporary, name)) return 0;
    file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (error != 0 && error != ERROR_ALREADY_EXISTS && error != kFileExists) return 0;
  }
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  bool complete = WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr) &&
                  written == static_cast<DWORD>(length);
  // The bytes reach the disk before the new file takes the old one's place.
  complete = complete && FlushFileBuffers(file);
  complete = CloseHandle(file) && complete;
  if (complete) {
    complete = MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!complete) {
    DeleteFileA(temporary);
    return 0;
  }
  return 1;
}

int ReadSettingsFile(void* buffer, int32_t length) {
  if (buffer == nullptr || length < 0) return 0;
  char path[kSettingsPathSize];
  if (!SettingsFilePath(path, kFileName)) return 0;

  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD read = 0;
  const bool complete = ReadFile(file, buffer, static_cast<DWORD>(length), &read, nullptr) &&
                        read == static_cast<DWORD>(length);
  CloseHandle(file);
  return complete ? 1 : 0;
}
