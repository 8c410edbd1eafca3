/*
 * Runs ParseTerminology over a hand-laid resource and checks the suite, event, parameters and
 * enumerations it yields. The layout is a nested sequence of counts and length-prefixed strings
 * without an index, so one wrong count shifts the reading of what follows; the tests therefore cut
 * the block at each length and falsify its counts one at a time. A second block, built inline,
 * holds the classes, operators and further suite that have to be read through to reach the right
 * data.
 */
#include <gtest/gtest.h>

#include "host/loading/plugin_info.h"
#include "support/resource_bytes.h"

namespace {

bool Parse(const std::vector<uint8_t>& bytes, Terminology* out, std::string* error) {
  return ParseTerminology(bytes.data(), bytes.size(), out, error);
}

TEST(Terminology, ReadsTheModulesEventParametersAndEnumerations) {
  const ByteBlock block = ModuleTerminology();
  // The fixed offsets in RefusesBrokenStructure count on this layout; a change to the strings or
  // their number moves them.
  ASSERT_EQ(block.size(), 608u);
  Terminology t;
  std::string error;
  ASSERT_TRUE(Parse(block.bytes(), &t, &error)) << error;
  EXPECT_EQ(t.majorVersion, 1);
  EXPECT_EQ(t.suiteName, "Quill Workshop @Vantro!");
  EXPECT_EQ(t.suiteDescription, "@Vantro!");
  EXPECT_EQ(t.suiteID, FourCharCode("@Vnt"));
  EXPECT_EQ(t.suiteLevel, 1);
  EXPECT_EQ(t.suiteVersion, 1);
  EXPECT_EQ(t.eventName, "Orbisfold");
  EXPECT_EQ(t.eventDescription, "Texture baking filter plug-in");
  EXPECT_EQ(t.eventClass, FourCharCode("@Vnt"));
  EXPECT_EQ(t.eventID, FourCharCode("@Vnt"));
  EXPECT_EQ(t.replyType, FourCharCode("null"));
  EXPECT_EQ(t.directParameterType, FourCharCode("#ImR"));
  EXPECT_EQ(t.directParameterFlags, 0xB000);

  struct Expected {
    const char* name;
    OSType key, type;
    const char* description;
    uint16_t flags;
  };
  // For the two enumerated parameters the type is the code of an enumeration, mooD or mooI, which
  // the lookups below resolve.
  const Expected parameters[] = {
      {"primtype", FourCharCode("priM"), FourCharCode("mooD"), "prim type", 0x2000},
      {"subdivide", FourCharCode("subD"), FourCharCode("long"), "divide count", 0},
      {"taperratio", FourCharCode("tapE"), FourCharCode("long"), "taper ratio for cylinder", 0},
      {"make template", FourCharCode("makT"), FourCharCode("bool"), "output tamplate image", 0},
      {"entire image", FourCharCode("entI"), FourCharCode("bool"), "filter entire image", 0},
      {"interpolation image", FourCharCode("intM"), FourCharCode("mooI"), "interpolation mode",
       0x2000},
      {"interpolation border", FourCharCode("intW"), FourCharCode("bool"), "interpolation border",
       0},
  };
  ASSERT_EQ(t.parameters.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(t.parameters[i].name, parameters[i].name);
    EXPECT_EQ(t.parameters[i].key, parameters[i].key) << parameters[i].name;
    EXPECT_EQ(t.parameters[i].type, parameters[i].type) << parameters[i].name;
    EXPECT_EQ(t.parameters[i].description, parameters[i].description);
    EXPECT_EQ(t.parameters[i].flags, parameters[i].flags) << parameters[i].name;
  }

  ASSERT_EQ(t.enumerations.size(), 2u);
  const TerminologyEnumeration* types = FindEnumeration(t, FourCharCode("mooD"));
  const TerminologyEnumeration* modes = FindEnumeration(t, FourCharCode("mooI"));
  // Both pointers are dereferenced from here on, so a failed lookup has to end the test.
  ASSERT_TRUE(types && modes);
  ASSERT_EQ(types->enumerators.size(), 3u);
  ASSERT_EQ(modes->enumerators.size(), 3u);
  EXPECT_EQ(types->enumerators[1].name, "sphere");
  EXPECT_EQ(types->enumerators[1].code, FourCharCode("moD1"));
  EXPECT_EQ(types->enumerators[2].description, "bake globe map");
  EXPECT_EQ(modes->enumerators[2].name, "Cubic");
  EXPECT_EQ(modes->enumerators[2].code, FourCharCode("moI2"));
  EXPECT_EQ(modes->enumerators[0].description, "No interpolation");
  // An unknown code gives a null pointer, so callers have to test the result.
  EXPECT_EQ(FindEnumeration(t, FourCharCode("none")), nullptr);
}

TEST(Terminology, RefusesEveryTruncation) {
  const std::vector<uint8_t> whole = ModuleTerminology().bytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    Terminology t;
    std::string error;
    // Even the cut that lacks only the last byte must fail, so the parser may not accept a
    // resource whose final string is incomplete.
    EXPECT_FALSE(Parse(cut, &t, &error)) << "accepted the first " << length << " bytes";
    EXPECT_FALSE(error.empty()) << length;
  }
}

TEST(Terminology, RefusesBrokenStructure) {
  struct Case {
    const char* why;
    size_t offset;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // The offsets follow from the layout. The suite count is at 8 and the first suite at 10; its
  // strings take 24 and 9 bytes, its code 4, its level and version 2 each, which puts the event
  // count at 51. The parameter count is at 115, the enumeration count at 419 and the first
  // enumerator count, after a 4-byte code, at 425. Counts are signed and little-endian, so the
  // bytes 00 80 mean -32768. With a count of 8, the eighth parameter is read from the counts that
  // follow the seventh.
  const Case cases[] = {
      {"first word is not 1", 0, {0, 0}, "not 1"},
      {"major version 2", 2, {2}, "version 2.0"},
      {"no suite", 8, {0, 0}, "no suite"},
      {"negative suite count", 8, {0xFF, 0xFF}, "suite count is negative"},
      {"a suite without events", 51, {0, 0}, "no event"},
      {"a second suite that is not there", 8, {2, 0}, "suite name"},
      {"more parameters than there are", 115, {8, 0}, "needs"},
      {"negative parameter count", 115, {0x00, 0x80}, "parameter count is negative"},
      {"a third enumeration that is not there", 419, {3, 0}, "enumeration"},
      {"an enumerator more than there are", 425, {4, 0}, "enumerator"},
  };
  const std::vector<uint8_t> good = ModuleTerminology().bytes();
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    // Overwrites in place and keeps the block's size, so a refusal comes from the changed field
    // and not from a shorter input.
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(c.offset));
    Terminology t;
    std::string error;
    EXPECT_FALSE(Parse(bytes, &t, &error)) << c.why;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
  }
}

// Only the first suite's event and enumerations are kept, yet the rest must be parsed field by
// field, because no stored size allows a jump over it.
TEST(Terminology, ReadsPastClassesOperatorsAndFurtherSuites) {
  ByteBlock b;
  // Ten bytes of header, ending in the suite count of 2.
  b.Int16(1).Byte(1).Byte(0).Int16(0).Int16(0).Int16(2);
  // First suite: one event, one class with a property and an element, one
  // comparison operator, one enumeration.
  b.Short("First").Short("").Code("SuA1").Int16(1).Int16(1).Int16(1);
  b.Short("Go").Short("").Code("SuA1").Code("Ev01").Code("null").Short("").Int16(0);
  // The last number is the parameter count; the single parameter follows directly.
  b.Code("#ImR").Short("").Int16(0).Int16(1);
  AppendParameter(b, "amount", "amoU", "long", "", 0);
  // The class count comes first and the class's property count last. The property has the same
  // form as an event parameter, and the check for exactly one parameter below shows that it is not
  // taken for one.
  b.Int16(1).Short("thing").Code("thNg").Short("").Int16(1);
  AppendParameter(b, "size", "sizE", "long", "", 0);
  // One element with two key forms: the list inside a list is the deepest nesting here, and a
  // miscount would shift the operator after it.
  b.Int16(1).Code("elEm").Int16(2).Code("indx").Code("name");
  b.Int16(1).Short("equals").Code("=   ").Short("");
  b.Int16(1).Code("enuM").Int16(1);
  AppendEnumerator(b, "one", "one1", "");
  // Second suite: ignored after it is read.
  b.Short("Second").Short("").Code("SuB2").Int16(1).Int16(1).Int16(1);
  b.Short("Other").Short("").Code("SuB2").Code("Ev02").Code("null").Short("").Int16(0);
  b.Code("#ImR").Short("").Int16(0).Int16(0);
  // Zero classes, operators and enumerations. The counts are present even when empty, and the
  // resource ends with them.
  b.Int16(0).Int16(0).Int16(0);

  Terminology t;
  std::string error;
  ASSERT_TRUE(Parse(b.bytes(), &t, &error)) << error;
  EXPECT_EQ(t.suiteName, "First");
  EXPECT_EQ(t.eventName, "Go");
  ASSERT_EQ(t.parameters.size(), 1u);
  EXPECT_EQ(t.parameters[0].key, FourCharCode("amoU"));
  ASSERT_EQ(t.enumerations.size(), 1u);
  EXPECT_EQ(t.enumerations[0].enumerators[0].code, FourCharCode("one1"));
}

}  // namespace
