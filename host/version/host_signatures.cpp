/*
 * Maps an internal name to a signature, and a signature to the family queries that accept it. Both
 * lookups walk constant tables from the front, so the order of the rows and the zeros between runs
 * decide the results.
 */
#include "host/version/host_signatures.h"

#include "plugin/host_api.h"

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

// A short text can begin several names and gets the first of them: "Photo" yields 'Mprn', not
// 'PHUT' or '8BIM'. Moving a row can therefore change results.
const std::vector<HostSignatureName> kHostSignatureNames = {
    {"CorelDrw", FourCharCode("Cdrw")},
    {"PhotoPnt", FourCharCode("Mprn")},
    {"DeBabelizer Pro", FourCharCode("BABL")},
    {"Adobe After Effects", FourCharCode("FXTC")},
    {"Adobe Illustrator", FourCharCode("ART5")},
    {"PM5", FourCharCode("ALD5")},
    {"PM6", FourCharCode("ALD6")},
    {"PM65", FourCharCode("AD65")},
    {"PhotoDeluxe", FourCharCode("PHUT")},
    {"Photoshp", FourCharCode("8BIM")},
    {"Adobe Premiere", FourCharCode("PrMr")},
};

const std::vector<uint32_t> kHostSignatureFamilies = {
    FourCharCode("Cdrw"), 0, FourCharCode("Mprn"), 0, FourCharCode("BABL"), 0,
    FourCharCode("FXTC"), 0, FourCharCode("ART3"), FourCharCode("ARTZ"), FourCharCode("ARTY"),
    FourCharCode("ART5"), 0, FourCharCode("ALD5"), FourCharCode("ALD6"), FourCharCode("AD65"), 0,
    FourCharCode("PHUT"), 0, FourCharCode("8BIM"), 0, FourCharCode("PrMr"), 0,
};

uint32_t SignatureForInternalName(const char* text) {
  if (!text) return 0;
  for (const HostSignatureName& row : kHostSignatureNames)
    if (BeginsName(text, row.internalName)) return row.signature;
  return 0;
}

std::vector<uint32_t> FamiliesOfSignature(uint32_t signature) {
  std::vector<uint32_t> families;
  if (signature == 0) return families;
  size_t runStart = 0;
  for (size_t i = 0; i < kHostSignatureFamilies.size(); ++i) {
    if (kHostSignatureFamilies[i] == 0) {
      runStart = i + 1;
    } else if (kHostSignatureFamilies[i] == signature) {
      // Every query from the run's start up to this slot reaches it.
      for (size_t q = runStart; q <= i; ++q) {
        bool seen = false;
        // Keeps the result free of duplicates if a slot value is met again.
        for (uint32_t f : families) seen = seen || f == kHostSignatureFamilies[q];
        if (!seen) families.push_back(kHostSignatureFamilies[q]);
      }
    }
  }
  return families;
}

uint8_t OsKindOfFileOS(uint32_t fileOS) {
  if (fileOS == 0x00040000) return 10;
  if (fileOS == 0x00000001) return 11;
  return 12;
}
