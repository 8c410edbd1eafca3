/*
 * Reads pieces of a file through one handle, and takes usable memory as the lesser of physical
 * memory and address space.
 */
#include "host/files/input_checks_platform.h"

#include <windows.h>

#include "host/files/input_checks.h"

FileReader::FileReader(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<intptr_t>(file);
  LARGE_INTEGER size;
  // Anything but a disk file keeps size 0, so no byte of it can be read.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) size_ = uint64_t(size.QuadPart);
}

FileReader::~FileReader() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileReader::Read(uint64_t offset, void* buffer, size_t length) const {
  // ReadFile counts in 32 bits; a longer length would be cut by the cast.
  if (handle_ == -1 || offset > size_ || length > size_ - offset || length > 0xFFFFFFFFu) return false;
  OVERLAPPED at = {};
  // The offset goes in as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  DWORD got = 0;
  return ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, DWORD(length), &got, &at) && got == length;
}

uint64_t UsableMemoryBytes() {
  // The physical memory, and the address space a 32-bit process has.
  MEMORYSTATUSEX status;
  // Must be set first, or the call fails.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return UINT64_MAX;
  const uint64_t physical = status.ullTotalPhys, space = status.ullTotalVirtual;
  return space < physical ? space : physical;
}
