/*
 * Converts four-character codes to and from text by shifting bytes, most significant first.
 */
#include "host/codes/four_char_code.h"

#include <cstdio>

std::string FourCharCodeText(OSType code) {
  std::string text(4, '\0');
  // The shifts are 24, 16, 8 and 0, so 'm' of moD0 comes out first.
  for (int i = 0; i < 4; ++i) text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

bool IsPrintableFourCharCode(OSType code) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned byte = (code >> shift) & 0xFF;
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  return true;
}

std::string DisplayFourCharCode(OSType code) {
  if (IsPrintableFourCharCode(code)) return FourCharCodeText(code);
  // "0x" and eight digits need 11 bytes with the terminator.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", unsigned(code));
  return hex;
}

bool ParseFourCharCode(const std::string& text, OSType* code) {
  if (text.size() != 4) return false;
  OSType value = 0;
  // Without the uint8_t cast a negative char would sign-extend over the bytes already gathered.
  for (char c : text) value = (value << 8) | OSType(uint8_t(c));
  *code = value;
  return true;
}
