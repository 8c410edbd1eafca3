/*
 * Turns one "name=value" string into a typed item and stores it in a descriptor.
 * ApplyNamedParameter splits the text at the first '=', finds the parameter in the terminology,
 * and lets the parameter's declared type choose which parser reads the value. The parsers only
 * answer true or false; the messages are built by the caller, which leaves through Refuse. The
 * descriptor is touched by the final SetItem alone, so a refused assignment leaves it as it was.
 */
#include "host/scripting/parameter_names.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "host/codes/four_char_code.h"
#include "host/scripting/command_defaults.h"

namespace {

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 is where
  // char is signed.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  // For text of nothing but spaces, begin reaches end and the result is empty.
  return s.substr(begin, end - begin);
}

std::string ParameterNames(const Terminology& t) {
  std::string names;
  for (const TerminologyParameter& p : t.parameters) {
    names += (names.empty() ? "" : ", ") + p.name;
  }
  return names.empty() ? "none" : names;
}

// Names are tried over the whole list before the text is read as a key, so a name wins over
// another parameter's equal key. Names ignore case, keys must match exactly. The result points
// into `t` and lasts only as long as its parameter list is unchanged.
const TerminologyParameter* FindParameter(const Terminology& t, const std::string& name) {
  const std::string wanted = Lower(name);
  for (const TerminologyParameter& p : t.parameters) {
    if (Lower(p.name) == wanted) return &p;
  }
  OSType key = 0;
  if (ParseFourCharCode(name, &key)) {
    for (const TerminologyParameter& p : t.parameters) {
      if (p.key == key) return &p;
    }
  }
  return nullptr;
}

// Checks every character itself, because strtoll would skip leading spaces and stop quietly at a
// stray letter, reading "12px" as 12. `value` is written only on success.
bool ParseDecimal(const std::string& text, int32_t* value) {
  if (text.empty()) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A sign with no digit after it is refused.
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long long wide = std::strtoll(text.c_str(), nullptr, 10);
  // Two limits: 2147483648 fits a long long but not 32 bits, while a number of thirty digits
  // overflows strtoll itself and gives ERANGE.
  if (errno == ERANGE || wide < INT32_MIN || wide > INT32_MAX) return false;
  *value = int32_t(wide);
  return true;
}

bool ParseBoolean(const std::string& text, bool* value) {
  const std::string word = Lower(text);
  for (const char* yes : {"true", "yes", "on", "1"}) {
    if (word == yes) {
      *value = true;
      return true;
    }
  }
  for (const char* no : {"false", "no", "off", "0"}) {
    if (word == no) {
      *value = false;
      return true;
    }
  }
  return false;
}

bool ParseEnumerator(const TerminologyEnumeration& e, const std::string& text, OSType* code) {
  const std::string wanted = Lower(text);
  OSType given = 0;
  // Without isCode, text that is no code would leave `given` at 0 and match an enumerator whose
  // code is 0.
  const bool isCode = ParseFourCharCode(text, &given);
  for (const TerminologyEnumerator& item : e.enumerators) {
    // Name and code are tested together for each enumerator, so the first one in list order that
    // fits either way is taken.
    if (Lower(item.name) == wanted || (isCode && item.code == given)) {
      *code = item.code;
      return true;
    }
  }
  return false;
}

std::string EnumeratorNames(const TerminologyEnumeration& e) {
  std::string names;
  for (const TerminologyEnumerator& item : e.enumerators) {
    names += (names.empty() ? "" : ", ") + item.name + " (" + DisplayFourCharCode(item.code) + ")";
  }
  return names;
}

// Returns false so that a caller can report and leave in one statement. A null `error` drops the
// message.
bool Refuse(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool ApplyNamedParameter(const Terminology& t, const std::string& assignment, Descriptor* d,
                         std::string* error) {
  // Only the first '=' separates: "a=b=c" gives the name "a" and the value "b=c".
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    return Refuse(error, "\"" + assignment + "\" is not of the form name=value");
  }
  const std::string name = Trim(assignment.substr(0, equals));
  const std::string value = Trim(assignment.substr(equals + 1));
  const TerminologyParameter* p = FindParameter(t, name);
  if (!p) {
    return Refuse(error, "unknown parameter \"" + name + "\"; the parameters are: " +
                             ParameterNames(t));
  }

  DescriptorItem item;
  item.key = p->key;
  const std::string named = "parameter \"" + p->name + "\"";
  if (p->type == typeInteger) {
    item.type = typeInteger;
    if (!ParseDecimal(value, &item.integer)) {
      return Refuse(error, named + " takes a whole number, not \"" + value + "\"");
    }
    // The host would pin the value into its range without a word; a value
    // outside it is a mistake the user should hear about.
    int32_t minimum = 0, maximum = 0;
    // Applies only to keys for which a range is known; for others, whatever fits 32 bits passes.
    // Both ends of the range are allowed.
    if (IntegerParameterRange(p->key, &minimum, &maximum) &&
        (item.integer < minimum || item.integer > maximum)) {
      return Refuse(error, named + " takes a whole number from " + std::to_string(minimum) + " to " +
                               std::to_string(maximum) + ", not " + value);
    }
  } else if (p->type == typeBoolean) {
    item.type = typeBoolean;
    if (!ParseBoolean(value, &item.boolean)) {
      return Refuse(error, named + " takes true or false (yes/no, on/off, 1/0), not \"" + value +
                               "\"");
    }
  } else if (const TerminologyEnumeration* e = FindEnumeration(t, p->type)) {
    item.type = typeEnumerated;
    // The parameter's type doubles as the identifier of its enumeration, the same value
    // FindEnumeration was just asked for.
    item.enumType = p->type;
    if (!ParseEnumerator(*e, value, &item.enumValue)) {
      return Refuse(error, named + " takes one of " + EnumeratorNames(*e) + ", not \"" + value +
                               "\"");
    }
  } else {
    return Refuse(error, named + " has the type '" + DisplayFourCharCode(p->type) +
                             "', which cannot be given by name");
  }

  SetItem(d, item);
  return true;
}
