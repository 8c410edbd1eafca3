/*
 * Builds a small PE file in memory around a given version block, with an export table when names
 * are asked for. The section is composed first, because the headers need its size, and is appended
 * after them at a fixed file offset. Inside the section, directory links count from its start,
 * while data and export pointers are RVAs. The returned field offsets follow from this fixed
 * layout, so a change in the order or size of the leading parts must be carried into them.
 */
#include "pe_fixture.h"

namespace {

constexpr uint32_t kPeHeader = 0x40;
// A byte at section offset x has RVA 0x1000 + x and file offset 0x200 + x: the version block, at
// 0x58, is at RVA 0x1058 and file offset 0x258.
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kSectionFileOffset = 0x200;

void Pad(std::vector<uint8_t>& bytes, size_t alignment) {
  while (bytes.size() % alignment) bytes.push_back(0);
}

void Append16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A resource directory with one numeric entry.
void AppendDirectory(std::vector<uint8_t>& section, uint32_t id, uint32_t data) {
  for (int i = 0; i < 12; ++i) section.push_back(0);  // characteristics, time, version
  Append16(section, 0);                               // named entries
  Append16(section, 1);                               // numbered entries
  Append32(section, id);
  Append32(section, data);
}

}  // namespace

PeFixture BuildPeFixture(const std::vector<uint8_t>& versionBlock, const PeFixtureOptions& options) {
  PeFixture f;
  // The section: three directory levels, the data entry, the block, and
  // the export table after it.
  std::vector<uint8_t> section;
  // Each directory takes 16 + 8 = 24 (0x18) bytes, so the levels start at 0, 0x18 and 0x30 and the
  // data entry at 0x48. The high bit marks a link to another directory; the third link lacks it
  // because it leads to the data entry.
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
    // The export directory itself is 40 bytes. With two names, the functions start at start + 40,
    // the name pointers at + 48, the ordinals at + 56 and the texts at + 60.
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
    // Pointers are written before the texts, so text runs ahead by each length plus its zero byte;
    // the loop that writes the texts must keep the same order.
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
  // Taken before padding: a section of 0x234 bytes gets virtual size 0x234 but raw size 0x400.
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
  // Both sizes end in 16 directories of 8 bytes: 112 + 128 = 240 and 96 + 128 = 224. The count
  // field sits in the four bytes before them, at 108 or 92.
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
  // Taken from the header's position because it moves with the format: 0x138 for PE32, 0x148 for
  // PE32+.
  f.sectionRawSize = header + 16;
  f.sectionRawOffset = header + 20;
  // The larger headers end at 0x170, so this only adds zeros; headers longer than 0x200 would be
  // cut off here.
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
