#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/resource_bytes.h"
#include "resources/plugin_properties.h"

namespace {

using namespace resource_bytes;
using namespace std::string_literals;

std::string Pipl() {
  return std::string(reinterpret_cast<const char*>(kPiplResource.data()), kPiplResource.size());
}

const char kEnableExpression[] =
    "in (PSHOP_ImageMode, GrayScaleMode, RGBMode,CMYKMode, HSLMode, HSBMode, "
    "MultichannelMode,DuotoneMode, LabMode)";

TEST(PropertyList, HeaderAndSize) {
  const std::string pipl = Pipl();
  ASSERT_EQ(pipl.size(), 394u);
  EXPECT_EQ(Hex(pipl.substr(0, 10)), Hex(Int16(1) + Int32(0) + Int32(9)));
}

TEST(PropertyList, TheNinePropertiesInOrderWithTheirLengthsAndData) {
  ASSERT_EQ(std::strlen(kEnableExpression), 110u);
  struct Property {
    const char* key;
    size_t offset;  // where the property begins
    uint32_t length;
    std::string data;
  };
  const Property expected[] = {
      {"kind", 10, 4, Code("8BFM")},
      {"name", 30, 16, Short("Orbisfold...") + Zeros(3)},
      {"catg", 62, 8, Short("Map") + Zeros(4)},
      {"vers", 86, 4, "\x00\x00\x04\x00"s},
      {"wx86", 106, 12, "ENTRYPOINT"s + Zeros(2)},
      {"hstm", 134, 52,
       Int32(0) + Code("@Vnt") + Code("@Vnt") + Int16(16000) +
           "Quill Workshop @Vantro! Orbisfold"s + Zeros(1) + Zeros(4)},
      {"mode", 202, 4, "\x5F\xC0\x00\x00"s},
      {"enbl", 222, 112, kEnableExpression + Zeros(2)},
      {"fici", 350, 28,
       "\x04\x04\x07\x00"                          // flat image, no selection
       "\x04\x04\x0F\x00"                          // flat image, with selection
       "\x04\x04\x0F\x00"                          // floating selection
       "\x04\x04\x07\x00"                          // editable transparency, no selection
       "\x04\x04\x0F\x00"                          // editable transparency, with selection
       "\x04\x04\x07\x00"                          // protected transparency, no selection
       "\x04\x04\x0F\x00"s},                       // protected transparency, with selection
  };

  const std::string pipl = Pipl();
  size_t at = 10;
  for (const Property& p : expected) {
    ASSERT_EQ(at, p.offset) << p.key;
    ASSERT_EQ(p.data.size(), p.length) << p.key << ": the expected data itself";
    const std::string header = Code("8BIM") + Code(p.key) + Int32(0) + Int32(p.length);
    EXPECT_EQ(Hex(pipl.substr(at, 16)), Hex(header)) << p.key;
    EXPECT_EQ(Hex(pipl.substr(at + 16, p.length)), Hex(p.data)) << p.key;
    at += 16 + p.length;
  }
  EXPECT_EQ(at, pipl.size());
}

// The 64-bit module's list is the same but for the key of the entry point's
// property: '8664', the code property of 64-bit Windows, in place of 'wx86'.
TEST(PropertyList, TheX64ListDiffersOnlyInTheCodePropertysKey) {
  const std::string pipl = Pipl();
  const std::string x64(reinterpret_cast<const char*>(kPiplResourceX64.data()),
                        kPiplResourceX64.size());
  ASSERT_EQ(x64.size(), pipl.size());
  const size_t key = 106 + 4;  // the property's key follows its vendor
  EXPECT_EQ(x64.substr(key, 4), Code("8664"));
  EXPECT_EQ(pipl.substr(key, 4), Code("wx86"));
  EXPECT_EQ(x64.substr(0, key), pipl.substr(0, key));
  EXPECT_EQ(x64.substr(key + 4), pipl.substr(key + 4));
}

TEST(PropertyList, CodesAreStoredWithTheirCharactersReversed) {
  // The vendor of the first property: '8BIM' reads M, I, B, 8 in the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kPiplResource[10]), 4), "MIB8");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kPiplResource[14]), 4), "dnik");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kPiplResource[26]), 4), "MFB8");
}

TEST(PropertyList, ModeBitsMarkTheEightSupportedModes) {
  // Most significant bit first: bitmap, gray, indexed, RGB, CMYK, HSL, HSB,
  // multichannel; then duotone, Lab and the six 16-bit modes.
  const uint8_t* modes = &kPiplResource[202 + 16];
  const bool supported[16] = {false, true, false, true, true, true, true, true,
                              true,  true, false, false, false, false, false, false};
  for (int bit = 0; bit < 16; ++bit) {
    const bool set = (modes[bit / 8] >> (7 - bit % 8)) & 1;
    EXPECT_EQ(set, supported[bit]) << "mode bit " << bit;
  }
}

}  // namespace
