/*
 * Implements the cursor on which the property list and terminology parsers are built. The reads go
 * through Need or check the stored error themselves, and once an error is stored they return zero
 * or empty text and leave the offset alone. A parser may therefore read on and test ok() later,
 * but must do so before relying on the values.
 */
#include "host/loading/resource_reader.h"

#include <cstring>

void ResourceReader::Fail(const std::string& what) {
  if (error_.empty()) error_ = what + " (at byte " + std::to_string(offset_) + ")";
}

bool ResourceReader::Need(size_t bytes, const char* what) {
  if (!ok()) return false;
  // `offset_` never passes `size_`, so remaining() cannot wrap.
  if (bytes > remaining()) {
    Fail(std::string(what) + ": needs " + std::to_string(bytes) + " bytes, " +
         std::to_string(remaining()) + " left");
    return false;
  }
  return true;
}

uint8_t ResourceReader::Byte(const char* what) {
  if (!Need(1, what)) return 0;
  return data_[offset_++];
}

int16_t ResourceReader::Int16(const char* what) {
  if (!Need(2, what)) return 0;
  // The bytes FE FF give 0xFFFE, returned as -2.
  const uint16_t value = uint16_t(data_[offset_] | (data_[offset_ + 1] << 8));
  offset_ += 2;
  return int16_t(value);
}

int32_t ResourceReader::Int32(const char* what) {
  if (!Need(4, what)) return 0;
  // Widened to unsigned first, so that a high top byte is not shifted into a sign bit.
  const uint32_t value = uint32_t(data_[offset_]) | (uint32_t(data_[offset_ + 1]) << 8) |
                         (uint32_t(data_[offset_ + 2]) << 16) |
                         (uint32_t(data_[offset_ + 3]) << 24);
  offset_ += 4;
  return int32_t(value);
}

OSType ResourceReader::Code(const char* what) { return OSType(Int32(what)); }

std::string ResourceReader::ShortString(const char* what) {
  if (!Need(1, what)) return std::string();
  const size_t length = data_[offset_];
  // The length byte is not consumed until the text is known to fit, so a failure reports the
  // string's start.
  if (!Need(1 + length, what)) return std::string();
  std::string text(reinterpret_cast<const char*>(data_ + offset_ + 1), length);
  offset_ += 1 + length;
  return text;
}

std::string ResourceReader::ZeroTerminated(const char* what, size_t limit) {
  if (!ok()) return std::string();
  const size_t span = limit < remaining() ? limit : remaining();
  // An empty span skips the search, as the data pointer may then be null.
  const void* zero = span ? std::memchr(data_ + offset_, 0, span) : nullptr;
  if (!zero) {
    Fail(std::string(what) + ": no terminating zero within " + std::to_string(span) + " bytes");
    return std::string();
  }
  const size_t length = size_t(static_cast<const uint8_t*>(zero) - (data_ + offset_));
  std::string text(reinterpret_cast<const char*>(data_ + offset_), length);
  // For "abc" and its zero, `length` is 3 and the cursor moves 4.
  offset_ += length + 1;
  return text;
}

void ResourceReader::Skip(size_t bytes, const char* what) {
  if (Need(bytes, what)) offset_ += bytes;
}
