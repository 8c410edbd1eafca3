// A reader of PE files (Windows executables and libraries, 32- and 64-bit,
// any machine): headers, sections, data directories, resources and export
// names. The file is outside input: every offset, length and count is
// checked against the bytes given, and a damaged file is refused with a
// message, never read past its end. Nothing here needs Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : uint16_t {
  kPeMachineI386 = 0x014C,
  kPeMachineAmd64 = 0x8664,
  kPeMachineArm64 = 0xAA64,
  kPeMachineArmNt = 0x01C4,
};

enum : uint32_t {
  kPeDirectoryExport = 0,
  kPeDirectoryImport = 1,
  kPeDirectoryResource = 2,
  kPeResourceVersion = 16,  // RT_VERSION
};

struct PeSection {
  std::string name;  // up to 8 characters
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawOffset = 0;  // where the section's bytes are in the file
  uint32_t rawSize = 0;
};

struct PeDirectory {
  uint32_t virtualAddress = 0;
  uint32_t size = 0;
};

struct PeImage {
  uint16_t machine = 0;
  bool pe32Plus = false;  // the 64-bit optional header
  uint16_t characteristics = 0;
  std::vector<PeSection> sections;
  std::vector<PeDirectory> directories;  // as many as the header declares, at most 16
};

// A view of the file's bytes; the reader never keeps it.
struct PeBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Reads the headers. False, with the reason in `error`, when the bytes are
// not a PE file or its headers lie outside them.
bool ParsePeImage(PeBytes file, PeImage* image, std::string* error);

// The file offset of `length` bytes at relative virtual address `rva`:
// true only when they lie wholly within one section's bytes in the file.
bool PeRvaToOffset(const PeImage& image, PeBytes file, uint32_t rva, uint32_t length,
                   uint32_t* offset);

// Where one resource's data is in the file.
struct PeResource {
  uint32_t type = 0;
  uint32_t name = 0;      // the numeric name, or 0 for a named one
  uint32_t language = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Every resource whose type has the numeric id `type`, in directory order
// (names, then languages). Resources with named types are skipped; so are
// entries that point outside the file or back into a directory already
// visited. False, with the reason, when the resource directory itself is
// unreadable; true with an empty list when the file has no such resource.
bool FindPeResources(const PeImage& image, PeBytes file, uint32_t type,
                     std::vector<PeResource>* found, std::string* error);

// The names the file exports, in the order of its name table. False, with
// the reason, when the export directory is damaged; true with an empty list
// when the file exports nothing by name.
bool ReadPeExportNames(const PeImage& image, PeBytes file, std::vector<std::string>* names,
                       std::string* error);

// The DLLs the file imports from, as its import directory names them.
// False, with the reason, when the import directory is damaged or does not
// end; true with an empty list when the file imports nothing.
bool ReadPeImportedLibraries(const PeImage& image, PeBytes file, std::vector<std::string>* names,
                             std::string* error);

// Reads a whole file, at most `limit` bytes. False with the reason.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* error);

// A file's bytes for the reader: mapped read-only where the system allows
// (a large program costs no copy), else read whole.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False with the reason when the file cannot be opened or is not a
  // regular file of at most `limit` bytes.
  bool Open(const std::string& path, size_t limit, std::string* error);
  PeBytes bytes() const { return bytes_; }

 private:
  PeBytes bytes_;
  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::vector<uint8_t> copy_;
};
