// The module's string table, as plain data shared by every build: the
// stand-in registers it at load, and the Windows resource script is
// written from the same entries.
#pragma once

#include <cstddef>
#include <cstdint>

struct StringTableEntry {
  uint16_t id;
  const char* text;  // ANSI (Windows-1252) text; the registered sign is the byte 0xAE
};

enum : uint16_t {
  kStringAboutText = 16000,
  kStringAboutCaption = 16001,  // deliberately absent: the about box has no title
  kStringAboutTextEscaped = 16002,
  kStringIntegerRange = 16990,
  kStringDecimalRange = 16991,
  kStringHostTooOld = 16992,
  kStringHostIncompatible = 16993,
  kStringSuiteUnavailable = 16994,
};

extern const StringTableEntry kStringTable[];
extern const size_t kStringTableCount;

// The entry with this id, or null.
const char* FindTableString(uint16_t id);
