// Reads the parts of a Windows PE file (a DLL or program) that the host and
// the tests look at, from the file's bytes alone, on any system: the header,
// the sections, the names it exports and the DLLs it imports from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeSection {
  std::string name;
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawOffset = 0;
  uint32_t rawSize = 0;
};

struct PeFile {
  std::vector<uint8_t> bytes;
  uint16_t machine = 0;          // 0x014C: 32-bit x86
  uint16_t characteristics = 0;  // 0x2000: a DLL
  bool pe32Plus = false;         // a 64-bit image
  uint32_t timeStamp = 0;
  struct Directory {
    uint32_t address = 0;
    uint32_t size = 0;
  };
  std::vector<Directory> directories;  // export, import, resource, ...
  std::vector<PeSection> sections;
};

constexpr uint16_t kPeMachineI386 = 0x014C;
constexpr uint16_t kPeFileDll = 0x2000;
constexpr int kPeExportDirectory = 0;
constexpr int kPeImportDirectory = 1;
constexpr int kPeResourceDirectory = 2;

// Parses `bytes` as a PE file. False and a message for anything that is not
// a well-formed PE file; every offset is checked against the file's size.
bool ParsePeFile(std::vector<uint8_t> bytes, PeFile* file, std::string* error);
bool ReadPeFile(const std::string& path, PeFile* file, std::string* error);

// The file offset of a relative virtual address, or -1 when no section
// holds `length` bytes from there.
int64_t PeOffsetOf(const PeFile& file, uint32_t address, uint32_t length = 1);

// The names in the export table, in the table's (sorted) order.
bool PeExportNames(const PeFile& file, std::vector<std::string>* names, std::string* error);
// The DLLs named in the import table, as written there.
bool PeImportedLibraries(const PeFile& file, std::vector<std::string>* names, std::string* error);
