// The terminology resource of a module file: any bytes must end in a
// result and, on failure, a message, with nothing read past the input.
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "host/loading/plugin_info.h"

namespace {

// A terminology is a few hundred bytes. Counts are 16 bits, so a small
// input can still ask for many items; the cap keeps each run short.
constexpr size_t kMaxInputSize = 64 * 1024;

bool SameParameters(const Terminology& a, const Terminology& b) {
  if (a.parameters.size() != b.parameters.size()) return false;
  for (size_t i = 0; i < a.parameters.size(); ++i) {
    const TerminologyParameter& p = a.parameters[i];
    const TerminologyParameter& q = b.parameters[i];
    if (p.name != q.name || p.key != q.key || p.type != q.type ||
        p.description != q.description || p.flags != q.flags) {
      return false;
    }
  }
  if (a.enumerations.size() != b.enumerations.size()) return false;
  for (size_t i = 0; i < a.enumerations.size(); ++i) {
    const TerminologyEnumeration& e = a.enumerations[i];
    const TerminologyEnumeration& f = b.enumerations[i];
    if (e.id != f.id || e.enumerators.size() != f.enumerators.size()) return false;
    for (size_t k = 0; k < e.enumerators.size(); ++k) {
      if (e.enumerators[k].name != f.enumerators[k].name ||
          e.enumerators[k].code != f.enumerators[k].code ||
          e.enumerators[k].description != f.enumerators[k].description) {
        return false;
      }
    }
  }
  return a.suiteName == b.suiteName && a.eventName == b.eventName &&
         a.eventClass == b.eventClass && a.eventID == b.eventID;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  Terminology terminology;
  std::string error;
  const bool ok = ParseTerminology(data, size, &terminology, &error);
  if (!ok) {
    FUZZ_CHECK(error.rfind("terminology: ", 0) == 0);
    FUZZ_CHECK(error.size() > std::strlen("terminology: "));
  } else {
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(terminology.majorVersion == 1);
    // Every string is a length byte and its characters, so what was kept
    // cannot hold more bytes than the input had.
    size_t kept = terminology.suiteName.size() + terminology.eventName.size();
    for (const TerminologyParameter& p : terminology.parameters) {
      kept += p.name.size() + p.description.size();
    }
    FUZZ_CHECK(kept <= size);
    // A parameter lookup by enumeration ID finds the enumeration itself.
    for (const TerminologyEnumeration& e : terminology.enumerations) {
      const TerminologyEnumeration* found = FindEnumeration(terminology, e.id);
      FUZZ_CHECK(found != nullptr && found->id == e.id);
    }
  }

  Terminology again;
  again.parameters.resize(2);
  again.enumerations.resize(1);
  FUZZ_CHECK(ParseTerminology(data, size, &again, nullptr) == ok);
  if (ok) FUZZ_CHECK(SameParameters(terminology, again));
  return 0;
}
