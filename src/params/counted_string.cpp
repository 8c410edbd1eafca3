#include "params/counted_string.h"

void ClearString(CountedString& s) {
  s.bytes[0] = 0;
  s.bytes[1] = 0;
}

void AppendChars(CountedString& dst, const void* src, int16_t start, int16_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(src);
  int length = dst.bytes[0];
  int n = count;
  if (n > 255 - length) n = 255 - length;
  for (int i = 0; i < n; ++i) {
    ++length;
    dst.bytes[length] = from[start + i];
  }
  // At most 254 characters, so the closing 0 always fits.
  if (length == 255) length = kCountedStringMaxLength;
  dst.bytes[0] = static_cast<uint8_t>(length);
  dst.bytes[length + 1] = 0;
}

int16_t ParseInteger(CountedString& s, int32_t& value) {
  const int length = s.bytes[0];
  int digits = 0;
  bool minus = false;
  bool trailingBlank = false;
  bool ok = true;

  for (int position = 1; position <= length && ok; ++position) {
    const uint8_t c = s.bytes[position];
    if (digits == 0 && c == ' ') continue;  // leading blanks, also after a '-'
    if (digits > 0 && c == ' ') {
      trailingBlank = true;
      continue;
    }
    if (trailingBlank) {
      ok = false;  // something after the trailing blanks
    } else if (digits == 0 && !minus && c == '-') {
      minus = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      s.bytes[digits] = c;  // the digits are gathered at the front
    } else {
      ok = false;
    }
  }

  if (digits == 0 && !minus) {
    ok = false;  // empty or blank: the text stays as it was
  } else {
    s.bytes[0] = static_cast<uint8_t>(digits);
    s.bytes[digits + 1] = 0;
  }

  if (!ok) return parseInvalid;

  // Ten significant digits or more always saturate; leading zeros are not
  // significant, so "0000000001" is 1.
  int first = 1;
  while (first <= digits && s.bytes[first] == '0') ++first;
  int32_t magnitude = 2147483647;
  if (digits - first + 1 <= 9) {
    magnitude = 0;
    for (int i = first; i <= digits; ++i) magnitude = magnitude * 10 + (s.bytes[i] - '0');
  }
  value = minus ? -magnitude : magnitude;
  return minus ? parseNegative : parseNonNegative;
}

uint8_t LowerAscii(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

int16_t FindText(const uint8_t* text, const char* pattern, bool ignoreCase, uint32_t limit) {
  const uint8_t* pat = reinterpret_cast<const uint8_t*>(pattern);
  const int32_t patternLength = CStringLength(pattern);
  const bool oneText = limit <= 255;
  uint32_t t = 0;
  int32_t p = 0;
  int32_t start = -1;

  if (oneText && text[0] == 0) return -1;

  for (;;) {
    // A fully matched pattern is next compared against its own closing 0;
    // nothing lies beyond that 0, so a position past it never matches.
    bool match = false;
    if (p <= patternLength) {
      match = text[t] == pat[p] || (ignoreCase && LowerAscii(text[t]) == LowerAscii(pat[p]));
    }
    if (match) {
      if (start == -1) start = static_cast<int32_t>(t);
      ++p;
    } else {
      // The current byte is not tried again as the pattern's first.
      start = -1;
      p = 0;
    }
    ++t;
    if (t > limit) return -1;
    if (text[t] == 0 && (p >= patternLength || oneText)) return static_cast<int16_t>(start);
  }
}

void ReplacePlaceholders(CountedString& s, const CountedString* text0,
                         const CountedString* text1, const CountedString* text2) {
  int k = 0;
  bool caret = false;
  while (k < s.bytes[0]) {
    ++k;
    const uint8_t c = s.bytes[k];
    if (c == '^') {
      caret = true;  // a second caret keeps it set: "^^1" has the marker "^1"
    } else if (caret && c >= '0' && c <= '2') {
      caret = false;
      const CountedString* argument = c == '0' ? text0 : c == '1' ? text1 : text2;
      const int length = s.bytes[0];
      CountedString rebuilt{};
      AppendChars(rebuilt, s.bytes, 1, static_cast<int16_t>(k - 2));
      if (argument != nullptr) {
        AppendChars(rebuilt, argument->bytes, 1, argument->bytes[0]);
      }
      AppendChars(rebuilt, s.bytes, static_cast<int16_t>(k + 1), static_cast<int16_t>(length - k));
      s = rebuilt;
      // The next character looked at is at position k of the new text.
      --k;
    } else {
      caret = false;
    }
  }
}

int16_t CStringLength(const char* text) {
  int16_t length = 0;
  while (length < kCStringMaxLength && text[length] != 0) ++length;
  return length;
}

int16_t CStringAppend(char* dst, const char* src) {
  int16_t length = CStringLength(dst);
  for (const char* from = src; *from != 0 && length < kCStringMaxLength; ++from) {
    dst[length++] = *from;
  }
  dst[length] = 0;
  return length;
}

void CopyBytes(void* dst, const void* src, uint32_t n) {
  if (dst == nullptr || src == nullptr) return;
  uint8_t* to = static_cast<uint8_t*>(dst);
  const uint8_t* from = static_cast<const uint8_t*>(src);
  for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
}
