// Number text typed into an edit field. Any counted text must end in one
// of the three results; a valid one gives the value that a plain reading
// of the same text gives, and leaves only its digits in the string.
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "params/counted_string.h"

namespace {

struct Expected {
  bool valid = false;
  bool negative = false;
  std::string digits;
};

// The text read the slow way: blanks, an optional minus, blanks, digits,
// blanks. A lone minus reads as minus zero.
Expected ReadPlainly(const uint8_t* text, size_t length) {
  Expected e;
  size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  if (i < length && text[i] == '-') {
    e.negative = true;
    ++i;
    while (i < length && text[i] == ' ') ++i;
  }
  while (i < length && text[i] >= '0' && text[i] <= '9') e.digits += char(text[i++]);
  while (i < length && text[i] == ' ') ++i;
  e.valid = i == length && (e.negative || !e.digits.empty());
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(kCountedStringMaxLength)) return 0;
  CountedString s{};
  s.bytes[0] = uint8_t(size);
  std::memcpy(s.bytes + 1, data, size);
  const CountedString before = s;

  int32_t value = 12345;
  const int16_t result = ParseInteger(s, value);
  const Expected e = ReadPlainly(data, size);

  FUZZ_CHECK(result == parseInvalid || result == parseNonNegative || result == parseNegative);
  FUZZ_CHECK((result != parseInvalid) == e.valid);
  if (result == parseInvalid) FUZZ_CHECK(value == 12345);
  if (e.valid) {
    FUZZ_CHECK((result == parseNegative) == e.negative);
    int32_t magnitude = 2147483647;
    if (e.digits.size() <= 9) magnitude = e.digits.empty() ? 0 : std::stoi(e.digits);
    FUZZ_CHECK(value == (e.negative ? -magnitude : magnitude));
  }

  // The digits gathered, closed by a 0, unless the text was empty or blank.
  const bool blank = std::string(reinterpret_cast<const char*>(data), size)
                         .find_first_not_of(' ') == std::string::npos;
  if (blank) {
    FUZZ_CHECK(std::memcmp(&s, &before, sizeof s) == 0);
  } else if (e.valid) {
    FUZZ_CHECK(CountedLength(s) == e.digits.size());
    FUZZ_CHECK(std::memcmp(s.bytes + 1, e.digits.data(), e.digits.size()) == 0);
    FUZZ_CHECK(s.bytes[CountedLength(s) + 1] == 0);
  } else {
    FUZZ_CHECK(CountedLength(s) <= size);
    FUZZ_CHECK(s.bytes[CountedLength(s) + 1] == 0);
  }
  return 0;
}
