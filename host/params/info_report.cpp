/*
 * Renders a module's properties and its scripting terminology as a report, either as aligned text
 * for a terminal or as JSON for programs. Both functions only read their arguments and return the
 * finished string. The text form passes module strings through Safe, and codes through Code, which
 * calls Safe too. The JSON form keeps strings as they are and leaves escaping to the serializer.
 * Both walk the filter cases and parameters in the same order and list an enumeration's values
 * under each parameter whose type names it, so a new field usually belongs in both.
 */
#include "host/params/info_report.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "host/codes/four_char_code.h"

namespace {

using json = nlohmann::ordered_json;

// Texts come from the module file: control characters are shown as '?'
// rather than sent to the terminal.
std::string Safe(const std::string& text) {
  // Newlines and tabs count as control characters too, so a module's text cannot break a report
  // line. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
  std::string shown = text;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

std::string Code(OSType code) { return "'" + Safe(DisplayFourCharCode(code)) + "'"; }

// `digits` is a minimum, filled with zeros: 0x1F with 4 digits gives 0x001F, and a longer value is
// not cut. Up to 8 digits, the most used here, fit the buffer with the prefix and closing zero.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Width is counted in bytes. A longer text is returned whole and pushes the rest of its line to
// the right.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string KindName(OSType kind) {
  return kind == FourCharCode("8BFM") ? "filter" : "not a filter";
}

// The high 16 bits are the major number and the low 16 the minor: 0x00010002 gives "1.2". The cast
// to unsigned keeps a set top bit from turning the major number negative.
std::string VersionText(int32_t version) {
  return std::to_string(uint32_t(version) >> 16) + "." + std::to_string(uint32_t(version) & 0xFFFF);
}

std::string HandlingName(uint8_t handling) {
  return handling == 4 ? "4 (white matte)" : std::to_string(handling);
}

// The meaning of the flag bits of one filter case.
std::vector<std::string> CaseFlagNames(uint8_t flags) {
  // The position in this array is the bit number, so the order must not change: flags 0x05 give
  // "no source copy" and "runs on layer masks". Bits from 4 up have no name here and show only in
  // the hex value printed beside the names.
  static const char* const names[] = {"no source copy", "works on blank data", "runs on layer masks",
                                      "writes outside the selection"};
  std::vector<std::string> set;
  for (int bit = 0; bit < 4; ++bit) {
    if (flags & (1u << bit)) set.push_back(names[bit]);
  }
  return set;
}

// An empty list becomes "none", so the parentheses or field around it are never blank.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text.empty() ? "none" : text;
}

// The two built-in codes are tested first, then the module's own enumerations; any other type is
// shown as its bare code.
std::string TypeName(const Terminology& t, OSType type) {
  if (type == FourCharCode("long")) return "integer";
  if (type == FourCharCode("bool")) return "boolean";
  if (FindEnumeration(t, type)) return "enumeration " + Code(type);
  return Code(type);
}

// Leaves out the quotes and the '?' replacement of Code, as the JSON serializer escapes control
// characters below 0x20 itself.
std::string CodeJson(OSType code) { return DisplayFourCharCode(code); }

}  // namespace

std::string InfoReportText(const std::string& modulePath, const PluginProperties& p,
                           const Terminology& t) {
  std::string out;
  // Label and colon share 18 columns, so the values of all these lines start at the same place.
  auto line = [&out](const std::string& label, const std::string& value) {
    out += "  " + Padded(label + ":", 18) + value + "\n";
  };
  out += Safe(modulePath) + "\n";
  line("kind", KindName(p.kind) + " (" + Code(p.kind) + ")");
  line("name", Safe(p.name));
  line("category", Safe(p.category));
  // The has... flags tell a value that is absent from one declared as zero, which would otherwise
  // look alike.
  line("version", p.hasVersion ? VersionText(p.version) + " (" + Hex(uint32_t(p.version), 8) + ")"
                               : "not declared");
  line("entry point", p.entryPoint.empty() ? "not declared (ENTRYPOINT)" : Safe(p.entryPoint));
  line("supported modes",
       p.hasModes ? Joined(p.modeNames) + " (" + Hex(p.modeBits, 4) + ")" : "not declared");
  line("enabled when", p.enableExpression.empty() ? "always" : Safe(p.enableExpression));
  if (p.hasFilterCases) {
    out += "  filter cases:     input             output            flags\n";
    // Names and cases are matched by index, so both arrays must keep the same order and length.
    for (int i = 0; i < kFilterCaseCount; ++i) {
      const FilterCaseInfo& c = p.filterCases[size_t(i)];
      out += "    " + Padded(kFilterCaseNames[i], 40) + Padded(HandlingName(c.inputHandling), 18) +
             Padded(HandlingName(c.outputHandling), 18) + Hex(c.flags, 2) + " (" +
             Joined(CaseFlagNames(c.flags)) + ")\n";
    }
  } else {
    line("filter cases", "not declared");
  }
  const TerminologyReference& r = p.terminology;
  line("terminology", "resource " + std::to_string(r.resourceID) + ", event class " +
                          Code(r.eventClass) + ", event ID " + Code(r.eventID) + ", scope \"" +
                          Safe(r.scope) + "\"");

  out += "\nsuite \"" + Safe(t.suiteName) + "\" " + Code(t.suiteID) + ", level " +
         std::to_string(t.suiteLevel) + ", version " + std::to_string(t.suiteVersion) + ": " +
         Safe(t.suiteDescription) + "\n";
  out += "event \"" + Safe(t.eventName) + "\" (class " + Code(t.eventClass) + ", ID " +
         Code(t.eventID) + "): " + Safe(t.eventDescription) + "\n";
  out += "  reply " + Code(t.replyType) + ", direct parameter " + Code(t.directParameterType) +
         " flags " + Hex(t.directParameterFlags, 4) + "\n";
  out += "  " + std::to_string(t.parameters.size()) + " parameters:\n";
  for (const TerminologyParameter& param : t.parameters) {
    out += "    " + Padded(Safe(param.name), 22) + Padded(Code(param.key), 8) +
           Padded(TypeName(t, param.type), 20) + Safe(param.description) + "\n";
    // Null when the type is no enumeration of this module; the parameter then gets no value lines.
    if (const TerminologyEnumeration* e = FindEnumeration(t, param.type)) {
      for (const TerminologyEnumerator& item : e->enumerators) {
        out += "        " + Padded(Safe(item.name), 18) + Padded(Code(item.code), 8) +
               Safe(item.description) + "\n";
      }
    }
  }
  return out;
}

std::string InfoReportJson(const std::string& modulePath, const PluginProperties& p,
                           const Terminology& t) {
  // The ordered type writes keys in the order they are assigned, so moving an assignment changes
  // the output.
  json j;
  j["module"] = modulePath;
  j["kind"] = CodeJson(p.kind);
  j["name"] = p.name;
  j["category"] = p.category;
  // Both branches have to be of type json for the conditional to compile, hence the explicit null.
  // A missing version, entry point or mode set is null here, where the text report says "not
  // declared".
  j["version"] = p.hasVersion ? json{{"major", uint32_t(p.version) >> 16},
                                     {"minor", uint32_t(p.version) & 0xFFFF}}
                              : json(nullptr);
  j["entryPoint"] = p.entryPoint.empty() ? json(nullptr) : json(p.entryPoint);
  j["modes"] = p.modeNames;
  j["modeBits"] = p.hasModes ? json(p.modeBits) : json(nullptr);
  j["enableExpression"] = p.enableExpression;
  // Made an array at the start so that a module without filter cases gives [] rather than null.
  json cases = json::array();
  if (p.hasFilterCases) {
    for (int i = 0; i < kFilterCaseCount; ++i) {
      const FilterCaseInfo& c = p.filterCases[size_t(i)];
      cases.push_back({{"case", kFilterCaseNames[i]},
                       {"inputHandling", c.inputHandling},
                       {"outputHandling", c.outputHandling},
                       {"flags", c.flags}});
    }
  }
  j["filterCases"] = cases;
  j["terminologyReference"] = {{"version", p.terminology.version},
                               {"eventClass", CodeJson(p.terminology.eventClass)},
                               {"eventID", CodeJson(p.terminology.eventID)},
                               {"resourceID", p.terminology.resourceID},
                               {"scope", p.terminology.scope}};
  j["suite"] = {{"name", t.suiteName},
                {"description", t.suiteDescription},
                {"id", CodeJson(t.suiteID)},
                {"level", t.suiteLevel},
                {"version", t.suiteVersion}};
  json parameters = json::array();
  for (const TerminologyParameter& param : t.parameters) {
    json item = {{"name", param.name},
                 {"key", CodeJson(param.key)},
                 {"type", CodeJson(param.type)},
                 {"description", param.description},
                 {"flags", param.flags}};
    if (const TerminologyEnumeration* e = FindEnumeration(t, param.type)) {
      json enumerators = json::array();
      for (const TerminologyEnumerator& en : e->enumerators) {
        enumerators.push_back(
            {{"name", en.name}, {"code", CodeJson(en.code)}, {"description", en.description}});
      }
      // The key is present only for enumeration types, so readers of the JSON must expect
      // parameters without it.
      item["enumerators"] = enumerators;
    }
    parameters.push_back(item);
  }
  j["event"] = {{"name", t.eventName},
                {"description", t.eventDescription},
                {"class", CodeJson(t.eventClass)},
                {"id", CodeJson(t.eventID)},
                {"replyType", CodeJson(t.replyType)},
                {"directParameter",
                 {{"type", CodeJson(t.directParameterType)}, {"flags", t.directParameterFlags}}},
                {"parameters", parameters}};
  // Module texts need not be UTF-8; bytes that are not become U+FFFD.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
