// Writes the Windows resource script of the module from the same data the
// stand-in registers on other systems: the property list and terminology
// as 16-bit words of raw data, and the string table as ANSI text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "resources/dialog_template.h"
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

inline std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// A dialog as a DIALOG statement with one CONTROL line per item, in
// template order. The resource compiler adds WS_CHILD | WS_VISIBLE to a
// control's style unless told otherwise, so an item without the visible
// bit says NOT 0x10000000.
inline void WriteDialog(std::ostream& out, const DialogTemplateData& dialog) {
  out << dialog.name << " DIALOG " << dialog.x << ", " << dialog.y << ", " << dialog.cx << ", "
      << dialog.cy << "\nSTYLE " << Hex32(dialog.style) << "\nCAPTION "
      << QuoteString(dialog.caption) << "\nFONT " << dialog.fontPoints << ", "
      << QuoteString(dialog.fontName) << "\nBEGIN\n";
  for (size_t i = 0; i < dialog.itemCount; ++i) {
    const DialogItemTemplate& item = dialog.items[i];
    // The class as its predefined atom (0x0080 button, 0x0081 edit, 0x0082
    // static): a quoted class name would be stored as text, unlike the
    // binary template the stand-in registers.
    char className[8];
    std::snprintf(className, sizeof className, "0x%04X", static_cast<unsigned>(item.classAtom));
    out << "  CONTROL " << QuoteString(item.text) << ", " << item.id << ", " << className << ", "
        << Hex32(item.style);
    if ((item.style & 0x10000000u) == 0) out << " | NOT 0x10000000";
    out << ", " << item.x << ", " << item.y << ", " << item.cx << ", " << item.cy << '\n';
  }
  out << "END\n\n";
}

// `x64`: the resources of the 64-bit Windows module, whose property list
// names the entry point under the 64-bit code property.
inline void WriteResourceScript(std::ostream& out, bool x64 = false) {
  out << "// The module's resources, written by scripts/write_resource_script from\n"
         "// src/resources. Do not edit; change the data there and write it again.\n\n"
         "LANGUAGE 9, 1\n\n";  // English, United States (1033)
  const auto& pipl = x64 ? kPiplResourceX64 : kPiplResource;
  WriteRawResource(out, kPiplResourceId, "PIPL", pipl.data(), pipl.size());
  WriteRawResource(out, kAeteResourceId, "AETE", kAeteResource.data(), kAeteResource.size());
  WriteDialog(out, kParametersDialog);
  out << "STRINGTABLE\nBEGIN\n";
  for (size_t i = 0; i < kStringTableCount; ++i) {
    out << "  " << kStringTable[i].id << ' ' << QuoteString(kStringTable[i].text) << '\n';
  }
  out << "END\n";
}

}  // namespace resource_script
