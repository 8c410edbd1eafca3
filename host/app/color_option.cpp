/*
 * Turns the text of a background colour into bytes and stores them in a document. Parsing knows
 * nothing of the picture: it accepts hex or a comma list and checks only syntax and a count of 1
 * to 5. ApplyBackground then holds that count against the document's planes, so a well-formed
 * colour can still be refused there.
 */
#include "host/app/color_option.h"

#include <cctype>
#include <sstream>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(const std::string& digits, std::vector<uint8_t>* bytes, std::string* error) {
  if (digits.size() != 6) {
    *error = "a colour in hex needs six digits, as in #FF8000";
    return false;
  }
  // Two digits make one byte, the high one first: "FF8000" gives 255, 128, 0.
  for (size_t i = 0; i < 6; i += 2) {
    const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) {
      *error = "'" + digits.substr(i, 2) + "' is not a hex byte";
      return false;
    }
    bytes->push_back(uint8_t(high * 16 + low));
  }
  return true;
}

bool ParseByteList(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  std::stringstream stream(text);
  std::string field;
  while (std::getline(stream, field, ',')) {
    size_t begin = field.find_first_not_of(' '), end = field.find_last_not_of(' ');
    if (begin == std::string::npos) {
      *error = "an empty value in '" + text + "'";
      return false;
    }
    field = field.substr(begin, end - begin + 1);
    int value = 0;
    for (char c : field) {
      // Testing the value before the next digit is added keeps it from overflowing on long input:
      // it can reach at most 2559 before the following digit is refused.
      if (!std::isdigit(static_cast<unsigned char>(c)) || value > 255) {
        *error = "'" + field + "' is not a byte from 0 to 255";
        return false;
      }
      value = value * 10 + (c - '0');
    }
    // The test in the loop sees only the digits before the current one, so a number such as 256
    // that goes over with its last digit is caught here.
    if (value > 255) {
      *error = "'" + field + "' is not a byte from 0 to 255";
      return false;
    }
    bytes->push_back(uint8_t(value));
  }
  // getline yields no field after a final comma, so "1,2," would otherwise pass as two values.
  if (!text.empty() && text.back() == ',') {
    *error = "an empty value in '" + text + "'";
    return false;
  }
  return true;
}

const char* PlaneNames(const Document& document) {
  switch (document.imageMode) {
    case plugInModeGrayScale: return "one gray value";
    case plugInModeCMYKColor: return "C,M,Y,K";
    case plugInModeRGBColor: return "R,G,B or #RRGGBB";
    default: return "one value per plane";
  }
}

}  // namespace

bool ParseColorText(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  bool ok = !text.empty() && text[0] == '#' ? ParseHex(text.substr(1), bytes, error)
                                            : ParseByteList(text, bytes, error);
  // Empty text gets through ParseByteList without a byte and is refused here.
  if (ok && (bytes->empty() || bytes->size() > 5)) {
    *error = "a colour has 1 to 5 values, not " + std::to_string(bytes->size());
    ok = false;
  }
  return ok;
}

void SetDefaultBackground(Document* document) {
  const uint8_t white = document->imageMode == plugInModeCMYKColor ? 0 : 255;
  for (uint8_t& byte : document->backColor) byte = white;
}

bool ApplyBackground(const std::vector<uint8_t>& bytes, Document* document, std::string* error) {
  const size_t colour = size_t(document->colorPlanes);
  // An RGB picture with transparency takes 3 or 4 values, one without it exactly 3.
  const size_t allowed = colour + (document->hasTransparency ? 1 : 0);
  if (bytes.size() != colour && bytes.size() != allowed) {
    *error = "the picture has " + std::to_string(colour) + " colour plane" +
             (colour == 1 ? "" : "s") + ": give the background as " + PlaneNames(*document) +
             ", not " + std::to_string(bytes.size()) + " value" + (bytes.size() == 1 ? "" : "s");
    return false;
  }
  // backColor has a fixed size, so pictures with more colour planes are refused instead of getting
  // a partly set colour.
  if (colour > sizeof document->backColor) {
    *error = "a background colour can be given for at most 4 planes";
    return false;
  }
  // backColor holds the colour planes; an alpha value past them is kept
  // where there is room (the filter fills extra planes itself).
  for (size_t p = 0; p < bytes.size() && p < sizeof document->backColor; ++p)
    document->backColor[p] = bytes[p];
  return true;
}
