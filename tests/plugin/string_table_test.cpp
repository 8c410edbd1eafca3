// The module's string table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "resources/string_table.h"

namespace {

TEST(StringTable, HoldsExactlyTheModulesStrings) {
  std::set<uint16_t> ids;
  for (size_t i = 0; i < kStringTableCount; ++i) {
    // The insert reports false for an id that is already there. The comparison below could not
    // show a duplicate, since a set keeps each id once.
    EXPECT_TRUE(ids.insert(kStringTable[i].id).second) << "duplicate " << kStringTable[i].id;
  }
  EXPECT_EQ(ids, (std::set<uint16_t>{16000, 16002, 16990, 16991, 16992, 16993, 16994}));
  EXPECT_EQ(FindTableString(kStringAboutCaption), nullptr) << "the about box has no title";
}

TEST(StringTable, MessagesReadAsTheModuleShowsThem) {
  struct Case {
    uint16_t id;
    const char* text;
  };
  const Case cases[] = {
      {16990, "An integer is required between ^1 and ^2."},
      {16991, "A decimal number is required between ^1 and ^2."},
      {16992, "This plug-in requires Adobe Photoshop\xAE ^1 or later functionality."},
      {16993, "This plug-in is incompatible with this version of the host program."},
      {16994, "the required suite \\'^0\\' is unavailable"},
  };
  for (const Case& c : cases) {
    // An assertion that ends the test, because a null for 16992 would otherwise reach the
    // std::string constructor below, which must not be given one.
    ASSERT_NE(FindTableString(c.id), nullptr) << c.id;
    EXPECT_STREQ(FindTableString(c.id), c.text) << c.id;
  }
  // The registered sign is one ANSI byte, not a multi-byte sequence.
  const std::string required = FindTableString(16992);
  // "Photoshop" has nine letters, so the sign has to follow it directly. The pair C2 AE checked
  // next is its UTF-8 form.
  EXPECT_EQ(required.find('\xAE'), required.find("Photoshop") + 9);
  EXPECT_EQ(required.find("\xC2\xAE"), std::string::npos);
}

TEST(StringTable, AboutTextFitsItsBufferAndTheEscapedVariantFollowsIt) {
  const std::string about = FindTableString(kStringAboutText);
  EXPECT_LT(about.size(), 255u) << "the about box loads at most 254 characters";
  EXPECT_EQ(about.rfind("Orbisfold", 0), 0u);
  EXPECT_NE(about.find('\n'), std::string::npos);

  std::string escaped;
  // The expected text is derived from the plain one: each newline becomes a backslash and an n,
  // and four more such pairs end it. Editing one string without the other fails here.
  for (char c : about) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  escaped += "\\n\\n\\n\\n";
  EXPECT_EQ(FindTableString(kStringAboutTextEscaped), escaped);
}

}  // namespace
