// Host identification's tables: the InternalName rows, the OS kind of a
// version's FILEOS, and the families.
#include <gtest/gtest.h>

#include "plugin/host_api.h"
#include "plugin/host_identity.h"

namespace {

TEST(HostSignatureFromName, TakesTheFirstRowTheTextEqualsOrBegins) {
  struct Case {
    const char* text;
    const char* signature;  // "" for none
  };
  const Case cases[] = {
      {"Adobe Premiere", "PrMr"},
      {"ADOBE premiere", "PrMr"},            // letter case is ignored
      {"Adobe Premiere Pro", ""},            // goes on past the row's name
      {"PM65", "AD65"},                      // "PM6" is no beginning of it
      {"PM6", "ALD6"},
      {"pm5", "ALD5"},
      {"PM", "ALD5"},                        // the first row it begins
      {"Adobe", "FXTC"},                     // the first word alone
      {"Photo", "Mprn"},                     // "PhotoPnt" comes before "PhotoDeluxe"
      {"Photoshp", "8BIM"},
      {"Adobe Photoshop", ""},
      {"PM65X", ""},
      {"CorelDrw", "Cdrw"},
      {"DeBabelizer Pro", "BABL"},
      {"Adobe Illustrator", "ART5"},
      {"t32.exe", ""},
      {"", ""},                              // an empty text matches no row
  };
  for (const Case& c : cases) {
    const uint32_t expected = c.signature[0] ? FourCharCode(*reinterpret_cast<const char(*)[5]>(c.signature)) : 0;
    EXPECT_EQ(HostSignatureFromName(c.text), expected) << '"' << c.text << '"';
  }
}

TEST(OsKindFromFileOS, NtAndWindows16AreKnownAndEverythingElseIsTwelve) {
  EXPECT_EQ(OsKindFromFileOS(0x00040000), 10);
  EXPECT_EQ(OsKindFromFileOS(0x00000001), 11);
  EXPECT_EQ(OsKindFromFileOS(0x00040004), 12);  // NT and 32-bit Windows together
  EXPECT_EQ(OsKindFromFileOS(0), 12);
}

TEST(HostTables, FamiliesEndWithZeroSlotsAndEveryNamedSignatureIsInOne) {
  EXPECT_EQ(kHostFamilies[kHostFamilySlots - 1], 0u);
  for (const HostName& row : kHostNames) {
    bool found = false;
    for (uint32_t slot : kHostFamilies) found = found || slot == row.signature;
    EXPECT_TRUE(found) << row.internalName;
  }
}

}  // namespace
