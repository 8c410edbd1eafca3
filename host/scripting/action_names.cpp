/*
 * Rewrites action file text in place between the form with names, for people, and the form with
 * codes alone. Both directions parse the text, edit the items under "descriptor" and dump the
 * result over the caller's string, with an ordered JSON type so that members stay in their order.
 * Text that does not parse passes through unchanged and counts as success, because reporting its
 * errors is left to the plain reader.
 */
#include "host/scripting/action_names.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "host/codes/four_char_code.h"
#include "host/scripting/json_checks.h"
#include "host/scripting/small_text_file.h"

using json = nlohmann::ordered_json;

namespace {

// The cast matters for bytes above 127: where char is signed they would be negative, which tolower
// does not accept.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Null both for text that is no four-character code and for a code the terminology does not
// declare. The result points into `t`.
const TerminologyParameter* ParameterByKey(const Terminology& t, const std::string& key) {
  OSType code = 0;
  if (!ParseFourCharCode(key, &code)) return nullptr;
  for (const TerminologyParameter& p : t.parameters)
    if (p.key == code) return &p;
  return nullptr;
}

// Names match without regard to case, so "TaperRatio" finds "taperratio"; the first match is
// taken.
const TerminologyParameter* ParameterByName(const Terminology& t, const std::string& name) {
  for (const TerminologyParameter& p : t.parameters)
    if (Lower(p.name) == Lower(name)) return &p;
  return nullptr;
}

std::string ParameterNames(const Terminology& t) {
  std::string names;
  for (const TerminologyParameter& p : t.parameters) names += (names.empty() ? "" : ", ") + p.name;
  return names;
}

std::string EnumeratorNames(const TerminologyEnumeration& e) {
  std::string names;
  for (const TerminologyEnumerator& v : e.enumerators) names += (names.empty() ? "" : ", ") + v.name;
  return names;
}

// False means there is nothing here to work on, and `error` stays unset. After true, `j` is an
// object whose "descriptor" is a list, so callers index it without another check.
bool ParseText(const std::string& text, json* j, std::string* error) {
  // The plain reader reports syntax errors with their line and column, and
  // text nested too deep or with a key given twice.
  if (FirstTooDeepBracket(text.data(), text.size()) != std::string::npos) return false;
  try {
    *j = json::parse(text, KeysOnce<json>());
  } catch (const json::exception&) {
    return false;
  } catch (const DuplicateJsonKey&) {
    return false;
  }
  if (!j->is_object() || !j->contains("descriptor") || !(*j)["descriptor"].is_array()) return false;
  (void)error;
  return true;
}

// A value as a message shows it: a short text or number as it is written,
// a list or an object by its kind (never the whole of it, which may be
// large or deep).
std::string ValueExcerpt(const json& value) {
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  if (value.is_string()) return "\"" + MessageExcerpt(value.get_ref<const std::string&>()) + "\"";
  // Only numbers, true, false and null get this far, and they are short when dumped.
  return value.dump();
}

// The item with its name and value name placed right after the key.
json WithNames(const json& item, const std::string& name, const std::string* valueName) {
  // Built anew because an ordered object appends new members at its end. Names already in the item
  // are dropped first, so none goes stale: key, type, value becomes key, name, type, value,
  // valueName.
  json named = json::object();
  for (auto it = item.begin(); it != item.end(); ++it) {
    if (it.key() == "name" || it.key() == "valueName") continue;
    named[it.key()] = it.value();
    if (it.key() == "key") named["name"] = name;
    if (it.key() == "value" && valueName) named["valueName"] = *valueName;
  }
  return named;
}

}  // namespace

bool NameActionText(const Terminology& terminology, std::string* text, std::string* error) {
  json j;
  if (!ParseText(*text, &j, error)) return true;  // nothing to name; the text stays as it is
  for (json& item : j["descriptor"]) {
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) continue;
    const TerminologyParameter* parameter = ParameterByKey(terminology, item["key"].get<std::string>());
    if (!parameter) continue;
    std::string valueName;
    // A value whose code the enumeration does not declare leaves this false; the item then gets
    // its parameter's name but no value name.
    bool hasValueName = false;
    if (const TerminologyEnumeration* e = FindEnumeration(terminology, parameter->type)) {
      if (item.contains("value") && item["value"].is_string()) {
        OSType code = 0;
        if (ParseFourCharCode(item["value"].get<std::string>(), &code))
          for (const TerminologyEnumerator& v : e->enumerators)
            if (v.code == code) valueName = v.name, hasValueName = true;
      }
    }
    item = WithNames(item, parameter->name, hasValueName ? &valueName : nullptr);
  }
  *text = j.dump(2) + "\n";
  return true;
}

// Each item is settled in a fixed order: the parameter first, then the value name, which needs the
// parameter's enumeration, then a missing type. If the terminology has a parameter "primitive"
// with key priM and type mooD, and a value "sphere" with code moD1, then {"name": "primitive",
// "valueName": "Sphere"} becomes key "priM", value "moD1", type "enum", enumType "mooD". `text` is
// replaced only after all items pass, so a refusal leaves it unchanged.
bool ResolveActionNames(const Terminology& terminology, std::string* text, std::string* error) {
  json j;
  if (!ParseText(*text, &j, error)) return true;  // the plain reader says what is wrong
  size_t index = 0;
  for (json& item : j["descriptor"]) {
    // Counted from 1 and before the skip, so the number in a message is the item's place in the
    // file even when entries that are no objects come before it.
    ++index;
    if (!item.is_object()) continue;
    const std::string where = "item " + std::to_string(index);
    const TerminologyParameter* parameter = nullptr;
    if (item.contains("name")) {
      if (!item["name"].is_string()) {
        *error = where + ": \"name\" must be text";
        return false;
      }
      const std::string name = item["name"].get<std::string>();
      parameter = ParameterByName(terminology, name);
      if (!parameter) {
        *error = where + ": the module declares no parameter named '" + MessageExcerpt(name) + "'; it declares " +
                 ParameterNames(terminology);
        return false;
      }
      const std::string key = FourCharCodeText(parameter->key);
      // A key beside the name must be the same text, case included; a mismatch is refused, since
      // either of the two could be the one the user meant.
      if (!item.contains("key")) {
        item["key"] = key;
      } else if (!item["key"].is_string() || item["key"].get<std::string>() != key) {
        *error = where + ": the name '" + MessageExcerpt(name) + "' is the key '" + key + "', not " +
                 ValueExcerpt(item["key"]);
        return false;
      }
      item.erase("name");
    } else if (item.contains("key") && item["key"].is_string()) {
      // An item given by its key can still use "valueName" or leave out its type. An undeclared
      // key leaves `parameter` null: the item passes as it is, unless it has a "valueName", which
      // is refused below.
      parameter = ParameterByKey(terminology, item["key"].get<std::string>());
    }
    if (item.contains("valueName")) {
      const TerminologyEnumeration* e = parameter ? FindEnumeration(terminology, parameter->type) : nullptr;
      if (!e) {
        *error = where + ": \"valueName\" belongs to an enumerated parameter of the module";
        return false;
      }
      if (!item["valueName"].is_string()) {
        *error = where + ": \"valueName\" must be text";
        return false;
      }
      const std::string valueName = item["valueName"].get<std::string>();
      const TerminologyEnumerator* found = nullptr;
      for (const TerminologyEnumerator& v : e->enumerators)
        if (Lower(v.name) == Lower(valueName)) found = &v;
      if (!found) {
        *error = where + " ('" + parameter->name + "'): '" + MessageExcerpt(valueName) + "' is not one of " +
                 EnumeratorNames(*e);
        return false;
      }
      const std::string code = FourCharCodeText(found->code);
      if (!item.contains("value")) {
        item["value"] = code;
      } else if (!item["value"].is_string() || item["value"].get<std::string>() != code) {
        *error = where + " ('" + parameter->name + "'): the value name '" + MessageExcerpt(valueName) +
                 "' is '" + code + "', not " + ValueExcerpt(item["value"]);
        return false;
      }
      // Fills gaps only; a type or enumType given in the file stays as written and is not compared
      // with the terminology here.
      if (!item.contains("type")) item["type"] = "enum";
      if (!item.contains("enumType")) item["enumType"] = FourCharCodeText(parameter->type);
      item.erase("valueName");
    }
    // A named item may leave out its type: the terminology's.
    if (parameter && !item.contains("type")) {
      // Only these two codes are also type names in the file. An enumerated parameter's type is
      // its enumeration's code, such as mooD, so an item without "valueName" gets no type from
      // here.
      const std::string type = FourCharCodeText(parameter->type);
      if (type == "long" || type == "bool") item["type"] = type;
    }
  }
  // Only the plain reader reads this text: compact, so its size follows the
  // file's and not the depth of its values.
  *text = j.dump() + "\n";
  return true;
}
