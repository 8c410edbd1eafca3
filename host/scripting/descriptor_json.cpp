/*
 * Turns a descriptor into indented JSON text and rebuilds a descriptor from such text. Going out,
 * DescriptorToActionText hands the items to WriteItems, which calls WriteItem for each, and
 * WriteItem calls back into WriteItems for nested objects. Coming in, ReadActionText bounds the
 * nesting, parses, checks the header members and then runs ReadItems and ReadItem in the same
 * mutual recursion. On that side a shared Reading keeps the first error, while a path of item
 * names passed down as `where` tells which item it concerns. In both directions the caller's
 * output is assigned only once the whole conversion has succeeded.
 */
#include "host/scripting/descriptor_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "host/codes/four_char_code.h"
#include "host/scripting/json_checks.h"
#include "host/scripting/small_text_file.h"

// Insertion order, so an item reads key, type, then its value.
using json = nlohmann::ordered_json;

namespace {

// Nested objects deeper than this are refused rather than followed.
constexpr int kMaxObjectDepth = 32;

// ---------------------------------------------------------------------------
// Writing

json CodeValue(OSType code) {
  // A code that is not printable goes out as a plain number; ReadCode takes either form back.
  if (IsPrintableFourCharCode(code)) return FourCharCodeText(code);
  return code;
}

// Decodes each sequence by hand and refuses truncated, overlong, surrogate and out-of-range ones.
// nlohmann's dump throws on a string that is not UTF-8, so PutText depends on this test being at
// least as strict.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = uint8_t(s[i]);
    size_t extra = 0;
    uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, point = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence sits at i + extra and must lie inside the string: with two
    // bytes left, a three-byte lead gives i + 2 == size and is refused.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Lowest code point that needs 1, 2 or 3 extra bytes. C0 80 decodes to 0, which is below 0x80,
    // so it is refused as overlong; D800 to DFFF is reserved for UTF-16 surrogates.
    const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string HexText(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    // The cast comes before the shift because char may be signed, and a negative index would read
    // outside the digits. Byte 0xE9 gives "e9".
    hex += digits[uint8_t(c) >> 4];
    hex += digits[uint8_t(c) & 0xF];
  }
  return hex;
}

// Text that is not UTF-8 (the descriptor holds bytes) goes out as hex.
void PutText(json& item, const char* member, const char* hexMember, const std::string& text) {
  // Exactly one of the two members is written, and its name tells ReadText which form it holds.
  if (IsValidUtf8(text)) {
    item[member] = text;
  } else {
    item[hexMember] = HexText(text);
  }
}

std::string Name(const DescriptorItem& item, size_t index) {
  return "item " + std::to_string(index + 1) + " ('" + DisplayFourCharCode(item.key) + "')";
}

bool WriteItems(const std::vector<DescriptorItem>& items, json* out, std::string* error,
                const std::string& where);

bool WriteNumber(json& j, const char* member, double value, std::string* error,
                 const std::string& where) {
  // nlohmann would dump NaN or infinity as null, which ReadNumber then refuses, so the failure is
  // reported here, where the item is still known.
  if (!std::isfinite(value)) {
    if (error) *error = where + ": the number " + std::to_string(value) + " has no JSON form";
    return false;
  }
  j[member] = value;
  return true;
}

bool WriteItem(const DescriptorItem& item, json* out, std::string* error,
               const std::string& where) {
  // Built in a local and moved out at the end, so a failed item leaves `out` untouched. The
  // members that follow depend on the type, and ReadItem has to expect the same names.
  json j = json::object();
  j["key"] = CodeValue(item.key);
  j["type"] = CodeValue(item.type);
  switch (item.type) {
    case typeInteger:
      j["value"] = item.integer;
      break;
    case typeCount:
      j["value"] = item.count;
      break;
    case typeFloat:
      if (!WriteNumber(j, "value", item.number, error, where)) return false;
      break;
    case typeUnitFloat:
      j["unit"] = CodeValue(item.unit);
      if (!WriteNumber(j, "value", item.number, error, where)) return false;
      break;
    case typeBoolean:
      j["value"] = item.boolean;
      break;
    case typeText:
    case typeAlias:
    case typeString:
      PutText(j, "value", "valueHex", item.text);
      break;
    case typeEnumerated:
      j["enumType"] = CodeValue(item.enumType);
      j["value"] = CodeValue(item.enumValue);
      break;
    case typeClass:
      j["value"] = CodeValue(item.classID);
      break;
    case typeObject:
      j["class"] = CodeValue(item.classID);
      // The nested list is filled in place through this pointer. An ordered_json object keeps its
      // members in a vector, so adding another member to `j` while WriteItems holds the pointer
      // could move the list away.
      if (!WriteItems(item.object, &j["items"], error, where)) return false;
      break;
    default:
      // A type this host has no model for: every member that is set.
      if (item.integer) j["integer"] = item.integer;
      // Members that are zero or empty are left out. ReadItem treats them as optional for such a
      // type, so an absent one comes back at its default.
      if (item.count) j["count"] = item.count;
      if (item.number != 0.0 && !WriteNumber(j, "number", item.number, error, where)) return false;
      if (item.unit) j["unit"] = CodeValue(item.unit);
      if (item.boolean) j["boolean"] = true;
      if (item.enumType) j["enumType"] = CodeValue(item.enumType);
      if (item.enumValue) j["enumValue"] = CodeValue(item.enumValue);
      if (item.classID) j["class"] = CodeValue(item.classID);
      if (!item.text.empty()) PutText(j, "text", "textHex", item.text);
      if (!item.object.empty() && !WriteItems(item.object, &j["items"], error, where)) {
        return false;
      }
      break;
  }
  *out = std::move(j);
  return true;
}

// Starting from an array makes an empty descriptor come out as [] rather than null, which
// ReadItems would refuse.
bool WriteItems(const std::vector<DescriptorItem>& items, json* out, std::string* error,
                const std::string& where) {
  *out = json::array();
  for (size_t i = 0; i < items.size(); ++i) {
    json j;
    // The path grows by one name per level, joined with " > "; items of the top list have no
    // prefix.
    const std::string name = (where.empty() ? "" : where + " > ") + Name(items[i], i);
    if (!WriteItem(items[i], &j, error, name)) return false;
    out->push_back(std::move(j));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Reading

// Collects the first content error with the name of the item it is in.
struct Reading {
  std::string error;
  // Returns false in every case, so that a reader can fail with `return r.Fail(...)`.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }
};

// Null means the member is absent. A member present with the JSON value null gives a real pointer
// and so fails the caller's type test instead. The pointer leads into `j` and lasts only while `j`
// is unchanged.
const json* Member(const json& j, const char* name) {
  auto it = j.find(name);
  return it == j.end() ? nullptr : &*it;
}

// An absent optional member returns true and leaves *code as it was, so the caller must start it
// at the wanted default. The other Read functions for single members follow the same rule.
bool ReadCode(const json& j, const char* name, bool required, OSType* code, Reading& r,
              const std::string& where) {
  const json* m = Member(j, name);
  if (!m) return required ? r.Fail(where, std::string("\"") + name + "\" is missing") : true;
  if (m->is_string()) {
    if (ParseFourCharCode(m->get<std::string>(), code)) return true;
    return r.Fail(where, std::string("\"") + name + "\" must be four characters, not \"" +
                             MessageExcerpt(m->get<std::string>()) + "\"");
  }
  // The range is tested on the 64-bit value, since narrowing first would let 4294967296 pass as 0.
  if (m->is_number_unsigned() && m->get<uint64_t>() <= 0xFFFFFFFFu) {
    *code = OSType(m->get<uint64_t>());
    return true;
  }
  return r.Fail(where, std::string("\"") + name + "\" must be a four-character code");
}

// Takes whole numbers only: the parser stores 3.0 as a float, which is refused. The unsigned
// branch compares with `high` alone, so `low` must not be above zero nor `high` below it.
bool ReadInteger(const json& j, const char* name, bool required, int64_t low, int64_t high,
                 int64_t* value, Reading& r, const std::string& where) {
  const json* m = Member(j, name);
  if (!m) return required ? r.Fail(where, std::string("\"") + name + "\" is missing") : true;
  bool fits = false;
  if (m->is_number_unsigned()) {
    // Compared while still unsigned: 18446744073709551615 converted to int64_t first would become
    // -1 and could pass a signed range.
    fits = m->get<uint64_t>() <= uint64_t(high);
    if (fits) *value = int64_t(m->get<uint64_t>());
  } else if (m->is_number_integer()) {
    *value = m->get<int64_t>();
    fits = *value >= low && *value <= high;
  }
  if (fits) return true;
  return r.Fail(where, std::string("\"") + name + "\" must be a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high));
}

bool ReadNumber(const json& j, const char* name, bool required, double* value, Reading& r,
                const std::string& where) {
  const json* m = Member(j, name);
  if (!m) return required ? r.Fail(where, std::string("\"") + name + "\" is missing") : true;
  if (!m->is_number()) return r.Fail(where, std::string("\"") + name + "\" must be a number");
  *value = m->get<double>();
  return true;
}

bool ReadBoolean(const json& j, const char* name, bool required, bool* value, Reading& r,
                 const std::string& where) {
  const json* m = Member(j, name);
  if (!m) return required ? r.Fail(where, std::string("\"") + name + "\" is missing") : true;
  if (!m->is_boolean()) return r.Fail(where, std::string("\"") + name + "\" must be true or false");
  *value = m->get<bool>();
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text from `name`, or from `hexName` as hexadecimal bytes.
bool ReadText(const json& j, const char* name, const char* hexName, bool required,
              std::string* text, Reading& r, const std::string& where) {
  // The plain member wins when both are present; the hexadecimal one is then not looked at.
  if (const json* m = Member(j, name)) {
    if (!m->is_string()) return r.Fail(where, std::string("\"") + name + "\" must be a string");
    *text = m->get<std::string>();
    return true;
  }
  const json* hex = Member(j, hexName);
  if (!hex) return required ? r.Fail(where, std::string("\"") + name + "\" is missing") : true;
  // A member that is not a string is replaced by a single character, which cannot form a pair, so
  // it ends in the same error as bad digits.
  const std::string digits = hex->is_string() ? hex->get<std::string>() : std::string("?");
  std::string bytes;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += char(high * 16 + low);
  }
  // One test catches each kind of bad input: "abc" yields 1 byte and 2 != 3, while "4g" stops at
  // once and 0 != 2. An empty string passes and gives an empty text.
  if (bytes.size() * 2 != digits.size()) {
    return r.Fail(where, std::string("\"") + hexName + "\" must be a string of hexadecimal digit pairs");
  }
  *text = std::move(bytes);
  return true;
}

bool ReadItems(const json& list, std::vector<DescriptorItem>* out, Reading& r,
               const std::string& where, int depth);

// Fills in the members that belong to the type and ignores unknown names. `item` may be half
// filled on failure, which is why ReadItems hands in a local and drops it.
bool ReadItem(const json& j, DescriptorItem* item, Reading& r, const std::string& where,
              int depth) {
  if (!j.is_object()) return r.Fail(where, "must be an object");
  if (!ReadCode(j, "key", true, &item->key, r, where) ||
      !ReadCode(j, "type", true, &item->type, r, where)) {
    return false;
  }
  // ReadInteger works in 64 bits so that it covers both int32_t and uint32_t; the limits passed to
  // it keep the narrowing casts exact.
  int64_t wide = 0;
  switch (item->type) {
    case typeInteger:
      if (!ReadInteger(j, "value", true, INT32_MIN, INT32_MAX, &wide, r, where)) return false;
      item->integer = int32_t(wide);
      return true;
    case typeCount:
      if (!ReadInteger(j, "value", true, 0, UINT32_MAX, &wide, r, where)) return false;
      item->count = uint32_t(wide);
      return true;
    case typeFloat:
      return ReadNumber(j, "value", true, &item->number, r, where);
    case typeUnitFloat:
      return ReadCode(j, "unit", true, &item->unit, r, where) &&
             ReadNumber(j, "value", true, &item->number, r, where);
    case typeBoolean:
      return ReadBoolean(j, "value", true, &item->boolean, r, where);
    case typeText:
    case typeAlias:
    case typeString:
      return ReadText(j, "value", "valueHex", true, &item->text, r, where);
    case typeEnumerated:
      return ReadCode(j, "enumType", true, &item->enumType, r, where) &&
             ReadCode(j, "value", true, &item->enumValue, r, where);
    case typeClass:
      return ReadCode(j, "value", true, &item->classID, r, where);
    case typeObject: {
      const json* items = Member(j, "items");
      if (!items) return r.Fail(where, "\"items\" is missing");
      return ReadCode(j, "class", true, &item->classID, r, where) &&
             ReadItems(*items, &item->object, r, where, depth + 1);
    }
    default: {
      if (!ReadInteger(j, "integer", false, INT32_MIN, INT32_MAX, &wide, r, where)) return false;
      item->integer = int32_t(wide);
      // Without this reset an item with "integer": 7 and no "count" would get a count of 7,
      // because ReadInteger leaves `wide` alone when the member is absent.
      wide = 0;
      if (!ReadInteger(j, "count", false, 0, UINT32_MAX, &wide, r, where)) return false;
      item->count = uint32_t(wide);
      const json* items = Member(j, "items");
      return ReadNumber(j, "number", false, &item->number, r, where) &&
             ReadCode(j, "unit", false, &item->unit, r, where) &&
             ReadBoolean(j, "boolean", false, &item->boolean, r, where) &&
             ReadCode(j, "enumType", false, &item->enumType, r, where) &&
             ReadCode(j, "enumValue", false, &item->enumValue, r, where) &&
             ReadCode(j, "class", false, &item->classID, r, where) &&
             ReadText(j, "text", "textHex", false, &item->text, r, where) &&
             (!items || ReadItems(*items, &item->object, r, where, depth + 1));
    }
  }
}

bool ReadItems(const json& list, std::vector<DescriptorItem>* out, Reading& r,
               const std::string& where, int depth) {
  const std::string prefix = where.empty() ? "" : where + " > ";
  if (!list.is_array()) {
    return r.Fail(where.empty() ? "\"descriptor\"" : where, "the items must be a list");
  }
  // The top list has depth 0, so a list at depth 32 is still read and one at depth 33 is refused.
  // This bounds the recursion.
  if (depth > kMaxObjectDepth) {
    return r.Fail(where, "objects nested deeper than " + std::to_string(kMaxObjectDepth));
  }
  out->clear();
  for (size_t i = 0; i < list.size(); ++i) {
    const json& j = list[i];
    std::string name = prefix + "item " + std::to_string(i + 1);
    // The key is looked up before ReadItem has checked it, so that errors can quote it even when
    // the item is otherwise unusable.
    const json* key = j.is_object() ? Member(j, "key") : nullptr;
    if (key && key->is_string()) name += " ('" + MessageExcerpt(key->get<std::string>()) + "')";
    DescriptorItem item;
    if (!ReadItem(j, &item, r, name, depth)) return false;
    out->push_back(std::move(item));
  }
  return true;
}

// 1-based line and column of the character at `index` of `text`.
void LineAndColumn(const std::string& text, size_t index, size_t* line, size_t* column) {
  if (index > text.size()) index = text.size();
  *line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < index; ++i) {
    if (text[i] == '\n') {
      ++*line;
      lineStart = i + 1;
    }
  }
  *column = index - lineStart + 1;
}

// What nlohmann says went wrong, without its own position prefix.
// The message quotes the token it stopped at, which may be a whole long
// string: only its start is kept.
std::string SyntaxProblem(const json::parse_error& e) {
  const std::string what = e.what();
  const size_t at = what.find("syntax error");
  return MessageExcerpt(at == std::string::npos ? what : what.substr(at), 160);
}

bool ReadActionText(const std::string& text, Descriptor* out, std::string* error) {
  // Runs on the raw text, before the parser builds anything from it. This limit counts brackets,
  // whereas kMaxObjectDepth counts descriptor objects, each of which takes two: its own and that
  // of its list.
  const size_t tooDeep = FirstTooDeepBracket(text.data(), text.size());
  if (tooDeep != std::string::npos) {
    size_t line = 0, column = 0;
    LineAndColumn(text, tooDeep, &line, &column);
    if (error) {
      *error = "line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": lists and objects nest deeper than " + std::to_string(kMaxJsonNesting) + " levels";
    }
    return false;
  }
  json file;
  try {
    // Other errors from the parser, such as a number too large for a double, are not parse_error
    // and travel on to DescriptorFromActionText.
    file = json::parse(text, KeysOnce<json>());
  } catch (const DuplicateJsonKey& duplicate) {
    if (error) *error = "the key \"" + MessageExcerpt(duplicate.key) + "\" appears twice in one object";
    return false;
  } catch (const json::parse_error& e) {
    // e.byte counts from 1 and points at the last character read, where
    // parsing stopped.
    size_t line = 0, column = 0;
    LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, &line, &column);
    if (error) {
      *error = "line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": malformed JSON: " + SyntaxProblem(e);
    }
    return false;
  }
  Reading r;
  // Each lookup is made only when the one before it succeeded, so a later pointer may be null
  // because of an earlier fault. The tests below run in the same order and so name the first thing
  // wrong.
  const json* format = file.is_object() ? Member(file, "format") : nullptr;
  const json* version = format ? Member(file, "version") : nullptr;
  const json* items = version ? Member(file, "descriptor") : nullptr;
  if (!file.is_object()) {
    r.Fail("the file", "must hold a JSON object");
  } else if (!format || *format != kActionFormatName) {
    r.Fail("\"format\"", std::string("must be \"") + kActionFormatName + "\"");
  } else if (!version || !version->is_number_integer() || *version < 1 ||
             *version > kActionFormatVersion) {
    // A version written as 1.0 or "1" ends here as well, since only a JSON integer is accepted.
    r.Fail("\"version\"", "must be a version up to " + std::to_string(kActionFormatVersion));
  } else if (!items) {
    r.Fail("the file", "\"descriptor\" is missing");
  } else {
    Descriptor d;
    if (ReadItems(*items, &d.items, r, "", 0)) {
      *out = std::move(d);
      return true;
    }
  }
  if (error) *error = r.error;
  return false;
}

}  // namespace

bool DescriptorToActionText(const Descriptor& d, std::string* text, std::string* error) {
  json file = json::object();
  file["format"] = kActionFormatName;
  file["version"] = kActionFormatVersion;
  // "descriptor" is added last for the same reason as "items" in WriteItem: another insertion
  // could move the value this pointer leads to.
  if (!WriteItems(d.items, &file["descriptor"], error, "")) return false;
  *text = file.dump(2) + "\n";
  return true;
}

bool DescriptorFromActionText(const std::string& text, Descriptor* out, std::string* error) {
  try {
    // Exceptions that do not come from nlohmann, such as std::bad_alloc, pass through to the
    // caller.
    return ReadActionText(text, out, error);
  } catch (const json::exception& e) {
    // Reading checks every type before converting; this is the last guard.
    if (error) *error = std::string("unreadable content: ") + e.what();
    return false;
  }
}
