// Text the command echoes to the terminal (file names, lines of a script,
// what a file holds) may carry control bytes: an escape sequence would
// retitle or repaint the user's terminal. Such bytes are shown escaped.
#pragma once

#include <string>

// `text` with every byte below 0x20 and 0x7F written as "\xNN"; every other
// byte (UTF-8 included) as it is.
inline std::string Printable(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0xF];
  }
  return shown;
}
