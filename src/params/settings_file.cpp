#include "params/settings_file.h"

#include <cstring>

#include "params/counted_string.h"
#include "platform/win32.h"
#include "plugin/bake_parameters.h"

namespace {

constexpr char kProfileText[] = "%UserProfile%\\Application Data\\";
constexpr char kBrandFolder[] = "@Vantro!";
constexpr char kProductFolder[] = "Orbisfold";
constexpr char kFileName[] = "Params.sav";
// The temporary file of a write: as long as the file's own name, so a path
// that fits for one fits for the other.
constexpr char kTemporaryName[] = "Params.tmp";
static_assert(sizeof kTemporaryName == sizeof kFileName, "same length as the file's name");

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
  if (!SettingsFilePath(path, kFileName) || !SettingsFilePath(temporary, kTemporaryName)) return 0;
  CreateSettingsFolder();

  HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
