#include "host/version/host_signatures.h"

#include "plugin/interface_tables.h"

namespace {

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// The text equals the name or is a non-empty beginning of it.
bool BeginsName(const char* text, const char* name) {
  if (!*text) return false;
  for (; *text; ++text, ++name) {
    // A text that goes on after the name has ended fails, so "PM65" is not taken by the "PM6" row.
    if (!*name || Lower(uint8_t(*text)) != Lower(uint8_t(*name))) return false;
  }
  return true;
}

}  // namespace

uint32_t SignatureForInternalName(const char* text) {
  if (!text) return 0;
  for (const HostName& row : kHostNames)
    if (BeginsName(text, row.internalName)) return row.signature;
  return 0;
}

std::vector<uint32_t> FamiliesOfSignature(uint32_t signature) {
  std::vector<uint32_t> families;
  if (signature == 0) return families;
  size_t runStart = 0;
  for (size_t i = 0; i < size_t(kHostFamilySlots); ++i) {
    if (kHostFamilies[i] == 0) {
      runStart = i + 1;
    } else if (kHostFamilies[i] == signature) {
      // Every query from the run's start up to this slot reaches it.
      for (size_t q = runStart; q <= i; ++q) {
        bool seen = false;
        for (uint32_t f : families) seen = seen || f == kHostFamilies[q];
        if (!seen) families.push_back(kHostFamilies[q]);
      }
    }
  }
  return families;
}
