// Writes the Windows resource script of the module from the same data the
// stand-in registers on other systems: the property list and terminology
// as 16-bit words of raw data, and the string table as ANSI text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "resources/plugin_properties.h"
#include "resources/string_table.h"
#include "resources/terminology.h"

namespace resource_script {

// A resource of raw bytes as little-endian 16-bit words, eight to a line;
// both resources have an even size.
inline void WriteRawResource(std::ostream& out, int id, const char* type, const uint8_t* data,
                             size_t size) {
  out << id << ' ' << type << "\nBEGIN\n";
  for (size_t i = 0; i < size; i += 2) {
    const unsigned word = data[i] | (i + 1 < size ? unsigned{data[i + 1]} << 8 : 0u);
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", word);
    out << ((i % 16) == 0 ? "  " : " ") << text;
    if (i + 2 < size) out << ',';
    if ((i % 16) == 14 || i + 2 >= size) out << '\n';
  }
  out << "END\n\n";
}

// A string as the resource compiler reads it: quotes doubled, backslashes
// escaped, and every byte outside printable ASCII as a three-digit octal
// escape, so the script itself is plain ASCII whatever the code page.
inline std::string QuoteString(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') {
      out += "\"\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 32 || c >= 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

inline void WriteResourceScript(std::ostream& out) {
  out << "// The module's resources, written by scripts/write_resource_script from\n"
         "// src/resources. Do not edit; change the data there and write it again.\n\n"
         "LANGUAGE 9, 1\n\n";  // English, United States (1033)
  WriteRawResource(out, kPiplResourceId, "PIPL", kPiplResource.data(), kPiplResource.size());
  WriteRawResource(out, kAeteResourceId, "AETE", kAeteResource.data(), kAeteResource.size());
  out << "STRINGTABLE\nBEGIN\n";
  for (size_t i = 0; i < kStringTableCount; ++i) {
    out << "  " << kStringTable[i].id << ' ' << QuoteString(kStringTable[i].text) << '\n';
  }
  out << "END\n";
}

}  // namespace resource_script
