/*
 * Turns the text of a background colour into bytes and stores them in the picture's document.
 * ParseColorText chooses a parser by the look of the text (a name, hex digits after '#', or
 * decimal bytes between commas); it knows nothing of the picture and checks only that 1 to 5 bytes
 * came out. ApplyBackground then compares that count with the document's planes and copies the
 * bytes into backColor. It can write fewer bytes than backColor holds, so SetDefaultBackground,
 * which fills the whole array, has to run before it if the rest is to be white.
 */
#include "host/params/color_option.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// The colour names of CSS (CSS Color Module Level 4), sorted, with their
// sRGB values.
struct NamedColor {
  const char* name;
  // Packed as 0xRRGGBB, red in the highest of the three bytes.
  uint32_t rgb;
};
// Entries must stay in ascending order, in lower case and without separators: ParseColorName finds
// them by binary search, and a misplaced entry could be missed.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// A colour name: letters, with blanks, hyphens or underscores between
// words ("light gray", "Light-Gray" and "lightgray" are one colour).
bool ParseColorName(const std::string& text, std::vector<uint8_t>* bytes) {
  // Separators are dropped wherever they stand and letters are lowered, which gives the table's
  // spelling. A digit or any other sign makes the text no name at all.
  std::string name;
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) name += char(std::tolower(static_cast<unsigned char>(c)));
    else if (c != ' ' && c != '-' && c != '_') return false;
  }
  // For an unknown name the search stops at the next entry in order, not at the end: "redd" lands
  // on "rosybrown". Hence the comparison of the whole name afterwards.
  const auto found = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), name,
                                      [](const NamedColor& color, const std::string& n) { return color.name < n; });
  if (found == std::end(kNamedColors) || found->name != name) return false;
  // Each cast keeps the low eight bits: "tomato", 0xff6347, gives 255, 99, 71. A name yields three
  // bytes whatever the picture's mode, so for a picture with a single colour plane ApplyBackground
  // refuses it by its count.
  bytes->assign({uint8_t(found->rgb >> 16), uint8_t(found->rgb >> 8), uint8_t(found->rgb)});
  return true;
}

constexpr char kColorForms[] =
    "give R,G,B[,A], #RRGGBB, a colour name (purple, lightgray, ...: the CSS names), a gray value or C,M,Y,K";

// The digit's value from 0 to 15, or -1 for any other character, which ParseHex tests before it
// combines two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes the digits without their '#'. Bytes are appended, so the caller must pass an empty vector;
// after a failure the pairs already read remain in it.
bool ParseHex(const std::string& digits, std::vector<uint8_t>* bytes, std::string* error) {
  if (digits.size() != 6) {
    *error = "a colour in hex needs six digits, as in #FF8000";
    return false;
  }
  for (size_t i = 0; i < 6; i += 2) {
    const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) {
      *error = "'" + digits.substr(i, 2) + "' is not a hex byte";
      return false;
    }
    // The first digit of a pair counts sixteens: "80" gives 8 * 16 + 0 = 128.
    bytes->push_back(uint8_t(high * 16 + low));
  }
  return true;
}

// Reads decimal bytes between commas, with blanks allowed around each value: "255, 128,0" gives
// 255, 128, 0. Like ParseHex it appends. An empty text passes with no bytes, and ParseColorText
// turns that down by the count.
bool ParseByteList(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  std::stringstream stream(text);
  std::string field;
  while (std::getline(stream, field, ',')) {
    size_t begin = field.find_first_not_of(' '), end = field.find_last_not_of(' ');
    // The field is empty or holds only blanks, as between the commas of "1,,2".
    if (begin == std::string::npos) {
      *error = "an empty value in '" + text + "'";
      return false;
    }
    field = field.substr(begin, end - begin + 1);
    int value = 0;
    for (char c : field) {
      // Testing the value before another digit is added keeps it from overflowing on long input:
      // it never gets past 255 * 10 + 9 = 2559. A minus sign or an inner blank fails here as well.
      if (!std::isdigit(static_cast<unsigned char>(c)) || value > 255) {
        *error = "'" + field + "' is not a byte from 0 to 255";
        return false;
      }
      value = value * 10 + (c - '0');
    }
    // The test in the loop sees only the digits before the current one, so a value such as 256
    // that grows too large with its last digit is caught here.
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

// Wording for ApplyBackground's message only: what the user should type for the picture's mode.
const char* PlaneNames(const Document& document) {
  switch (document.imageMode) {
    case plugInModeGrayScale: return "one gray value";
    case plugInModeCMYKColor: return "C,M,Y,K";
    case plugInModeRGBColor: return "R,G,B or #RRGGBB";
    default: return "one value per plane";
  }
}

}  // namespace

// Clears the output first because the parsers append to it. On failure the vector may hold some
// bytes, so callers should use it only after true.
bool ParseColorText(const std::string& text, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  const bool word = std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  // A letter anywhere means a name, unless the text opens with '#', since hex digits may be
  // letters too. So "FF8000" without its '#' is looked up as a name and refused. A text with a
  // letter has at least one character, which makes text[0] valid.
  if (word && text[0] != '#') {
    if (ParseColorName(text, bytes)) return true;
    *error = "'" + text + "' is not a colour: " + kColorForms;
    return false;
  }
  bool ok = !text.empty() && text[0] == '#' ? ParseHex(text.substr(1), bytes, error)
                                            : ParseByteList(text, bytes, error);
  if (!ok) *error += "; " + std::string(kColorForms);
  // The hex form gives three bytes, so this limit concerns lists. Five leaves room for C,M,Y,K and
  // an alpha value.
  if (ok && (bytes->empty() || bytes->size() > 5)) {
    *error = "a colour has 1 to 5 values, not " + std::to_string(bytes->size());
    ok = false;
  }
  return ok;
}

// Fills every byte of backColor, also those past the picture's own planes.
void SetDefaultBackground(Document* document) {
  const uint8_t white = document->imageMode == plugInModeCMYKColor ? 0 : 255;
  for (uint8_t& byte : document->backColor) byte = white;
}

// With three colour planes and transparency, 3 or 4 values fit; without transparency only 3. Both
// checks come before the copy, so a refused colour leaves the document unchanged.
bool ApplyBackground(const std::vector<uint8_t>& bytes, Document* document, std::string* error) {
  const size_t colour = size_t(document->colorPlanes);
  const size_t allowed = colour + (document->hasTransparency ? 1 : 0);
  if (bytes.size() != colour && bytes.size() != allowed) {
    *error = "the picture has " + std::to_string(colour) + " colour plane" +
             (colour == 1 ? "" : "s") + ": give the background as " + PlaneNames(*document) +
             ", not " + std::to_string(bytes.size()) + " value" + (bytes.size() == 1 ? "" : "s");
    return false;
  }
  // Reached only when the count fits the planes. Without it the copy below would silently drop
  // colour values beyond the end of backColor.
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
