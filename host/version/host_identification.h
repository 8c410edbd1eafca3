// What a filter module's host identification reads from a program file:
// the InternalName (through the first translation's string table, else the
// first "InternalName" in the ANSI texts of the block), the first
// translation, dwFileOS and its OS kind, the signature and its families.
// Read through the platform's version calls, as the module reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ProgramIdentification {
  std::optional<std::string> internalName;
  std::optional<uint32_t> translation;  // language << 16 | code page
  std::optional<uint32_t> fileOS;       // dwFileOS of the fixed information
  uint8_t osKind = 0;                   // 0 without fixed information
  uint32_t signature = 0;               // 0: none
  // The family queries the program answers as a member of; none without
  // fixed information.
  std::vector<uint32_t> families;
  // The block is this large; a module reads none of 32768 bytes or more
  // (and then knows nothing of the program).
  uint32_t blockSize = 0;
};

constexpr uint32_t kMaxModuleVersionBlock = 32767;

enum class IdentificationResult {
  Read,
  NoFile,       // cannot be opened or read
  NotPe,        // not a PE file
  NoVersion,    // a PE file without (readable) version information
};

// Reads `path`. Anything but Read leaves `out` empty, with the reason in
// `error`.
IdentificationResult IdentifyProgramFile(const std::string& path, ProgramIdentification* out,
                                         std::string* error);
