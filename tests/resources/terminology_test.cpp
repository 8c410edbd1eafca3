/*
 * Checks the terminology resource byte for byte against a hand-written list of its items. The
 * helpers build each item's expected bytes from length-prefixed texts, reversed four-character
 * codes and low-byte-first integers. The first test walks the list from offset 0 to the end, and
 * the second looks again at the boundaries of the largest blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/resource_bytes.h"
#include "resources/terminology.h"

namespace {

using namespace resource_bytes;

// The size is passed explicitly because the resource contains zero bytes, which would end a C
// string early.
std::string Aete() {
  return std::string(reinterpret_cast<const char*>(kAeteResource.data()), kAeteResource.size());
}

// The array references accept only four-character literals, so a mistyped code fails to compile.
// Nothing is padded: "primtype" takes 9 + 4 + 4 + 10 + 2 = 29 bytes.
std::string Parameter(const char* name, const char (&key)[5], const char (&type)[5],
                      const char* description, uint16_t flags) {
  return Short(name) + Code(key) + Code(type) + Short(description) + Int16(flags);
}

std::string Enumerator(const char* name, const char (&code)[5], const char* description) {
  return Short(name) + Code(code) + Short(description);
}

// Offsets are written out as well as implied by the item sizes, so a slip in the list is told
// apart from a fault in the resource.
TEST(Terminology, EveryItemAtItsOffset) {
  struct Item {
    size_t offset;
    const char* what;
    std::string bytes;
  };
  const Item items[] = {
      {0, "resource version", Int16(1)},
      {2, "major version", std::string(1, '\x01')},
      {3, "minor version", std::string(1, '\x00')},
      {4, "language", Int16(0)},
      {6, "script", Int16(0)},
      {8, "suites", Int16(1)},
      {10, "suite name", Short("Quill Workshop @Vantro!")},
      {34, "suite description", Short("@Vantro!")},
      {43, "suite ID", Code("@Vnt")},
      {47, "suite level", Int16(1)},
      {49, "suite version", Int16(1)},
      {51, "events", Int16(1)},
      {53, "event name", Short("Orbisfold")},
      {63, "event description", Short("Texture baking filter plug-in")},
      {93, "event class", Code("@Vnt")},
      {97, "event ID", Code("@Vnt")},
      {101, "reply type", Code("null")},
      {105, "reply description", Short("")},
      {106, "reply flags", Int16(0)},
      {108, "direct parameter type", Code("#ImR")},
      {112, "direct parameter description", Short("")},
      {113, "direct parameter flags", Int16(0xB000)},
      {115, "parameters", Int16(7)},
      {117, "the seven parameters",
       Parameter("primtype", "priM", "mooD", "prim type", 0x2000) +
           Parameter("subdivide", "subD", "long", "divide count", 0) +
           Parameter("taperratio", "tapE", "long", "taper ratio for cylinder", 0) +
           Parameter("make template", "makT", "bool", "output tamplate image", 0) +
           Parameter("entire image", "entI", "bool", "filter entire image", 0) +
           Parameter("interpolation image", "intM", "mooI", "interpolation mode", 0x2000) +
           Parameter("interpolation border", "intW", "bool", "interpolation border", 0)},
      {415, "classes", Int16(0)},
      {417, "comparison operators", Int16(0)},
      {419, "enumerations", Int16(2)},
      {421, "enumeration mooD",
       Code("mooD") + Int16(3) + Enumerator("cylinder", "moD0", "bake cylinder or cone") +
           Enumerator("sphere", "moD1", "bake sphere") +
           Enumerator("globe", "moD2", "bake globe map")},
      {510, "enumeration mooI",
       Code("mooI") + Int16(3) + Enumerator("None", "moI0", "No interpolation") +
           Enumerator("Linear", "moI1", "Bilinear interpolation") +
           Enumerator("Cubic", "moI2", "Bicubic interpolation")},
  };

  const std::string aete = Aete();
  // Stops here on a wrong size, since substr throws when its start lies past the end.
  ASSERT_EQ(aete.size(), 608u);
  size_t at = 0;
  for (const Item& item : items) {
    // The suite name, for example, starts at 10 and takes 1 + 23 bytes, so the next item must be
    // listed at 34.
    ASSERT_EQ(at, item.offset) << item.what << ": the expected items themselves";
    EXPECT_EQ(Hex(aete.substr(at, item.bytes.size())), Hex(item.bytes)) << item.what;
    at += item.bytes.size();
  }
  // Shows that the list covers the resource to its last byte.
  EXPECT_EQ(at, 608u);
}

// The sizes are differences of offsets: 415 - 117 = 298, 510 - 421 = 89 and 608 - 510 = 98.
TEST(Terminology, ParametersSpan298BytesAndEnumerations89And98) {
  // The sizes the offsets imply, checked once more from the items' ends.
  const std::string aete = Aete();
  EXPECT_EQ(Hex(aete.substr(415 - 2, 2)), Hex(Int16(0)));        // last parameter's flags
  EXPECT_EQ(Hex(aete.substr(421, 4)), Hex(Code("mooD")));
  EXPECT_EQ(Hex(aete.substr(510, 4)), Hex(Code("mooI")));
  // A length byte and 21 characters make 22 bytes, so this text must end the resource exactly.
  EXPECT_EQ(aete.substr(608 - 22), Short("Bicubic interpolation"));
}

}  // namespace
