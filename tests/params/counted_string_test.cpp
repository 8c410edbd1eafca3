#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "params/counted_string.h"

namespace {

// Goes through AppendChars on an emptied string, so text beyond 254 characters is cut here too.
// The count is an int16_t, which limits the input to 32767 characters.
CountedString Make(const std::string& text) {
  CountedString s{};
  AppendChars(s, text.c_str(), 0, static_cast<int16_t>(text.size()));
  return s;
}

// Takes the length from byte 0 instead of looking for the 0, so a wrong length byte shows up in
// the comparison.
std::string Text(const CountedString& s) {
  return std::string(reinterpret_cast<const char*>(s.bytes + 1), s.bytes[0]);
}

TEST(AppendChars, CutsAt254CharactersAndAlwaysEndsWithZero) {
  CountedString s = Make(std::string(200, 'a'));
  std::string tail;
  // Cycling digits make the place of the cut visible: 200 characters leave room for 54, so the
  // last one kept is the '3' at index 53.
  for (int i = 0; i < 100; ++i) tail += static_cast<char>('0' + i % 10);
  AppendChars(s, tail.c_str(), 0, 100);
  EXPECT_EQ(CountedLength(s), 254);
  EXPECT_EQ(Text(s), std::string(200, 'a') + tail.substr(0, 54));
  // Byte 0 is the length and bytes 1 to 254 the text, which leaves byte 255 for the closing 0.
  EXPECT_EQ(s.bytes[255], 0);

  // Appending to a full string must leave every byte as it was, the length and the closing 0
  // included.
  const CountedString full = s;
  AppendChars(s, "xyz", 0, 3);
  EXPECT_EQ(std::memcmp(&s, &full, sizeof s), 0);
}

TEST(AppendChars, TakesCountedAndZeroTerminatedSourcesAndPartsOfThem) {
  CountedString s = Make("ab");
  const CountedString other = Make("WXYZ");
  AppendChars(s, other.bytes, 1, CountedLength(other));  // a counted string from position 1
  AppendChars(s, other.bytes, 2, 2);                     // part of one: "XY"
  AppendChars(s, "!", 0, 1);
  AppendChars(s, "ignored", 0, 0);
  AppendChars(s, "ignored", 0, -5);
  EXPECT_EQ(Text(s), "abWXYZXY!");
  EXPECT_EQ(s.bytes[CountedLength(s) + 1], 0);
}

TEST(ClearString, EmptiesTheText) {
  CountedString s = Make("hello");
  ClearString(s);
  EXPECT_EQ(CountedLength(s), 0);
  EXPECT_STREQ(CountedText(s), "");
}

// A result of 1 means a number without a minus, 2 one with a minus, and 0 that the text was
// refused.
struct ParseCase {
  const char* text;
  int16_t result;
  int32_t value;           // when result is not 0
  const char* textAfter;   // what s holds afterwards
};

TEST(ParseInteger, Cases) {
  const int32_t untouched = 0x5A5A5A5A;
  const ParseCase cases[] = {
      {"12", 1, 12, "12"},
      {"-5", 2, -5, "5"},
      {" 7 ", 1, 7, "7"},
      {"- 5", 2, -5, "5"},
      {"  -  42  ", 2, -42, "42"},
      {"1 2", 0, 0, "1"},
      {"+5", 0, 0, "+5"},  // no digit and no minus: left as it was
      {"5-", 0, 0, "5"},
      {"--5", 0, 0, ""},  // a minus was seen: shortened to no digits
      {"abc", 0, 0, "abc"},
      {"12a", 0, 0, "12"},
      {"\t3", 0, 0, "\t3"},
      {"\xB2", 0, 0, "\xB2"},
      {"", 0, 0, ""},
      {"   ", 0, 0, "   "},
      {"-", 2, 0, ""},
      {"0", 1, 0, "0"},
      {"999999999", 1, 999999999, "999999999"},
      // Only significant digits count toward the overflow.
      {"0000000001", 1, 1, "0000000001"},
      {"-00000000000042", 2, -42, "00000000000042"},
      {"00000000000", 1, 0, "00000000000"},
      {"0999999999", 1, 999999999, "0999999999"},
      {"1000000000", 1, 2147483647, "1000000000"},
      {"0001000000000", 1, 2147483647, "0001000000000"},
      {"-99999999999", 2, -2147483647, "99999999999"},
  };
  for (const ParseCase& c : cases) {
    CountedString s = Make(c.text);
    int32_t value = untouched;
    EXPECT_EQ(ParseInteger(s, value), c.result) << '"' << c.text << '"';
    EXPECT_EQ(value, c.result == 0 ? untouched : c.value) << '"' << c.text << '"';
    EXPECT_EQ(Text(s), c.textAfter) << '"' << c.text << '"';
    EXPECT_EQ(s.bytes[CountedLength(s) + 1], 0) << '"' << c.text << '"';
  }
}

struct FindCase {
  const char* text;
  const char* pattern;
  bool ignoreCase;
  int16_t expected;
};

// The end of the text may cut the pattern short, but more text after a full match spoils it. In
// "Adobe Photoshop" the try at 6 fails where 'o' meets 'p'; the final 'p' at 14 then begins
// "Photoshp" and the text ends, so the answer is 14. In "PM65xPM6" the full match at 0 is followed
// by 'x', and the beginning at 5 wins.
TEST(FindText, OneZeroTerminatedText) {
  const FindCase cases[] = {
      {"photoshp", "Photoshp", true, 0},
      {"photoshp", "Photoshp", false, -1},
      {"Photo", "PhotoPnt", true, 0},  // a beginning of the pattern counts
      {"Adobe Photoshop", "Photoshp", true, 14},
      {"", "Photoshp", true, -1},
      {"PM6", "PM6", false, 0},
      {"PM6", "PM65", false, 0},
      {"PM65X", "PM65", false, -1},
      {"xxPM65", "PM65", false, 2},
      {"PM65xPM6", "PM65", false, 5},
      {"ADOBE PREMIERE", "adobe premiere", true, 0},
      {"\xC4", "\xE4", true, -1},  // only ASCII letters fold
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindText(reinterpret_cast<const uint8_t*>(c.text), c.pattern, c.ignoreCase, 255),
              c.expected)
        << '"' << c.text << "\" / \"" << c.pattern << '"';
  }
}

// A block of raw data with 0 bytes inside, as a version resource holds.
std::vector<uint8_t> Block(const std::vector<std::string>& parts, size_t size) {
  std::vector<uint8_t> block;
  for (const std::string& part : parts) block.insert(block.end(), part.begin(), part.end());
  // The filler is not 0, so it cannot serve by accident as the 0 that must follow a match.
  block.resize(size, 0xEE);
  return block;
}

TEST(FindText, RawBlockNeedsTheWholePatternFollowedByZero) {
  using namespace std::string_literals;
  // Followed by a 0 byte: found past other 0 bytes.
  auto found = Block({"\0\0ab\0"s, "InternalName\0"s}, 400);
  // The first part is five bytes long, its own 0 bytes included, so the name starts at 5.
  EXPECT_EQ(FindText(found.data(), "InternalName", false, 399), 5);

  // Followed by another byte: passed over, the later one is found.
  auto later = Block({"InternalNameX\0"s, "zz"s, "InternalName\0"s}, 400);
  // "InternalNameX" and its 0 take 14 bytes and "zz" two more, which puts the second name at 16.
  EXPECT_EQ(FindText(later.data(), "InternalName", false, 399), 16);

  // Directly after a stray I the second I is not tried as a new start.
  auto stray = Block({"\0IInternalName\0"s}, 400);
  EXPECT_EQ(FindText(stray.data(), "InternalName", false, 399), -1);

  // Only the first limit + 1 bytes are looked at.
  auto far = Block({std::string(300, 'q'), "InternalName\0"s}, 600);
  // The name fills bytes 300 to 311 and its 0 is byte 312. A limit of 311 therefore hides just the
  // 0, and that is enough to lose the match.
  EXPECT_EQ(FindText(far.data(), "InternalName", false, 311), -1);
  EXPECT_EQ(FindText(far.data(), "InternalName", false, 312), 300);

  // An empty text is no reason to stop in a raw block.
  auto leadingZero = Block({"\0Name\0"s}, 300);
  EXPECT_EQ(FindText(leadingZero.data(), "Name", false, 299), 1);
}

TEST(FindText, EmptyPatternInARawBlockStaysInsideThePattern) {
  // After the empty pattern's 0 matched a 0 byte, the scan must not compare
  // the byte beyond the pattern's end; it counts as a mismatch instead.
  std::vector<uint8_t> zeros(300, 0);
  EXPECT_EQ(FindText(zeros.data(), "", false, 299), 0);
  std::vector<uint8_t> mixed(300, 0);
  mixed[1] = 'x';
  EXPECT_EQ(FindText(mixed.data(), "", false, 299), -1);
}

TEST(LowerAscii, OnlyAsciiCapitalsChange) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int c = 0; c < 256; ++c) {
    const uint8_t expected = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
    EXPECT_EQ(LowerAscii(static_cast<uint8_t>(c)), expected) << c;
  }
}

struct ReplaceCase {
  const char* why;
  const char* text;
  const char* arg0;  // null: absent
  const char* arg1;
  const char* arg2;
  const char* expected;
};

// After a replacement the scan goes on one character past where the marker began, whatever was
// inserted. With "^0" and "a^1" it lands on the inserted '^', so "^1" is replaced as well and "aX"
// results. With "^1" inserted it lands on the '1', and the marker stays.
TEST(ReplacePlaceholders, Cases) {
  const ReplaceCase cases[] = {
      {"the range alert", "An integer is required between ^1 and ^2.", nullptr, "1", "24",
       "An integer is required between 1 and 24."},
      {"digit above 2 stays", "value ^3 here", "a", "b", "c", "value ^3 here"},
      {"caret before another character", "^x^", "a", nullptr, nullptr, "^x^"},
      {"empty text0 exposes no new marker", "^0^1", "", "B", nullptr, "^1"},
      {"absent argument is empty", "[^2]", nullptr, nullptr, nullptr, "[]"},
      {"double caret: the second forms the marker", "^^1", nullptr, "Z", nullptr, "^Z"},
      {"marker at the very start and end", "^0 mid ^2", "A", nullptr, "C", "A mid C"},
      {"the second inserted character is looked at next", "^0", "^1", "X", nullptr, "^1"},
      {"an inserted argument's own marker after its first character", "^0", "a^1", "X",
       nullptr, "aX"},
      {"the same marker twice", "^1+^1", nullptr, "7", nullptr, "7+7"},
  };
  for (const ReplaceCase& c : cases) {
    CountedString s = Make(c.text);
    CountedString a0 = Make(c.arg0 ? c.arg0 : "");
    CountedString a1 = Make(c.arg1 ? c.arg1 : "");
    CountedString a2 = Make(c.arg2 ? c.arg2 : "");
    // An absent argument is passed as a null pointer, not as an empty string, so both forms are
    // covered.
    ReplacePlaceholders(s, c.arg0 ? &a0 : nullptr, c.arg1 ? &a1 : nullptr,
                        c.arg2 ? &a2 : nullptr);
    EXPECT_EQ(Text(s), c.expected) << c.why;
  }
}

TEST(ReplacePlaceholders, TheResultIsCutAt254Characters) {
  CountedString s = Make("<^1>");
  const CountedString big = Make(std::string(254, 'w'));
  ReplacePlaceholders(s, nullptr, &big, nullptr);
  EXPECT_EQ(CountedLength(s), 254);
  // The '<' takes one place and 253 of the 254 w's fit; the closing '>' is lost.
  EXPECT_EQ(Text(s), "<" + std::string(253, 'w'));
}

TEST(CStrings, LengthAppendAndCopy) {
  EXPECT_EQ(CStringLength(""), 0);
  EXPECT_EQ(CStringLength("Adobe"), 5);
  std::vector<char> huge(40000, 'a');
  huge.back() = 0;
  // There are 39999 characters before the 0, but the length stops at 32767, the largest int16_t.
  EXPECT_EQ(CStringLength(huge.data()), 32767);

  char buffer[32] = "Adobe";
  EXPECT_EQ(CStringAppend(buffer, " Premiere"), 14);
  EXPECT_STREQ(buffer, "Adobe Premiere");
  EXPECT_EQ(CStringAppend(buffer, ""), 14);

  std::vector<char> nearlyFull(32770, 'b');
  nearlyFull[32765] = 0;
  // 32765 characters are there already, so only "cd" fits below the limit of 32767. The buffer
  // itself has room for more, so the cut comes from the limit.
  EXPECT_EQ(CStringAppend(nearlyFull.data(), "cdef"), 32767);
  EXPECT_EQ(nearlyFull[32765], 'c');
  EXPECT_EQ(nearlyFull[32766], 'd');
  EXPECT_EQ(nearlyFull[32767], 0);

  uint8_t to[4] = {9, 9, 9, 9};
  const uint8_t from[4] = {1, 2, 3, 4};
  CopyBytes(to, from, 3);
  EXPECT_EQ(to[0], 1);
  EXPECT_EQ(to[2], 3);
  // The untouched 9 shows that no more than three bytes were copied.
  EXPECT_EQ(to[3], 9);
  // A null on either side copies nothing.
  CopyBytes(nullptr, from, 3);
  CopyBytes(to, nullptr, 3);
  EXPECT_EQ(to[0], 1);
}

}  // namespace
