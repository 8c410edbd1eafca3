// A small PE file made by the tests themselves: headers, one ".rsrc"
// section with a version resource (type 16, name 1, language 0x0409) and,
// when asked, an export table. The offsets of the fields that the damage
// tests change are kept beside the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeFixture {
  std::vector<uint8_t> bytes;
  // File offsets of fields, for damaging them.
  uint32_t peHeaderPointer = 0x3C;  // e_lfanew
  uint32_t sectionRawOffset = 0;    // PointerToRawData of .rsrc
  uint32_t sectionRawSize = 0;      // SizeOfRawData of .rsrc
  uint32_t rootEntryData = 0;       // the type entry's OffsetToData
  uint32_t nameEntryData = 0;       // the name entry's OffsetToData
  uint32_t rootEntryCount = 0;      // the root directory's NumberOfIdEntries
  uint32_t dataEntryRva = 0;        // the data entry's OffsetToData (an RVA)
  uint32_t dataEntrySize = 0;       // the data entry's Size
  uint32_t block = 0;               // where the version block starts
  uint32_t blockSize = 0;
};

struct PeFixtureOptions {
  uint16_t machine = 0x014C;  // i386
  bool pe32Plus = false;
  std::vector<std::string> exports;  // names of an export table; none when empty
};

PeFixture BuildPeFixture(const std::vector<uint8_t>& versionBlock, const PeFixtureOptions& options = {});

inline void Put16At(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value) {
  bytes[offset] = uint8_t(value);
  bytes[offset + 1] = uint8_t(value >> 8);
}

inline void Put32At(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}
