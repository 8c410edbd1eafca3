/*
 * Reads Windows executables from a view of their bytes. ParsePeImage checks the headers and fills
 * a PeImage, which the resource, export and import readers then take together with the same bytes.
 * Addresses in the image go through SectionBytesAt, which gives a file offset and the number of
 * bytes that follow, so a range is checked before Read16 or Read32 touches it. Loading is
 * separate: ReadWholeFile copies a file, and MappedFile maps it or falls back to such a copy.
 * Parsing and loading failures return false with a message written through Fail.
 */
#include "pe/pe_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

constexpr uint32_t kDosHeaderSize = 64;
constexpr uint32_t kCoffHeaderSize = 20;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kMaxDirectories = 16;
constexpr uint32_t kResourceDirectorySize = 16;
constexpr uint32_t kResourceEntrySize = 8;
constexpr uint32_t kResourceDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;
// More resources than any real file holds; a directory that claims more is
// damaged, and stopping there keeps the work bounded.
constexpr size_t kMaxResources = 65536;
constexpr size_t kMaxExportNameLength = 4096;

// Whether `length` bytes at `offset` lie within the file (no overflow: the
// sums are taken in 64 bits).
bool Within(PeBytes file, uint64_t offset, uint64_t length) {
  // The subtraction is reached only when offset is not past the end, so it cannot wrap. In a file
  // of 100 bytes, offset 90 with length 20 fails because 20 > 10.
  return offset <= file.size && length <= file.size - offset;
}

// Little-endian and unchecked: the caller must already have shown that both bytes lie in the file.
// Read32 asks the same for its four.
uint16_t Read16(PeBytes file, uint64_t offset) {
  return uint16_t(file.data[offset] | file.data[offset + 1] << 8);
}

uint32_t Read32(PeBytes file, uint64_t offset) {
  return uint32_t(file.data[offset]) | uint32_t(file.data[offset + 1]) << 8 |
         uint32_t(file.data[offset + 2]) << 16 | uint32_t(file.data[offset + 3]) << 24;
}

// The result is false whatever the message, so a caller can report and leave in one statement. A
// null `error` drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// The bytes of the section that holds `rva`: its file offset and how many
// of its bytes follow `rva` in the file.
bool SectionBytesAt(const PeImage& image, PeBytes file, uint32_t rva, uint64_t* offset,
                    uint64_t* available) {
  for (const PeSection& s : image.sections) {
    // Bytes past the virtual size are padding of the file, not the section's.
    const uint64_t span = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
    // The first test keeps the difference from wrapping. A section at 0x1000 with a span of 0x200
    // holds 0x1000 to 0x11FF.
    if (rva < s.virtualAddress || uint64_t(rva) - s.virtualAddress >= span) continue;
    // With the section at 0x1000 and its bytes at 0x400 in the file, rva 0x1010 gives 0x410.
    const uint64_t start = uint64_t(s.rawOffset) + (rva - s.virtualAddress);
    // The first section that holds the address decides; later ones are not tried.
    if (start >= file.size) return false;
    *offset = start;
    *available = std::min<uint64_t>(span - (rva - s.virtualAddress), file.size - start);
    return true;
  }
  // Addresses in the part of a section that exists only in memory end here too, as they have no
  // bytes in the file.
  return false;
}

// State shared by the levels of one walk through the resource tree. `visited` holds the offsets of
// directories already entered, at whatever level, which bounds the work on a looping tree.
struct ResourceWalk {
  const PeImage* image;
  PeBytes file;
  uint32_t base;  // the resource directory's address; entries count from it
  std::set<uint32_t> visited;
};

// The entries of the directory at `offset` from the resource base, as
// (name or id, offset to data) pairs. False when it cannot be read or was
// visited before (a loop).
bool ReadDirectory(ResourceWalk& walk, uint32_t offset,
                   std::vector<std::pair<uint32_t, uint32_t>>* entries) {
  if (!walk.visited.insert(offset).second) return false;
  const uint64_t rva = uint64_t(walk.base) + offset;
  uint32_t header = 0;
  // The sum is kept in 64 bits until this test; in 32 bits a large offset could wrap round to a
  // low address that looks valid.
  if (rva > UINT32_MAX ||
      !PeRvaToOffset(*walk.image, walk.file, uint32_t(rva), kResourceDirectorySize, &header))
    return false;
  // Named entries are counted at 12 and numbered ones at 14, and both kinds stand in one array.
  // The sum is at most 131070, so the table's size of 1048560 bytes fits the 32-bit cast below.
  const uint32_t count = uint32_t(Read16(walk.file, header + 12)) + Read16(walk.file, header + 14);
  uint32_t first = 0;
  const uint64_t entriesRva = rva + kResourceDirectorySize;
  const uint64_t entriesSize = uint64_t(count) * kResourceEntrySize;
  if (entriesRva > UINT32_MAX ||
      !PeRvaToOffset(*walk.image, walk.file, uint32_t(entriesRva), uint32_t(entriesSize), &first))
    return false;
  entries->clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = uint64_t(first) + uint64_t(i) * kResourceEntrySize;
    entries->emplace_back(Read32(walk.file, at), Read32(walk.file, at + 4));
  }
  return true;
}

// Reads the data entry that a leaf points to. The entry's own offset counts from the resource
// base, but the data address inside it counts from the start of the image, so it is looked up
// without adding the base.
bool ReadLeaf(ResourceWalk& walk, uint32_t offset, PeResource* resource) {
  const uint64_t rva = uint64_t(walk.base) + offset;
  uint32_t at = 0;
  if (rva > UINT32_MAX ||
      !PeRvaToOffset(*walk.image, walk.file, uint32_t(rva), kResourceDataEntrySize, &at))
    return false;
  const uint32_t dataRva = Read32(walk.file, at);
  const uint32_t size = Read32(walk.file, at + 4);
  uint32_t data = 0;
  if (size == 0 || !PeRvaToOffset(*walk.image, walk.file, dataRva, size, &data)) return false;
  resource->offset = data;
  resource->size = size;
  return true;
}

// A name that ends with a zero byte at `rva`, inside its section and
// shorter than kMaxExportNameLength; `what` names it in the message.
bool ReadNameAt(const PeImage& image, PeBytes file, uint32_t rva, const std::string& what, std::string* name,
                std::string* error) {
  uint64_t at = 0;
  uint64_t available = 0;
  if (!SectionBytesAt(image, file, rva, &at, &available)) return Fail(error, what + " lies outside the file");
  // The limit counts the closing zero: 4095 characters and a zero pass, while 4096 characters
  // reach the limit and are refused.
  const uint64_t limit = std::min<uint64_t>(available, kMaxExportNameLength);
  uint64_t n = 0;
  while (n < limit && file.data[at + n] != 0) *name += char(file.data[at + n++]);
  if (n == limit) return Fail(error, what + " has no end inside its section");
  return true;
}

}  // namespace

bool ParsePeImage(PeBytes file, PeImage* image, std::string* error) {
  *image = PeImage{};
  if (!file.data || !Within(file, 0, kDosHeaderSize) || file.data[0] != 'M' || file.data[1] != 'Z')
    return Fail(error, "no executable header (the file does not start with \"MZ\")");
  // The field fills the last four bytes of the 64-byte DOS header, so the check above covers this
  // read.
  const uint32_t peOffset = Read32(file, 0x3C);
  if (!Within(file, peOffset, 4 + kCoffHeaderSize))
    return Fail(error, "the PE header lies past the end of the file");
  if (file.data[peOffset] != 'P' || file.data[peOffset + 1] != 'E' || file.data[peOffset + 2] != 0 ||
      file.data[peOffset + 3] != 0)
    return Fail(error, "no PE signature (an MS-DOS program or another format)");
  const uint64_t coff = uint64_t(peOffset) + 4;
  image->machine = Read16(file, coff);
  const uint16_t sectionCount = Read16(file, coff + 2);
  const uint16_t optionalSize = Read16(file, coff + 16);
  image->characteristics = Read16(file, coff + 18);

  const uint64_t optional = coff + kCoffHeaderSize;
  // The first two bytes are the magic that tells the header kinds apart, so a shorter header
  // cannot be classified.
  if (optionalSize < 2 || !Within(file, optional, optionalSize))
    return Fail(error, "the optional header lies past the end of the file");
  const uint16_t magic = Read16(file, optional);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus)
    return Fail(error, "unknown optional header kind");
  image->pe32Plus = magic == kMagicPe32Plus;
  // The 64-bit header has wider fields ahead of the directory count, which moves it from 92 to
  // 108. The directories start right after the count, eight bytes each.
  const uint32_t countField = image->pe32Plus ? 108 : 92;
  if (optionalSize < countField + 4) return Fail(error, "the optional header is too short");
  const uint32_t declared = Read32(file, optional + countField);
  // The declared count is not trusted beyond the header's own size. A 32-bit header of 224 bytes
  // has room for (224 - 96) / 8 = 16.
  const uint32_t room = (optionalSize - (countField + 4)) / 8;
  const uint32_t directories = std::min({declared, room, kMaxDirectories});
  for (uint32_t i = 0; i < directories; ++i) {
    const uint64_t at = optional + countField + 4 + uint64_t(i) * 8;
    image->directories.push_back(PeDirectory{Read32(file, at), Read32(file, at + 4)});
  }

  // The section table follows the declared size of the optional header, not the last directory
  // read.
  const uint64_t sections = optional + optionalSize;
  if (!Within(file, sections, uint64_t(sectionCount) * kSectionHeaderSize))
    return Fail(error, "the section table lies past the end of the file");
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = sections + uint64_t(i) * kSectionHeaderSize;
    PeSection s;
    // A name of exactly eight characters has no closing zero, hence the bound.
    for (int c = 0; c < 8 && file.data[at + c] != 0; ++c) s.name += char(file.data[at + c]);
    s.virtualSize = Read32(file, at + 8);
    s.virtualAddress = Read32(file, at + 12);
    s.rawSize = Read32(file, at + 16);
    s.rawOffset = Read32(file, at + 20);
    // The ranges are stored as the file states them; SectionBytesAt checks them against the file
    // when an address is looked up.
    image->sections.push_back(s);
  }
  return true;
}

bool PeRvaToOffset(const PeImage& image, PeBytes file, uint32_t rva, uint32_t length,
                   uint32_t* offset) {
  uint64_t start = 0;
  uint64_t available = 0;
  if (!SectionBytesAt(image, file, rva, &start, &available) || length > available) return false;
  *offset = uint32_t(start);
  return true;
}

bool FindPeResources(const PeImage& image, PeBytes file, uint32_t type,
                     std::vector<PeResource>* found, std::string* error) {
  found->clear();
  if (image.directories.size() <= kPeDirectoryResource ||
      image.directories[kPeDirectoryResource].virtualAddress == 0)
    return true;  // no resources at all
  ResourceWalk walk{&image, file, image.directories[kPeDirectoryResource].virtualAddress, {}};
  std::vector<std::pair<uint32_t, uint32_t>> types;
  // Only an unreadable root directory is an error. Damage further down skips the entry concerned
  // and keeps the rest.
  if (!ReadDirectory(walk, 0, &types))
    return Fail(error, "the resource directory lies outside the file");
  // The tree has three levels, type, name and language, before a leaf. The high bit in an entry's
  // first field marks a string name instead of a number, and in its second field a subdirectory
  // instead of a leaf.
  for (const auto& [typeId, typeData] : types) {
    if ((typeId & kHighBit) || typeId != type || !(typeData & kHighBit)) continue;
    std::vector<std::pair<uint32_t, uint32_t>> names;
    if (!ReadDirectory(walk, typeData & ~kHighBit, &names)) continue;
    for (const auto& [nameId, nameData] : names) {
      if (!(nameData & kHighBit)) continue;
      std::vector<std::pair<uint32_t, uint32_t>> languages;
      if (!ReadDirectory(walk, nameData & ~kHighBit, &languages)) continue;
      for (const auto& [languageId, leaf] : languages) {
        if (leaf & kHighBit) continue;  // a fourth level: not a resource
        PeResource resource;
        resource.type = type;
        resource.name = (nameId & kHighBit) ? 0 : nameId;
        resource.language = (languageId & kHighBit) ? 0 : languageId;
        if (!ReadLeaf(walk, leaf, &resource)) continue;
        found->push_back(resource);
        // Reaching the bound still counts as success, with the resources collected so far.
        if (found->size() >= kMaxResources) return true;
      }
    }
  }
  return true;
}

bool ReadPeExportNames(const PeImage& image, PeBytes file, std::vector<std::string>* names,
                       std::string* error) {
  names->clear();
  if (image.directories.size() <= kPeDirectoryExport ||
      image.directories[kPeDirectoryExport].virtualAddress == 0)
    return true;
  uint32_t directory = 0;
  if (!PeRvaToOffset(image, file, image.directories[kPeDirectoryExport].virtualAddress, 40, &directory))
    return Fail(error, "the export directory lies outside the file");
  const uint32_t count = Read32(file, directory + 24);
  const uint32_t table = Read32(file, directory + 32);
  if (count == 0) return true;
  uint32_t first = 0;
  // The product is tested in 64 bits first: 0x40000000 names would make count * 4 wrap to 0, and
  // an empty range would pass.
  if (uint64_t(count) * 4 > UINT32_MAX || !PeRvaToOffset(image, file, table, count * 4, &first))
    return Fail(error, "the export name table lies outside the file");
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    // On failure the names read before the damaged one stay in `names`.
    if (!ReadNameAt(image, file, Read32(file, uint64_t(first) + uint64_t(i) * 4), "an export name", &name, error))
      return false;
    names->push_back(name);
  }
  return true;
}

bool ReadPeImportedLibraries(const PeImage& image, PeBytes file, std::vector<std::string>* names,
                             std::string* error) {
  names->clear();
  if (image.directories.size() <= kPeDirectoryImport ||
      image.directories[kPeDirectoryImport].virtualAddress == 0)
    return true;
  // Descriptors of 20 bytes, ended by one whose name and first thunk are 0.
  constexpr uint32_t kMaxImportedLibraries = 4096;
  // Held in 64 bits so that stepping past the last 32-bit address is noticed instead of starting
  // again at 0.
  uint64_t rva = image.directories[kPeDirectoryImport].virtualAddress;
  for (uint32_t index = 0; index < kMaxImportedLibraries; ++index, rva += 20) {
    uint32_t descriptor = 0;
    if (rva > UINT32_MAX || !PeRvaToOffset(image, file, uint32_t(rva), 20, &descriptor))
      return Fail(error, "the import directory lies outside the file");
    const uint32_t nameRva = Read32(file, uint64_t(descriptor) + 12);
    // Both fields must be 0 to end the list; a descriptor with only its name missing goes on to
    // ReadNameAt.
    if (nameRva == 0 && Read32(file, uint64_t(descriptor) + 16) == 0) return true;
    std::string name;
    if (!ReadNameAt(image, file, nameRva, "an imported library's name", &name, error)) return false;
    names->push_back(name);
  }
  // Reached when 4096 descriptors went by without an ending one.
  return Fail(error, "the import directory does not end");
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* error) {
  bytes->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail(error, "cannot open '" + path + "'");
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    // The vector never holds more than `limit`, so the subtraction cannot wrap. Testing before the
    // insert keeps it that way, and a file of exactly `limit` bytes passes.
    if (got > limit - bytes->size()) {
      ok = Fail(error, "'" + path + "' is larger than " + std::to_string(limit) + " bytes");
      break;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
    // A short read means either the end of the file or an error, and only ferror tells them apart.
    if (got < sizeof chunk) {
      if (std::ferror(file)) ok = Fail(error, "cannot read '" + path + "'");
      break;
    }
  }
  std::fclose(file);
  // A caller never sees part of a file after a failure.
  if (!ok) bytes->clear();
  return ok;
}

// The mapping is null when the bytes were read into `copy_`, which frees itself.
MappedFile::~MappedFile() {
#ifndef _WIN32
  if (mapping_) munmap(mapping_, mappedSize_);
#endif
}

bool MappedFile::Open(const std::string& path, size_t limit, std::string* error) {
#ifndef _WIN32
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return Fail(error, "cannot open '" + path + "'");
  struct stat status;
  // Directories, pipes and devices are turned away here, since their reported size says nothing
  // about bytes that could be mapped.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return Fail(error, "'" + path + "' is not a regular file");
  }
  if (uint64_t(status.st_size) > limit) {
    close(descriptor);
    return Fail(error, "'" + path + "' is larger than " + std::to_string(limit) + " bytes");
  }
  const size_t size = size_t(status.st_size);
  // mmap refuses a length of zero, so an empty file takes the reading path below.
  if (size > 0) {
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapping != MAP_FAILED) {
      // A mapping outlives its descriptor, so nothing needs to keep the file open.
      close(descriptor);
      mapping_ = mapping;
      mappedSize_ = size;
      bytes_ = PeBytes{static_cast<const uint8_t*>(mapping), size};
      return true;
    }
  }
  close(descriptor);
#endif
  // Reached on Windows, for an empty file and when mapping fails; the file is opened afresh by its
  // path.
  if (!ReadWholeFile(path, limit, &copy_, error)) return false;
  bytes_ = PeBytes{copy_.data(), copy_.size()};
  return true;
}
