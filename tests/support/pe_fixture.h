// A small PE file made by the tests themselves: headers, one ".rsrc"
// section with a version resource (type 16, name 1, language 0x0409) and,
// when asked, an export table. The offsets of the fields that the damage
// tests change are kept beside the bytes. Header-only, so every test
// folder (and the seed corpus) can build one.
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

inline void Put16At(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value) {
  bytes[offset] = uint8_t(value);
  bytes[offset + 1] = uint8_t(value >> 8);
}

inline void Put32At(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}


namespace pe_fixture_detail {

inline constexpr uint32_t kPeHeader = 0x40;
inline constexpr uint32_t kSectionRva = 0x1000;
inline constexpr uint32_t kSectionFileOffset = 0x200;

inline void Pad(std::vector<uint8_t>& bytes, size_t alignment) {
  while (bytes.size() % alignment) bytes.push_back(0);
}

inline void Append16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}

inline void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A resource directory with one numeric entry.
inline void AppendDirectory(std::vector<uint8_t>& section, uint32_t id, uint32_t data) {
  for (int i = 0; i < 12; ++i) section.push_back(0);  // characteristics, time, version
  Append16(section, 0);                               // named entries
  Append16(section, 1);                               // numbered entries
  Append32(section, id);
  Append32(section, data);
}

}  // namespace pe_fixture_detail

inline PeFixture BuildPeFixture(const std::vector<uint8_t>& versionBlock,
                                const PeFixtureOptions& options = {}) {
  using namespace pe_fixture_detail;
  PeFixture f;
  // The section: three directory levels, the data entry, the block, and
  // the export table after it.
  std::vector<uint8_t> section;
  AppendDirectory(section, 16, 0x80000000u | 0x18);
  AppendDirectory(section, 1, 0x80000000u | 0x30);
  AppendDirectory(section, 0x0409, 0x48);
  Append32(section, kSectionRva + 0x58);
  Append32(section, uint32_t(versionBlock.size()));
  Append32(section, 0);
  Append32(section, 0);
  section.insert(section.end(), versionBlock.begin(), versionBlock.end());
  Pad(section, 4);

  uint32_t exportRva = 0;
  uint32_t exportSize = 0;
  if (!options.exports.empty()) {
    const uint32_t start = uint32_t(section.size());
    exportRva = kSectionRva + start;
    const uint32_t count = uint32_t(options.exports.size());
    const uint32_t functions = start + 40;
    const uint32_t names = functions + 4 * count;
    const uint32_t ordinals = names + 4 * count;
    uint32_t text = ordinals + 2 * count;
    for (int i = 0; i < 12; ++i) section.push_back(0);
    Append32(section, 0);  // the library's name
    Append32(section, 1);  // ordinal base
    Append32(section, count);
    Append32(section, count);
    Append32(section, kSectionRva + functions);
    Append32(section, kSectionRva + names);
    Append32(section, kSectionRva + ordinals);
    for (uint32_t i = 0; i < count; ++i) Append32(section, kSectionRva);  // every function at the start
    for (const std::string& name : options.exports) {
      Append32(section, kSectionRva + text);
      text += uint32_t(name.size() + 1);
    }
    for (uint32_t i = 0; i < count; ++i) Append16(section, uint16_t(i));
    for (const std::string& name : options.exports) {
      section.insert(section.end(), name.begin(), name.end());
      section.push_back(0);
    }
    exportSize = uint32_t(section.size()) - start;
  }
  const uint32_t sectionSize = uint32_t(section.size());
  Pad(section, 0x200);

  std::vector<uint8_t>& b = f.bytes;
  b.assign(kPeHeader, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32At(b, 0x3C, kPeHeader);
  b.insert(b.end(), {'P', 'E', 0, 0});
  Append16(b, options.machine);
  Append16(b, 1);  // sections
  Append32(b, 0);
  Append32(b, 0);
  Append32(b, 0);
  const uint16_t optionalSize = options.pe32Plus ? 240 : 224;
  Append16(b, optionalSize);
  Append16(b, options.pe32Plus ? 0x2022 : 0x2102);  // a DLL
  const uint32_t optional = uint32_t(b.size());
  b.resize(optional + optionalSize, 0);
  Put16At(b, optional, options.pe32Plus ? 0x20B : 0x10B);
  const uint32_t countField = optional + (options.pe32Plus ? 108 : 92);
  Put32At(b, countField, 16);
  Put32At(b, countField + 4, exportRva);  // directory 0: exports
  Put32At(b, countField + 8, exportSize);
  Put32At(b, countField + 4 + 16, kSectionRva);  // directory 2: resources
  Put32At(b, countField + 8 + 16, sectionSize);

  const uint32_t header = uint32_t(b.size());
  b.resize(header + 40, 0);
  const char name[] = ".rsrc";
  for (int i = 0; i < 5; ++i) b[header + i] = uint8_t(name[i]);
  Put32At(b, header + 8, sectionSize);
  Put32At(b, header + 12, kSectionRva);
  Put32At(b, header + 16, uint32_t(section.size()));
  Put32At(b, header + 20, kSectionFileOffset);
  f.sectionRawSize = header + 16;
  f.sectionRawOffset = header + 20;
  b.resize(kSectionFileOffset, 0);
  b.insert(b.end(), section.begin(), section.end());

  f.rootEntryCount = kSectionFileOffset + 14;
  f.rootEntryData = kSectionFileOffset + 0x14;
  f.nameEntryData = kSectionFileOffset + 0x2C;
  f.dataEntryRva = kSectionFileOffset + 0x48;
  f.dataEntrySize = kSectionFileOffset + 0x4C;
  f.block = kSectionFileOffset + 0x58;
  f.blockSize = uint32_t(versionBlock.size());
  return f;
}
