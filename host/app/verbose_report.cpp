/*
 * Turns a finished run into short texts for the user. Parameters are looked up by key in the
 * terminology, and enumerated values by the parameter's type in its enumerations; whatever is not
 * found there shows as its code. The shape comes from two recorded parameters, and the band plan
 * from the rectangles the module requested.
 */
#include "host/app/verbose_report.h"

#include "host/codes/four_char_code.h"

namespace {

// Null both without a terminology and for a key it does not list; callers then fall back to codes.
const TerminologyParameter* ParameterOf(const Terminology* t, DescriptorKeyID key) {
  if (!t) return nullptr;
  for (const TerminologyParameter& p : t->parameters)
    if (p.key == key) return &p;
  return nullptr;
}

std::string ValueText(const DescriptorItem& item, const Terminology* t, const TerminologyParameter* p) {
  switch (item.type) {
    case typeInteger: return std::to_string(item.integer);
    case typeBoolean: return item.boolean ? "true" : "false";
    // With names at hand moD1 reads "sphere (moD1)", otherwise just "moD1".
    case typeEnumerated: {
      const std::string code = DisplayFourCharCode(item.enumValue);
      if (p && t)
        if (const TerminologyEnumeration* e = FindEnumeration(*t, p->type))
          for (const TerminologyEnumerator& v : e->enumerators)
            if (v.code == item.enumValue) return v.name + " (" + code + ")";
      return code;
    }
    case typeFloat:
    case typeUnitFloat: return std::to_string(item.number);
    // A type with no text form here shows its type code in parentheses in place of the value.
    default: return "(" + DisplayFourCharCode(item.type) + ")";
  }
}

}  // namespace

std::string DescribeRunParameters(const Descriptor& recorded, const Terminology* terminology) {
  std::string text;
  for (const DescriptorItem& item : recorded.items) {
    const TerminologyParameter* p = ParameterOf(terminology, item.key);
    const std::string name = p ? p->name : DisplayFourCharCode(item.key);
    text += (text.empty() ? "" : ", ") + name + "=" + ValueText(item, terminology, p);
  }
  return text.empty() ? "none handed back" : text;
}

std::string DescribeRunShape(const Descriptor& recorded, bool upsideDown) {
  const DescriptorItem* type = FindItem(recorded, FourCharCode("priM"));
  const DescriptorItem* taper = FindItem(recorded, FourCharCode("tapE"));
  // Sphere and globe are settled first, so a taper recorded with them is ignored.
  if (type && type->type == typeEnumerated && type->enumValue == FourCharCode("moD1")) return "sphere";
  if (type && type->type == typeEnumerated && type->enumValue == FourCharCode("moD2")) return "globe";
  // A missing, non-integer or zero taper all count as a cylinder.
  if (!taper || taper->type != typeInteger || taper->integer == 0) return "cylinder";
  return std::string("cone, ") + (upsideDown ? "top wider, " : "") + "taper " + std::to_string(taper->integer);
}

std::string DescribeBandPlan(const RunResult& result, int32_t memoryBudget) {
  std::vector<std::pair<int, int>> bands;
  int tallest = 0;
  for (const HostRequest& request : result.requests) {
    // Requests made for showing and empty rectangles are not bands of the picture.
    if (request.forShowing || request.outRect.bottom <= request.outRect.top ||
        request.outRect.right <= request.outRect.left)
      continue;
    // `bottom` is exclusive, the printed range is not: top 0 and bottom 100 give "0-99".
    bands.emplace_back(request.outRect.top, request.outRect.bottom - 1);
    tallest = std::max(tallest, request.outRect.bottom - request.outRect.top);
  }
  std::string text = std::to_string(bands.size()) + (bands.size() == 1 ? " band" : " bands");
  if (bands.size() > 1) text += " of up to " + std::to_string(tallest) + " rows";
  text += ":";
  // A long plan is cut after a few bands.
  constexpr size_t kShown = 8;
  // Rows 0 to 250 in hundreds read "3 bands of up to 100 rows: rows 0-99, 100-199, 200-249".
  for (size_t i = 0; i < bands.size() && i < kShown; ++i)
    text += (i == 0 ? " rows " : ", ") + std::to_string(bands[i].first) + "-" + std::to_string(bands[i].second);
  if (bands.size() > kShown) text += ", ...";
  text += " (memory budget " + std::to_string(memoryBudget) + " bytes, " + std::to_string(result.advanceStateCalls) +
          " deliveries)";
  return text;
}
