// "name=value" assignments from the command line, resolved through the
// module's real terminology. Each line of the input is one assignment,
// applied in turn to one descriptor. A refused assignment leaves the
// descriptor as it was; an accepted one leaves one item per key, of the
// parameter's type, and giving the same value again by the parameter's
// four-character key and in plain words changes nothing.
#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "host/codes/four_char_code.h"
#include "host/scripting/parameter_names.h"
#include "module_terminology.h"

namespace {

// With at most 16 assignments per input, the descriptor stays small enough that the pairwise
// checks in CheckItems cost little.
constexpr size_t kMaxInputSize = 4096;
constexpr int kMaxAssignments = 16;

// Parsed once and shared by all runs. A failure here is a broken set-up rather than a bad input,
// so it aborts with its own message instead of going through FUZZ_CHECK.
const Terminology& ModuleTerminology() {
  static const Terminology terminology = [] {
    const std::vector<uint8_t> bytes = ModuleTerminologyBytes();
    Terminology t;
    std::string error;
    if (!ParseTerminology(bytes.data(), bytes.size(), &t, &error)) {
      std::fprintf(stderr, "the module's terminology does not parse: %s\n", error.c_str());
      std::abort();
    }
    return t;
  }();
  return terminology;
}

// Compares items position by position, so the same items in another order count as different.
bool SameDescriptor(const Descriptor& a, const Descriptor& b) {
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const DescriptorItem& x = a.items[i];
    const DescriptorItem& y = b.items[i];
    if (x.key != y.key || x.type != y.type || x.integer != y.integer ||
        x.boolean != y.boolean || x.enumType != y.enumType || x.enumValue != y.enumValue) {
      return false;
    }
  }
  return true;
}

// Returns null for an unknown key; the pointer leads into `t`, which must outlive it.
const TerminologyParameter* ParameterWithKey(const Terminology& t, OSType key) {
  for (const TerminologyParameter& p : t.parameters) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

// The item's value as a user would type it.
std::string PlainValue(const Terminology& t, const DescriptorItem& item) {
  // The enumeration is used without a null check, so CheckItems must have passed on the descriptor
  // first: it proves that the enumeration exists and holds the value.
  if (item.type == typeInteger) return std::to_string(item.integer);
  if (item.type == typeBoolean) return item.boolean ? "true" : "false";
  const TerminologyEnumeration* e = FindEnumeration(t, item.enumType);
  for (const TerminologyEnumerator& n : e->enumerators) {
    if (n.code == item.enumValue) return n.name;
  }
  return std::string();
}

// A parameter's type is either integer, boolean or the ID of an enumeration, so an item of any
// other type must be typeEnumerated and carry that ID.
void CheckItems(const Terminology& t, const Descriptor& d) {
  for (size_t i = 0; i < d.items.size(); ++i) {
    const DescriptorItem& item = d.items[i];
    for (size_t k = i + 1; k < d.items.size(); ++k) FUZZ_CHECK(d.items[k].key != item.key);
    const TerminologyParameter* p = ParameterWithKey(t, item.key);
    FUZZ_CHECK(p != nullptr);
    if (p->type == typeInteger || p->type == typeBoolean) {
      FUZZ_CHECK(item.type == p->type);
    } else {
      FUZZ_CHECK(item.type == typeEnumerated && item.enumType == p->type);
      const TerminologyEnumeration* e = FindEnumeration(t, p->type);
      FUZZ_CHECK(e != nullptr);
      bool known = false;
      for (const TerminologyEnumerator& n : e->enumerators) known |= n.code == item.enumValue;
      FUZZ_CHECK(known);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  const Terminology& t = ModuleTerminology();
  const std::string input(reinterpret_cast<const char*>(data), size);
  Descriptor d;
  size_t start = 0;
  // `start` may equal the input's size, so an empty input still gives one empty assignment, and
  // "a=1\n" gives "a=1" and then an empty one.
  for (int n = 0; n < kMaxAssignments && start <= input.size(); ++n) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string assignment = input.substr(start, end - start);
    start = end + 1;

    const Descriptor before = d;
    std::string error;
    if (!ApplyNamedParameter(t, assignment, &d, &error)) {
      FUZZ_CHECK(!error.empty());
      FUZZ_CHECK(SameDescriptor(before, d));
      continue;
    }
    // An accepted assignment either replaces the value under a key or adds one item.
    FUZZ_CHECK(d.items.size() == before.items.size() ||
               d.items.size() == before.items.size() + 1);
    CheckItems(t, d);

    // The item the assignment set, given again in canonical form.
    const size_t equals = assignment.find('=');
    FUZZ_CHECK(equals != std::string::npos);
    // The changed item is found by comparing with the copy taken before the call; an assignment
    // that repeats the value already held leaves nothing to try again.
    for (const DescriptorItem& item : d.items) {
      bool changed = true;
      for (const DescriptorItem& old : before.items) {
        if (old.key == item.key) {
          // enumType needs no comparison, as CheckItems ties it to the key's parameter.
          changed = !(old.type == item.type && old.integer == item.integer &&
                      old.boolean == item.boolean && old.enumValue == item.enumValue);
        }
      }
      if (!changed) continue;
      const TerminologyParameter* p = ParameterWithKey(t, item.key);
      const std::string value = PlainValue(t, item);
      for (const std::string& name : {p->name, FourCharCodeText(p->key)}) {
        // Each spelling is applied to a fresh copy, so the first cannot hide a change made by the
        // second.
        Descriptor same = d;
        FUZZ_CHECK(ApplyNamedParameter(t, name + "=" + value, &same, &error));
        FUZZ_CHECK(SameDescriptor(same, d));
      }
    }
  }
  return 0;
}
