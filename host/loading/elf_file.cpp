/*
 * Reads 32-bit and 64-bit ELF files as plain bytes, with no help from the system loader.
 * ReadLayout checks the header and notes where the two tables lie; CheckElfLoadable then walks the
 * program headers, and ReadElfSection the section headers. Offsets and lengths found in the file
 * are held against its size before they are used to read or allocate. ModuleFilePath stands apart
 * and only settles which path a module name means.
 */
#include "host/loading/elf_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// The parts of the ELF layout we read; offsets as the format gives them.
struct ElfLayout {
  bool is64 = false;
  uint64_t fileSize = 0;
  // For each table: its start in the file, the bytes of one entry and the number of entries, "ph"
  // for program headers and "sh" for section headers. shstrndx is the index of the section that
  // holds the section names.
  uint64_t phoff = 0, shoff = 0;
  uint32_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0, shstrndx = 0;
};

// The size is taken once, on construction, and bounds every later Read. A Read delivers all the
// bytes asked for or returns false.
class File {
 public:
  explicit File(const std::string& path) : stream_(path, std::ios::binary) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
      regular_ = S_ISREG(status.st_mode);
      size_ = uint64_t(status.st_size);
    }
  }
  // On Linux a stream can open a directory too, so the stream's state alone is not enough.
  bool opened() const { return bool(stream_) && regular_; }
  uint64_t size() const { return size_; }
  bool Read(uint64_t offset, void* buffer, uint64_t length) {
    // Subtracting avoids overflow: offset 8 plus length 2^64 - 1 would wrap to 7 and seem to fit.
    if (offset > size_ || length > size_ - offset) return false;
    // An earlier short read leaves the fail bit set, which would make the seek and the read do
    // nothing.
    stream_.clear();
    stream_.seekg(std::streamoff(offset));
    stream_.read(static_cast<char*>(buffer), std::streamsize(length));
    return uint64_t(stream_.gcount()) == length;
  }

 private:
  std::ifstream stream_;
  bool regular_ = false;
  uint64_t size_ = 0;
};

// Little-endian fields: the only byte order our modules are built in.
uint64_t Field(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  // Starts at the highest byte: 34 12 gives 0x12, then 0x12 << 8 | 0x34 = 0x1234.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

bool Within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

bool ReadLayout(File& file, ElfLayout* elf, std::string* error) {
  if (!file.opened()) {
    *error = "it is not a readable regular file";
    return false;
  }
  uint8_t header[64] = {};
  elf->fileSize = file.size();
  // 52 bytes is the whole 32-bit header. The longer 64-bit one is read only after the class byte
  // within these asks for it.
  if (!file.Read(0, header, 52) || std::memcmp(header, "\x7f" "ELF", 4) != 0) {
    *error = "it is not an ELF file";
    return false;
  }
  if (header[5] != 1) {
    *error = "it is an ELF file of the other byte order";
    return false;
  }
  elf->is64 = header[4] == 2;
  if (elf->is64 && !file.Read(0, header, 64)) {
    *error = "its ELF header is cut short";
    return false;
  }
  // Addresses and offsets take 8 bytes instead of 4 here, which moves the fields after them.
  if (elf->is64) {
    elf->phoff = Field(header + 32, 8);
    elf->shoff = Field(header + 40, 8);
    elf->phentsize = uint32_t(Field(header + 54, 2));
    elf->phnum = uint32_t(Field(header + 56, 2));
    elf->shentsize = uint32_t(Field(header + 58, 2));
    elf->shnum = uint32_t(Field(header + 60, 2));
    elf->shstrndx = uint32_t(Field(header + 62, 2));
  } else {
    elf->phoff = Field(header + 28, 4);
    elf->shoff = Field(header + 32, 4);
    elf->phentsize = uint32_t(Field(header + 42, 2));
    elf->phnum = uint32_t(Field(header + 44, 2));
    elf->shentsize = uint32_t(Field(header + 46, 2));
    elf->shnum = uint32_t(Field(header + 48, 2));
    elf->shstrndx = uint32_t(Field(header + 50, 2));
  }
  return true;
}

}  // namespace

bool CheckElfLoadable(const std::string& path, std::string* error) {
  File file(path);
  ElfLayout elf;
  std::string why;
  if (!ReadLayout(file, &elf, &why)) {
    *error = "cannot load " + path + ": " + why;
    return false;
  }
  const uint32_t minimum = elf.is64 ? 56 : 32;
  // Entries may be longer than the part read here, so the walk steps by phentsize. Both factors
  // are 16-bit fields, so their 64-bit product cannot overflow.
  if (elf.phnum == 0 || elf.phentsize < minimum ||
      !Within(elf.phoff, uint64_t(elf.phnum) * elf.phentsize, elf.fileSize)) {
    *error = "cannot load " + path + ": its program headers lie outside the file (cut short?)";
    return false;
  }
  for (uint32_t i = 0; i < elf.phnum; ++i) {
    uint8_t entry[56];
    if (!file.Read(elf.phoff + uint64_t(i) * elf.phentsize, entry, minimum)) {
      *error = "cannot load " + path + ": its program headers cannot be read";
      return false;
    }
    const uint32_t type = uint32_t(Field(entry, 4));
    const uint64_t offset = elf.is64 ? Field(entry + 8, 8) : Field(entry + 4, 4);
    const uint64_t fileBytes = elf.is64 ? Field(entry + 32, 8) : Field(entry + 16, 4);
    // Loadable segments and the dynamic section are mapped and read.
    const bool mapped = type == 1 || type == 2;
    // Only the bytes stored in the file count. A segment may be larger in memory, as zero-filled
    // data is. In a file of 5000 bytes, a segment of 2000 at offset 4096 reaches 6096 and is
    // refused.
    if (mapped && !Within(offset, fileBytes, elf.fileSize)) {
      *error = "cannot load " + path + ": the file is " + std::to_string(elf.fileSize) +
               " bytes, and a segment it declares reaches to byte " + std::to_string(offset + fileBytes) +
               " (the module is cut short or damaged)";
      return false;
    }
  }
  return true;
}

bool ReadElfSection(const std::string& path, const std::string& name, std::vector<uint8_t>* bytes,
                    bool* missing, std::string* error) {
  *missing = false;
  File file(path);
  ElfLayout elf;
  std::string why;
  if (!ReadLayout(file, &elf, &why)) {
    *error = why;
    return false;
  }
  const uint32_t entrySize = elf.is64 ? 64 : 40;
  if (elf.shnum == 0 || elf.shentsize < entrySize || elf.shstrndx >= elf.shnum ||
      !Within(elf.shoff, uint64_t(elf.shnum) * elf.shentsize, elf.fileSize)) {
    *error = "its section headers lie outside the file (cut short?)";
    return false;
  }
  auto section = [&](uint32_t index, uint64_t* nameOffset, uint64_t* type, uint64_t* offset, uint64_t* size) {
    uint8_t entry[64];
    if (!file.Read(elf.shoff + uint64_t(index) * elf.shentsize, entry, entrySize)) return false;
    *nameOffset = Field(entry, 4);
    *type = Field(entry + 4, 4);
    *offset = elf.is64 ? Field(entry + 24, 8) : Field(entry + 16, 4);
    *size = elf.is64 ? Field(entry + 32, 8) : Field(entry + 20, 4);
    return true;
  };
  uint64_t nameOffset = 0, type = 0, namesOffset = 0, namesSize = 0;
  // The limit of 2^24 bytes (16 MiB) keeps a damaged size field from causing a huge allocation.
  if (!section(elf.shstrndx, &nameOffset, &type, &namesOffset, &namesSize) ||
      !Within(namesOffset, namesSize, elf.fileSize) || namesSize > (uint64_t(1) << 24)) {
    *error = "its section names lie outside the file (cut short?)";
    return false;
  }
  // The extra zero ends the last name even if the table does not, so the comparison below stays
  // inside the vector.
  std::vector<char> names(size_t(namesSize) + 1, 0);
  if (!file.Read(namesOffset, names.data(), namesSize)) {
    *error = "its section names cannot be read";
    return false;
  }
  for (uint32_t i = 0; i < elf.shnum; ++i) {
    uint64_t offset = 0, size = 0;
    if (!section(i, &nameOffset, &type, &offset, &size)) break;
    // A name is found by its offset into the table: in "\0.text\0.data\0", offset 7 is ".data".
    // The first section with a matching name is taken.
    if (nameOffset >= namesSize || name != names.data() + nameOffset) continue;
    // SHT_NOBITS holds nothing in the file.
    if (type == 8 || !Within(offset, size, elf.fileSize) || size > (uint64_t(1) << 24)) {
      *error = "its section " + name + " lies outside the file (cut short?)";
      return false;
    }
    // Replaces whatever the vector held, so a caller can reuse it. An empty section succeeds with
    // no bytes.
    bytes->assign(size_t(size), 0);
    if (size > 0 && !file.Read(offset, bytes->data(), size)) {
      *error = "its section " + name + " cannot be read";
      return false;
    }
    return true;
  }
  *missing = true;
  *error = "it has no section " + name;
  return false;
}

// "filter.so" becomes "./filter.so", because dlopen searches the library path for a name without a
// slash. An empty path comes back unchanged.
std::string ModuleFilePath(const std::string& path) {
  if (path.empty() || path.find('/') != std::string::npos) return path;
#ifdef _WIN32
  // A backslash or a drive letter ("C:filter.dll") also names a place on Windows.
  if (path.find('\\') != std::string::npos || path.find(':') != std::string::npos) return path;
#endif
  return "./" + path;
}
