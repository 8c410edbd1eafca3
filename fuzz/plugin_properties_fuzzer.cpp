// The property list of a module file: any bytes must end in a result and,
// on failure, a message; what parses has mode names that match its bits.
#include <bitset>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "host/loading/plugin_info.h"

namespace {

// Property lists are a few hundred bytes; far more only repeats the work.
constexpr size_t kMaxInputSize = 64 * 1024;

bool SameProperties(const PluginProperties& a, const PluginProperties& b) {
  return a.kind == b.kind && a.name == b.name && a.category == b.category &&
         a.hasVersion == b.hasVersion && a.version == b.version &&
         a.entryPoint == b.entryPoint && a.hasModes == b.hasModes && a.modeBits == b.modeBits &&
         a.modeNames == b.modeNames && a.enableExpression == b.enableExpression &&
         a.hasFilterCases == b.hasFilterCases && a.hasTerminology == b.hasTerminology &&
         a.terminology.version == b.terminology.version &&
         a.terminology.eventClass == b.terminology.eventClass &&
         a.terminology.eventID == b.terminology.eventID &&
         a.terminology.resourceID == b.terminology.resourceID &&
         a.terminology.scope == b.terminology.scope &&
         std::memcmp(a.filterCases.data(), b.filterCases.data(), sizeof a.filterCases) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  PluginProperties properties;
  std::string error;
  const bool ok = ParsePluginProperties(data, size, &properties, &error);
  if (!ok) {
    FUZZ_CHECK(error.rfind("property list: ", 0) == 0);
    FUZZ_CHECK(error.size() > std::strlen("property list: "));
  } else {
    FUZZ_CHECK(error.empty());
    // Texts ending at a zero byte hold none themselves.
    FUZZ_CHECK(properties.entryPoint.find('\0') == std::string::npos);
    FUZZ_CHECK(properties.enableExpression.find('\0') == std::string::npos);
    FUZZ_CHECK(properties.terminology.scope.find('\0') == std::string::npos);
    if (properties.hasModes) {
      FUZZ_CHECK(properties.modeNames.size() == std::bitset<16>(properties.modeBits).count());
    } else {
      FUZZ_CHECK(properties.modeNames.empty());
    }
  }

  // The same bytes give the same answer, with or without a message wanted,
  // and whatever the record held before.
  PluginProperties again;
  again.name = "left over";
  again.modeNames.assign(3, "left over");
  FUZZ_CHECK(ParsePluginProperties(data, size, &again, nullptr) == ok);
  if (ok) FUZZ_CHECK(SameProperties(properties, again));
  return 0;
}
