// Compile-time writer of the binary resources the host reads: little-endian
// integers, four-character codes as little-endian 32-bit values (so their
// characters land in reverse order), short strings with a length byte and
// zero-terminated strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "plugin/host_api.h"

template <size_t Capacity>
struct ResourceBytes {
  uint8_t bytes[Capacity]{};
  size_t size = 0;

  constexpr void Byte(uint8_t value) { bytes[size++] = value; }
  constexpr void Zeros(size_t count) {
    for (size_t i = 0; i < count; ++i) Byte(0);
  }
  constexpr void Int16(uint16_t value) {
    Byte(static_cast<uint8_t>(value));
    Byte(static_cast<uint8_t>(value >> 8));
  }
  constexpr void Int32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<uint8_t>(value >> shift));
  }
  constexpr void Code(OSType code) { Int32(code); }
  constexpr void ShortString(const char* text) {
    const size_t length = TextLength(text);
    Byte(static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) Byte(static_cast<uint8_t>(text[i]));
  }
  constexpr void CString(const char* text) {
    const size_t length = TextLength(text);
    for (size_t i = 0; i <= length; ++i) Byte(static_cast<uint8_t>(text[i]));
  }
  // Overwrites an int32 written earlier, for lengths known only afterwards.
  constexpr void PatchInt32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }

  static constexpr size_t TextLength(const char* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
  }
};

// The first `Size` bytes written, as an array of exactly that size.
template <size_t Size, size_t Capacity>
constexpr std::array<uint8_t, Size> FinishResource(const ResourceBytes<Capacity>& written) {
  std::array<uint8_t, Size> out{};
  for (size_t i = 0; i < Size; ++i) out[i] = written.bytes[i];
  return out;
}
