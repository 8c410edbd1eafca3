/*
 * Decodes a PE image held in memory into a PeFile that the later lookups work on. ReadPeFile loads
 * the bytes and hands them to ParsePeFile, which must succeed before PeOffsetOf, PeExportNames or
 * PeImportedLibraries is given the result. The two name readers start from a data directory, turn
 * its relative virtual address into a file offset through PeOffsetOf and read the bytes there.
 * Read16 and Read32 do no bounds checks, so a range has to be proved with Fits or PeOffsetOf
 * first.
 */
#include "host/loading/pe_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint16_t Read16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Testing `at` first keeps the subtraction from wrapping, and subtracting instead of adding means
// a huge `length` cannot overflow. With 100 bytes, offset 90 and length 10 fit; length 11 does
// not.
bool Fits(const std::vector<uint8_t>& b, uint64_t at, uint64_t length) {
  return at <= b.size() && length <= b.size() - at;
}

// A zero-terminated text at a relative virtual address; false when it runs
// off its section.
bool TextAt(const PeFile& file, uint32_t address, std::string* text) {
  const int64_t offset = PeOffsetOf(file, address);
  if (offset < 0) return false;
  text->clear();
  for (size_t at = size_t(offset); at < file.bytes.size(); ++at) {
    if (file.bytes[at] == 0) return true;
    text->push_back(char(file.bytes[at]));
  }
  return false;
}

}  // namespace

bool ParsePeFile(std::vector<uint8_t> bytes, PeFile* file, std::string* error) {
  auto fail = [error](const char* message) {
    if (error) *error = message;
    return false;
  };
  *file = PeFile();
  file->bytes = std::move(bytes);
  // The parameter has been moved from, so parsing reads the buffer `file` now owns. A failure
  // below leaves `file` partly filled.
  const std::vector<uint8_t>& b = file->bytes;
  // 64 bytes cover the whole MZ header, including the four at offset 60 that locate the PE
  // signature.
  if (!Fits(b, 0, 64) || b[0] != 'M' || b[1] != 'Z') return fail("not a PE file (no MZ header)");
  const uint32_t peAt = Read32(b, 60);
  // 24 bytes are the 4-byte signature plus the 20-byte file header, which covers the fixed reads
  // up to `peAt + 22`.
  if (!Fits(b, peAt, 24) || std::memcmp(&b[peAt], "PE\0\0", 4) != 0) {
    return fail("not a PE file (no PE signature)");
  }
  file->machine = Read16(b, peAt + 4);
  const uint16_t sectionCount = Read16(b, peAt + 6);
  file->timeStamp = Read32(b, peAt + 8);
  const uint16_t optionalSize = Read16(b, peAt + 20);
  file->characteristics = Read16(b, peAt + 22);
  const size_t optionalAt = peAt + 24;
  if (!Fits(b, optionalAt, optionalSize) || optionalSize < 2) return fail("truncated optional header");
  const uint16_t magic = Read16(b, optionalAt);
  if (magic != 0x10B && magic != 0x20B) return fail("unknown optional header");
  file->pe32Plus = magic == 0x20B;
  // The directory count sits deeper in a 64-bit header because some of its fields are wider. A
  // usual 32-bit header of 224 bytes is 92 + 4 + 16 * 8, a 64-bit one of 240 is 108 + 4 + 16 * 8.
  const size_t countAt = optionalAt + (file->pe32Plus ? 108 : 92);
  if (countAt + 4 > optionalAt + optionalSize) return fail("truncated optional header");
  const uint32_t directoryCount = Read32(b, countAt);
  // The multiplication is done in 64 bits, and the table must end inside the optional header, not
  // merely inside the file.
  if (directoryCount > 16 || countAt + 4 + uint64_t(directoryCount) * 8 > optionalAt + optionalSize) {
    return fail("bad data directories");
  }
  for (uint32_t i = 0; i < directoryCount; ++i) {
    file->directories.push_back({Read32(b, countAt + 4 + 8 * i), Read32(b, countAt + 8 + 8 * i)});
  }
  // The section table follows the optional header at its declared size, so directories that are
  // absent do not shift it.
  const size_t sectionsAt = optionalAt + optionalSize;
  if (!Fits(b, sectionsAt, uint64_t(sectionCount) * 40)) return fail("truncated section table");
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const size_t at = sectionsAt + 40 * size_t(i);
    PeSection section;
    // A name that fills all 8 bytes has no terminating zero, hence the bounded length.
    section.name.assign(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), 8));
    section.virtualSize = Read32(b, at + 8);
    section.virtualAddress = Read32(b, at + 12);
    section.rawSize = Read32(b, at + 16);
    section.rawOffset = Read32(b, at + 20);
    // PeOffsetOf relies on this check: an offset it finds within a section's raw data is then also
    // within the file.
    if (!Fits(b, section.rawOffset, section.rawSize)) return fail("a section lies outside the file");
    file->sections.push_back(section);
  }
  return true;
}

bool ReadPeFile(const std::string& path, PeFile* file, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!ParsePeFile(std::move(bytes), file, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

int64_t PeOffsetOf(const PeFile& file, uint32_t address, uint32_t length) {
  for (const PeSection& s : file.sections) {
    // Only bytes present both in the file and in the loaded section count, so the smaller size is
    // the limit; a virtual size of 0 leaves the raw size in charge.
    const uint32_t extent = s.rawSize < s.virtualSize || s.virtualSize == 0 ? s.rawSize : s.virtualSize;
    // For a section at 0x1000 with raw offset 0x400 and extent 0x180, address 0x1010 gives 0x410.
    // Address 0x1170 with length 40 would end at 0x198 and is not matched. The 64-bit sum cannot
    // wrap.
    if (address >= s.virtualAddress && uint64_t(address) - s.virtualAddress + length <= extent) {
      return int64_t(s.rawOffset) + (address - s.virtualAddress);
    }
  }
  return -1;
}

bool PeExportNames(const PeFile& file, std::vector<std::string>* names, std::string* error) {
  names->clear();
  if (file.directories.size() <= kPeExportDirectory || file.directories[kPeExportDirectory].size == 0) {
    return true;  // exports nothing
  }
  const int64_t at = PeOffsetOf(file, file.directories[kPeExportDirectory].address, 40);
  if (at < 0) {
    if (error) *error = "the export directory lies outside every section";
    return false;
  }
  const uint32_t nameCount = Read32(file.bytes, size_t(at) + 24);
  const uint32_t namesAddress = Read32(file.bytes, size_t(at) + 32);
  // This cap also keeps `4 * nameCount` below from overflowing 32 bits.
  if (nameCount > 65536) {
    if (error) *error = "implausible export name count";
    return false;
  }
  // With no names the table address is not looked up, since it may be meaningless; 0 just passes
  // the check and the loop does not run.
  const int64_t table = nameCount ? PeOffsetOf(file, namesAddress, 4 * nameCount) : 0;
  if (table < 0) {
    if (error) *error = "the export name table lies outside every section";
    return false;
  }
  for (uint32_t i = 0; i < nameCount; ++i) {
    std::string name;
    if (!TextAt(file, Read32(file.bytes, size_t(table) + 4 * i), &name)) {
      if (error) *error = "an export name lies outside every section";
      return false;
    }
    names->push_back(name);
  }
  return true;
}

bool PeImportedLibraries(const PeFile& file, std::vector<std::string>* names, std::string* error) {
  names->clear();
  if (file.directories.size() <= kPeImportDirectory || file.directories[kPeImportDirectory].size == 0) {
    return true;
  }
  // Import descriptors of 20 bytes each, ended by one of zeros.
  for (uint32_t address = file.directories[kPeImportDirectory].address;; address += 20) {
    // Each descriptor is mapped anew, so a list that leaves its section is caught at the first
    // entry that does not fit.
    const int64_t at = PeOffsetOf(file, address, 20);
    if (at < 0) {
      if (error) *error = "the import directory lies outside every section";
      return false;
    }
    const uint32_t nameAddress = Read32(file.bytes, size_t(at) + 12);
    // Two of the descriptor's fields, the name and the address table, are enough to recognise the
    // end; the directory's declared size is not used for that.
    if (nameAddress == 0 && Read32(file.bytes, size_t(at) + 16) == 0) return true;
    std::string name;
    if (!TextAt(file, nameAddress, &name)) {
      if (error) *error = "an imported library's name lies outside every section";
      return false;
    }
    names->push_back(name);
    // Bounds the walk when no closing descriptor turns up: the 4097th name makes it fail.
    if (names->size() > 4096) {
      if (error) *error = "the import directory does not end";
      return false;
    }
  }
}
