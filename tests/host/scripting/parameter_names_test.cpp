/*
 * Checks how an assignment typed as name=value becomes a descriptor item. A terminology supplies
 * the names, keys, types and enumerations: three tests parse the module's own, and the last builds
 * a small one by hand. Each test passes ApplyNamedParameter a terminology, an assignment and a
 * descriptor, then examines the resulting items or the error text.
 */
#include <gtest/gtest.h>

#include "host/codes/four_char_code.h"
#include "host/scripting/parameter_names.h"
#include "support/resource_bytes.h"

namespace {

// Uses EXPECT_TRUE because an ASSERT needs a function returning void. If parsing fails, the
// failure is recorded and the calling test still goes on with whatever t holds.
Terminology ModuleTerms() {
  const std::vector<uint8_t> bytes = ModuleTerminology().bytes();
  Terminology t;
  std::string error;
  EXPECT_TRUE(ParseTerminology(bytes.data(), bytes.size(), &t, &error)) << error;
  return t;
}

TEST(ParameterNames, ResolvesNamesAndValuesThroughTheTerminology) {
  // Only the fields that belong to the row's type are compared; the others are fillers.
  struct Case {
    const char* assignment;
    const char* key;
    DescriptorTypeID type;
    int32_t integer;
    bool boolean;
    const char* enumType;
    const char* enumValue;
  };
  // Names match in any case and with spaces around the equals sign, and a key such as subD works
  // in place of its name. Enumeration values go by name or code: GLOBE gives moD2, and moD0 stands
  // for itself. Booleans also accept words such as off and YES, and the digit 0.
  const Case cases[] = {
      {"taperratio=40", "tapE", typeInteger, 40, false, nullptr, nullptr},
      {"SubDivide = 24", "subD", typeInteger, 24, false, nullptr, nullptr},
      {"subD=7", "subD", typeInteger, 7, false, nullptr, nullptr},  // by key
      {"taperratio=0", "tapE", typeInteger, 0, false, nullptr, nullptr},  // the range's ends
      {"subdivide=1", "subD", typeInteger, 1, false, nullptr, nullptr},
      {"primtype=sphere", "priM", typeEnumerated, 0, false, "mooD", "moD1"},
      {"primtype=GLOBE", "priM", typeEnumerated, 0, false, "mooD", "moD2"},
      {"primtype=moD0", "priM", typeEnumerated, 0, false, "mooD", "moD0"},
      {"interpolation image=Cubic", "intM", typeEnumerated, 0, false, "mooI", "moI2"},
      {"Interpolation Image=linear", "intM", typeEnumerated, 0, false, "mooI", "moI1"},
      {"make template=true", "makT", typeBoolean, 0, true, nullptr, nullptr},
      {"entire image=off", "entI", typeBoolean, 0, false, nullptr, nullptr},
      {"interpolation border=YES", "intW", typeBoolean, 0, true, nullptr, nullptr},
      {"interpolation border=0", "intW", typeBoolean, 0, false, nullptr, nullptr},
  };
  const Terminology t = ModuleTerms();
  for (const Case& c : cases) {
    Descriptor d;
    std::string error;
    ASSERT_TRUE(ApplyNamedParameter(t, c.assignment, &d, &error)) << c.assignment << ": " << error;
    ASSERT_EQ(d.items.size(), 1u) << c.assignment;
    const DescriptorItem& item = d.items[0];
    EXPECT_EQ(DisplayFourCharCode(item.key), c.key) << c.assignment;
    EXPECT_EQ(item.type, c.type) << c.assignment;
    if (c.type == typeInteger) {
      EXPECT_EQ(item.integer, c.integer) << c.assignment;
    }
    if (c.type == typeBoolean) {
      EXPECT_EQ(item.boolean, c.boolean) << c.assignment;
    }
    // The guard is needed because enumType and enumValue are null in the other rows and cannot be
    // compared as text.
    if (c.type == typeEnumerated) {
      EXPECT_EQ(DisplayFourCharCode(item.enumType), c.enumType) << c.assignment;
      EXPECT_EQ(DisplayFourCharCode(item.enumValue), c.enumValue) << c.assignment;
    }
  }
}

TEST(ParameterNames, RefusesWhatTheTerminologyDoesNotAllow) {
  struct Case {
    const char* assignment;
    const char* message;  // part of the expected error
  };
  // The message shows which check refused the input. 2147483648 is one more than an int32_t can
  // hold, so it fails as a number before any range is considered. -3 is a proper number and gets
  // the range message, while a lone minus sign does not.
  const Case cases[] = {
      {"taperratio", "not of the form name=value"},
      {"taper=40", "unknown parameter \"taper\"; the parameters are: primtype, subdivide, "
                   "taperratio, make template, entire image, interpolation image, "
                   "interpolation border"},
      {"=3", "unknown parameter \"\""},
      {"tape=40", "unknown parameter"},  // a key must match exactly
      {"taperratio=", "takes a whole number, not \"\""},
      {"taperratio=4x", "takes a whole number"},
      {"taperratio=40.5", "takes a whole number"},
      {"taperratio=2147483648", "takes a whole number"},
      {"subdivide=-", "takes a whole number"},
      // Outside the range the host pins into: refused with the range.
      {"subdivide=-3", "parameter \"subdivide\" takes a whole number from 1 to 24, not -3"},
      {"subD=25", "from 1 to 24, not 25"},
      {"taperratio=101", "parameter \"taperratio\" takes a whole number from 0 to 100, not 101"},
      {"make template=maybe", "takes true or false"},
      {"primtype=cone", "takes one of cylinder (moD0), sphere (moD1), globe (moD2), not \"cone\""},
      {"primtype=moI1", "takes one of"},  // a code of the other enumeration
      {"primtype=MOD1", "takes one of"},  // codes are exact
      {"interpolation image=bicubic", "None (moI0), Linear (moI1), Cubic (moI2)"},
  };
  const Terminology t = ModuleTerms();
  for (const Case& c : cases) {
    Descriptor d;
    std::string error;
    EXPECT_FALSE(ApplyNamedParameter(t, c.assignment, &d, &error)) << c.assignment;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.assignment << ": " << error;
    // A refused assignment must leave the descriptor as it was, here empty, with no half-made item
    // added.
    EXPECT_TRUE(d.items.empty()) << c.assignment;
  }
}

TEST(ParameterNames, ReplacesTheItemWhereItStandsAndAddsNewOnesAtTheEnd) {
  const Terminology t = ModuleTerms();
  Descriptor d;
  // An unrelated item, placed between the two parameters to show that assignments neither move nor
  // change what they do not name.
  DescriptorItem other;
  other.key = FourCharCode("Zzzz");
  other.type = typeText;
  other.text = "kept";
  std::string error;
  ASSERT_TRUE(ApplyNamedParameter(t, "primtype=sphere", &d, &error)) << error;
  d.items.push_back(other);
  ASSERT_TRUE(ApplyNamedParameter(t, "subdivide=4", &d, &error)) << error;
  // priM is already at index 0, so it changes there from moD1 to moD2. subD was new and went in
  // after the unrelated item, at index 2.
  ASSERT_TRUE(ApplyNamedParameter(t, "primtype=globe", &d, &error)) << error;
  ASSERT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.items[0].key, FourCharCode("priM"));
  EXPECT_EQ(d.items[0].enumValue, FourCharCode("moD2"));
  EXPECT_EQ(d.items[1].text, "kept");
  EXPECT_EQ(d.items[2].key, FourCharCode("subD"));

  // An item of the key with another type is replaced whole.
  d.items[2].type = typeText;
  // This text must be gone after the next assignment. Setting only the type and the integer would
  // leave "four" behind in the item.
  d.items[2].text = "four";
  ASSERT_TRUE(ApplyNamedParameter(t, "subdivide=5", &d, &error)) << error;
  EXPECT_EQ(d.items[2].type, typeInteger);
  EXPECT_EQ(d.items[2].integer, 5);
  EXPECT_EQ(d.items[2].text, "");
}

TEST(ParameterNames, RefusesAParameterOfATypeWithoutTextForm) {
  Terminology t;
  // p serves for both parameters, since push_back stores a copy. Fields not set again carry over,
  // which is why the flags are set only for the second.
  TerminologyParameter p;
  p.name = "amount";
  p.key = FourCharCode("amoU");
  p.type = FourCharCode("doub");
  t.parameters.push_back(p);
  p.name = "style";
  p.key = FourCharCode("stYl");
  p.type = FourCharCode("nope");  // enumerated, but the enumeration is missing
  // The flag makes the type code name an enumeration. None is defined in t, so the value has
  // nothing to be looked up in and the error names 'nope'.
  p.flags = kTerminologyFlagEnumerated;
  t.parameters.push_back(p);
  Descriptor d;
  std::string error;
  EXPECT_FALSE(ApplyNamedParameter(t, "amount=1.5", &d, &error));
  EXPECT_NE(error.find("'doub'"), std::string::npos) << error;
  EXPECT_FALSE(ApplyNamedParameter(t, "style=bold", &d, &error));
  EXPECT_NE(error.find("'nope'"), std::string::npos) << error;
}

}  // namespace
