// The system's part of the input checks (input_checks.cpp): a file read in
// pieces at given offsets, and the memory a bake may count on. One form
// per platform: input_checks_posix.cpp, input_checks_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file read in pieces, as far as it goes.
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  uint64_t size() const { return size_; }
  // False unless all `length` bytes at `offset` are in the file and read.
  bool Read(uint64_t offset, void* buffer, size_t length) const;

 private:
  intptr_t handle_ = -1;  // a file descriptor, or a Windows file handle
  uint64_t size_ = 0;
};
