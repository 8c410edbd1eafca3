/*
 * Feeds byte blocks to ParsePluginProperties and checks the parsed fields or the error text. The
 * module's hand-laid list is the common starting point: one test reads it whole, one cuts it at
 * each length, and one overwrites single fields at computed offsets. A small list built on the
 * spot covers unknown properties and trailing zeros. The last test stands apart and covers the
 * conversions between four-character codes and text that the other tests use for their expected
 * values.
 */
#include <gtest/gtest.h>

#include "host/codes/four_char_code.h"
#include "host/loading/plugin_info.h"
#include "support/resource_bytes.h"

namespace {

bool Parse(const std::vector<uint8_t>& bytes, PluginProperties* out, std::string* error) {
  return ParsePluginProperties(bytes.data(), bytes.size(), out, error);
}

// Offset of the length field of property `index` (0-based) in the module's
// property list.
size_t LengthFieldOf(const std::vector<uint8_t>& bytes, int index) {
  // The list starts with a 2-byte word, a 4-byte version and a 4-byte property count, so the first
  // property begins at 10.
  size_t offset = 10;
  for (int i = 0;; ++i) {
    // Only the low two bytes of the little-endian length are read, which is enough for a block of
    // 394 bytes. The length sits after three 4-byte fields, hence 12.
    const size_t length = bytes[offset + 12] | (bytes[offset + 13] << 8);
    if (i == index) return offset + 12;
    // The 16-byte property header plus its data leads straight to the next one; padding is already
    // counted in the length. The index must exist, because nothing here stops at the end of the
    // block.
    offset += 16 + length;
  }
}

TEST(PropertyList, ReadsEveryPropertyOfTheModulesList) {
  const ByteBlock block = ModulePropertyList();
  ASSERT_EQ(block.size(), 394u);
  PluginProperties p;
  std::string error;
  ASSERT_TRUE(Parse(block.bytes(), &p, &error)) << error;
  EXPECT_EQ(p.kind, FourCharCode("8BFM"));
  EXPECT_EQ(p.name, "Orbisfold...");
  EXPECT_EQ(p.category, "Map");
  EXPECT_TRUE(p.hasVersion);
  EXPECT_EQ(p.version, 0x00040000);
  EXPECT_EQ(p.entryPoint, "ENTRYPOINT");
  ASSERT_TRUE(p.hasTerminology);
  EXPECT_EQ(p.terminology.version, 0);
  EXPECT_EQ(p.terminology.eventClass, FourCharCode("@Vnt"));
  EXPECT_EQ(p.terminology.eventID, FourCharCode("@Vnt"));
  EXPECT_EQ(p.terminology.resourceID, 16000);
  EXPECT_EQ(p.terminology.scope, "Quill Workshop @Vantro! Orbisfold");
  EXPECT_TRUE(p.hasModes);
  EXPECT_EQ(p.modeBits, 0x5FC0);
  EXPECT_EQ(p.modeNames, (std::vector<std::string>{"Grayscale", "RGB", "CMYK", "HSL", "HSB",
                                                   "Multichannel", "Duotone", "Lab"}));
  EXPECT_EQ(p.enableExpression.size(), 110u);
  EXPECT_EQ(p.enableExpression,
            "in (PSHOP_ImageMode, GrayScaleMode, RGBMode,CMYKMode, HSLMode, HSBMode, "
            "MultichannelMode,DuotoneMode, LabMode)");
  ASSERT_TRUE(p.hasFilterCases);
  const uint8_t flags[kFilterCaseCount] = {0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x07, 0x0F};
  for (int i = 0; i < kFilterCaseCount; ++i) {
    EXPECT_EQ(p.filterCases[size_t(i)].inputHandling, 4) << kFilterCaseNames[i];
    EXPECT_EQ(p.filterCases[size_t(i)].outputHandling, 4) << kFilterCaseNames[i];
    EXPECT_EQ(p.filterCases[size_t(i)].flags, flags[i]) << kFilterCaseNames[i];
  }
}

TEST(PropertyList, RefusesEveryTruncation) {
  const std::vector<uint8_t> whole = ModulePropertyList().bytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    // The copy is exactly as long as the cut, so a read beyond it leaves the allocation, where a
    // sanitizer can see it. The first round passes a size of zero.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    PluginProperties p;
    std::string error;
    EXPECT_FALSE(Parse(cut, &p, &error)) << "accepted the first " << length << " bytes";
    EXPECT_FALSE(error.empty()) << length;
  }
}

TEST(PropertyList, RefusesBrokenStructure) {
  struct Case {
    const char* why;
    size_t offset;       // where to write
    std::vector<uint8_t> bytes;
    const char* message;  // part of the expected error
  };
  const std::vector<uint8_t> good = ModulePropertyList().bytes();
  // Taken from the good bytes before anything is overwritten, because a damaged length would lead
  // the walk astray. Adding 4 to such an offset gives the property's first data byte: the name's
  // own length byte, or the start of the 110 characters whose terminating zero the last case
  // replaces.
  const size_t nameLength = LengthFieldOf(good, 1);
  const size_t enableLength = LengthFieldOf(good, 7);
  const Case cases[] = {
      {"first word is not 1", 0, {2, 0}, "not 1"},
      {"list version 1", 2, {1, 0, 0, 0}, "version 1"},
      {"negative property count", 6, {0xFF, 0xFF, 0xFF, 0xFF}, "negative"},
      {"one property more than there are", 6, {10, 0, 0, 0}, "property 10 of 10"},
      {"a length pointing past the end", nameLength, {0xE8, 0x03, 0, 0}, "runs past the end"},
      {"a negative length", nameLength, {0xFE, 0xFF, 0xFF, 0xFF}, "runs past the end"},
      {"a menu name longer than its property", nameLength + 4, {200}, "name"},
      {"an enable expression without its zero", enableLength + 4 + 110, {'x', 'x'},
       "no terminating zero"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so exactly one field is wrong and the error can be
    // matched to it.
    std::vector<uint8_t> bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(c.offset));
    PluginProperties p;
    std::string error;
    EXPECT_FALSE(Parse(bytes, &p, &error)) << c.why;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
  }
}

TEST(PropertyList, SkipsPropertiesItDoesNotKnowAndToleratesZeroPadding) {
  ByteBlock b;
  b.Int16(1).Int32(0).Int32(3);
  // The key is one the parser knows, but the vendor is not, so p.name must stay empty below. The
  // length of 8 is the length byte, five letters and two zeros.
  b.Code("XTRA").Code("name").Int32(0).Int32(8).Short("Other").Zeros(2);  // other vendor
  b.Append(Property("zzzz", ByteBlock().Int32(7)).bytes());
  b.Append(Property("wx86", ByteBlock().ZeroTerminated("Main").Zeros(3)).bytes());
  b.Zeros(4);
  PluginProperties p;
  std::string error;
  ASSERT_TRUE(Parse(b.bytes(), &p, &error)) << error;
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.entryPoint, "Main");
  EXPECT_FALSE(p.hasTerminology);
  EXPECT_FALSE(p.hasModes);

  // The same bytes passed with four zeros at the end; a single nonzero byte after them is enough
  // to have the list refused.
  b.Byte(1);
  EXPECT_FALSE(Parse(b.bytes(), &p, &error));
  EXPECT_NE(error.find("follow the last property"), std::string::npos) << error;
}

TEST(FourCharCodeText, ConvertsBothWays) {
  // The first character is the highest byte: 0x6D, 0x6F, 0x44, 0x30 read as m, o, D, 0.
  EXPECT_EQ(FourCharCodeText(0x6D6F4430), "moD0");
  OSType code = 0;
  ASSERT_TRUE(ParseFourCharCode("#ImR", &code));
  EXPECT_EQ(code, FourCharCode("#ImR"));
  EXPECT_FALSE(ParseFourCharCode("moD", &code));
  EXPECT_FALSE(ParseFourCharCode("moD00", &code));
  // The two refused texts, one character short and one too long, left the earlier result
  // untouched.
  EXPECT_EQ(code, FourCharCode("#ImR"));
  // Code zero still gives four characters, all of them NUL, which is why the display form falls
  // back to hexadecimal. A trailing space counts as printable and is kept.
  EXPECT_EQ(FourCharCodeText(0), std::string(4, '\0'));
  EXPECT_FALSE(IsPrintableFourCharCode(0));
  EXPECT_EQ(DisplayFourCharCode(0), "0x00000000");
  EXPECT_EQ(DisplayFourCharCode(FourCharCode("cnt ")), "cnt ");
}

}  // namespace
