// Version information of the stand-in: GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA over the version resource of a PE
// file, or over the block the host declared for the running program.
//
// The buffer handed out holds the resource's wide block (UTF-16 texts),
// then a marker and the same tree in its narrow form (ANSI texts). Queries
// are answered from the narrow form, so string values come back as ANSI
// text, as they do on Windows.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "pe/pe_file.h"
#include "pe/version_block.h"
#include "platform/file_system_path.h"
#include "platform/standin.h"

namespace {

// Larger PE files exist, but none whose version information we would need.
constexpr size_t kMaxPeFileSize = size_t(1) << 30;
constexpr uint8_t kNarrowMarker[4] = {'A', 'N', 'S', 'I'};

std::mutex& DeclaredMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<uint8_t>& DeclaredBlock() {
  static auto* block = new std::vector<uint8_t>();
  return *block;
}

uint16_t Read16(const uint8_t* block, size_t offset) {
  return uint16_t(block[offset] | block[offset + 1] << 8);
}

size_t Align4(size_t offset) { return (offset + 3) & ~size_t(3); }

std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool IsProgramPath(const std::string& path) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  return Canonical(path) == std::string(self, size_t(length));
}

bool StartsLikePe(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char magic[2] = {0, 0};
  const bool pe = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  std::fclose(file);
  return pe;
}

// The raw version block of the file: the program's declared one, or the
// first version resource of a PE file. Empty when there is none.
std::vector<uint8_t> RawVersionBlock(const std::string& path) {
  if (IsProgramPath(path)) {
    std::lock_guard<std::mutex> lock(DeclaredMutex());
    if (!DeclaredBlock().empty()) return DeclaredBlock();
  }
  // Only a PE file (it starts with "MZ") can hold a version resource; the
  // rest, the running Linux program among them, is not read at all, since
  // reading a whole large program costs a start-up tens of milliseconds.
  if (!StartsLikePe(path)) return {};
  MappedFile file;
  std::string error;
  if (!file.Open(path, kMaxPeFileSize, &error)) return {};
  const PeBytes bytes = file.bytes();
  PeImage image;
  std::vector<PeResource> resources;
  if (!ParsePeImage(bytes, &image, &error) ||
      !FindPeResources(image, bytes, kPeResourceVersion, &resources, &error) || resources.empty())
    return {};
  const PeResource& first = resources.front();
  return std::vector<uint8_t>(bytes.data + first.offset, bytes.data + first.offset + first.size);
}

// The buffer GetFileVersionInfoA hands out for the file; empty when it has
// no readable version information.
std::vector<uint8_t> AnsweringBlock(LPCSTR path) {
  if (!path) return {};
  std::vector<uint8_t> raw = RawVersionBlock(FileSystemPath(path));
  const std::optional<VersionLayout> layout = VersionBlockLayout(raw.data(), raw.size());
  if (!layout) return {};
  // The copy ends where its root says it ends, so a later query, which
  // knows only the root's length, stays inside the copy.
  VersionNode root;
  ReadVersionRoot(raw.data(), raw.size(), *layout, &root);
  raw.resize(root.end);
  if (*layout == VersionLayout::Narrow) return raw;
  std::vector<uint8_t> narrow;
  if (!NarrowVersionBlock(raw.data(), raw.size(), &narrow)) return {};
  raw.resize(Align4(raw.size()), 0);
  raw.insert(raw.end(), kNarrowMarker, kNarrowMarker + 4);
  raw.insert(raw.end(), narrow.begin(), narrow.end());
  return raw;
}

}  // namespace

STANDIN_API void StandinDeclareProgramVersionBlock(const void* block, DWORD size) {
  std::lock_guard<std::mutex> lock(DeclaredMutex());
  if (!block || size == 0) {
    DeclaredBlock().clear();
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(block);
  DeclaredBlock().assign(bytes, bytes + size);
}

STANDIN_API DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  const std::vector<uint8_t> block = AnsweringBlock(path);
  if (block.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(block.size());
}

STANDIN_API BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<uint8_t> block = AnsweringBlock(path);
  if (block.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  // A cut copy would leave lengths in it that point past the buffer.
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

STANDIN_API BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, PUINT length) {
  static const char kEmpty[1] = {0};
  if (!block || !subBlock || !value) return FALSE;
  const auto* bytes = static_cast<const uint8_t*>(block);
  size_t size = Read16(bytes, 0);
  std::optional<VersionLayout> layout = VersionBlockLayout(bytes, size);
  if (!layout) return FALSE;
  if (*layout == VersionLayout::Wide) {
    const size_t marker = Align4(size);
    if (std::memcmp(bytes + marker, kNarrowMarker, 4) != 0) return FALSE;  // not one of ours
    bytes += marker + 4;
    size = Read16(bytes, 0);
    layout = VersionLayout::Narrow;
  }
  VersionNode node;
  if (!FindVersionNode(bytes, size, *layout, subBlock, &node)) return FALSE;
  const bool root = node.offset == 0;
  if (node.valueSize == 0) {
    if (root) return FALSE;  // no fixed version information
    *value = const_cast<char*>(kEmpty);
    if (length) *length = 0;
    return TRUE;
  }
  *value = const_cast<uint8_t*>(bytes + node.valueOffset);
  if (length) *length = node.valueSize;
  return TRUE;
}
