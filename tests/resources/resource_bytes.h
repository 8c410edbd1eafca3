// Helpers for writing expected resource bytes by hand in the tests.
#pragma once

#include <cstdint>
#include <string>

namespace resource_bytes {

// A four-character code as stored: its characters in reverse order.
inline std::string Code(const char* text) {
  return std::string{text[3], text[2], text[1], text[0]};
}

inline std::string Int16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string Int32(uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

inline std::string Short(const std::string& text) {
  return std::string(1, static_cast<char>(text.size())) + text;
}

inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Printable form of a byte range for failure messages.
inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

}  // namespace resource_bytes
