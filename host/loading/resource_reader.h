// A bounds-checked cursor over the bytes of a module resource. Every read
// fails, instead of reading past the end, when the bytes run out; the first
// failure is kept with the offset where it happened, so a parser can read a
// whole record and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/host_api.h"

class ResourceReader {
 public:
  ResourceReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  size_t offset() const { return offset_; }
  size_t remaining() const { return size_ - offset_; }

  // Records a failure at the current offset (the first one wins).
  void Fail(const std::string& what);

  uint8_t Byte(const char* what);
  int16_t Int16(const char* what);  // little-endian
  int32_t Int32(const char* what);  // little-endian
  // A code stored as a little-endian 32-bit value, so its characters
  // appear in reverse order in the bytes.
  OSType Code(const char* what);
  // A length byte followed by that many characters.
  std::string ShortString(const char* what);
  // Characters up to a zero byte, which must come within `limit` bytes;
  // the zero is consumed.
  std::string ZeroTerminated(const char* what, size_t limit);
  void Skip(size_t bytes, const char* what);

 private:
  bool Need(size_t bytes, const char* what);

  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
  std::string error_;
};
