// Short texts with a length byte in front, and the few text routines the
// module shares: number text from edit fields, searches in version texts,
// and message markers.
#pragma once

#include <cstdint>

// Byte 0 holds the length (0 to 254), bytes 1 to length the characters and
// the byte after them a 0, so the text from byte 1 on can go straight to a
// call that takes a zero-terminated text. A value-initialised string
// (`CountedString s{};`) is empty with every byte zero.
struct CountedString {
  uint8_t bytes[256];
};

constexpr int16_t kCountedStringMaxLength = 254;
constexpr int16_t kCStringMaxLength = 32767;

inline uint8_t CountedLength(const CountedString& s) { return s.bytes[0]; }
// The characters as a zero-terminated text.
inline const char* CountedText(const CountedString& s) {
  return reinterpret_cast<const char*>(s.bytes + 1);
}

void ClearString(CountedString& s);

// Appends count characters of src from position start on; the result is cut
// at 254 characters. A CountedString is appended from position 1 with its
// length as the count, a zero-terminated text from position 0.
void AppendChars(CountedString& dst, const void* src, int16_t start, int16_t count);

// Results of ParseInteger.
enum : int16_t {
  parseInvalid = 0,
  parseNonNegative = 1,
  parseNegative = 2,
};

// Reads an optionally negative decimal integer with blanks around it.
// Leaves only the digits it gathered in s (unless the text was empty or
// blank). value is written only when the text is valid; more than nine
// digits give a magnitude of 2147483647.
int16_t ParseInteger(CountedString& s, int32_t& value);

// Position of the pattern in text, or -1. With a limit of 255 or less the
// text is one zero-terminated text and the pattern must match up to its end
// (a text that is a non-empty beginning of the pattern matches too); with a
// larger limit the text is a raw block, searched for the pattern followed by
// a 0 byte within its first limit + 1 bytes.
int16_t FindText(const uint8_t* text, const char* pattern, bool ignoreCase, uint32_t limit);

// 'A' to 'Z' become 'a' to 'z'; every other byte stays.
uint8_t LowerAscii(uint8_t c);

// Replaces the markers "^0", "^1" and "^2" in s by the argument texts; an
// absent argument counts as empty. The result is cut at 254 characters.
void ReplacePlaceholders(CountedString& s, const CountedString* text0,
                         const CountedString* text1, const CountedString* text2);

// Length of a zero-terminated text, at most 32767.
int16_t CStringLength(const char* text);
// Appends src to dst (up to 32767 characters in all) and returns the new
// length. The caller provides the room.
int16_t CStringAppend(char* dst, const char* src);
// Copies n bytes in ascending order; does nothing when either is null.
void CopyBytes(void* dst, const void* src, uint32_t n);
