// The parameters a host sends when the user sets none: what people expect
// of a first bake, which is not always what a new parameters record holds
// (the record's taper of 100 makes a cone, while a user's first picture is
// nearly always a straight can or bottle). The command and the Python
// module use the same defaults.
#pragma once

#include <cstdint>
#include <string>

#include "host/scripting/descriptor.h"

struct CommandDefaults {
  uint32_t primType = FourCharCode("moD0");       // cylinder
  int32_t subdivide = 1;
  int32_t taperRatio = 0;                         // straight, no cone
  uint32_t interpolation = FourCharCode("moI0");  // none
  bool wrap = false;
  bool makeTemplate = false;
  bool entireImage = false;
};

// Adds every parameter that `descriptor` does not hold yet with its default
// value. Keys already present (from a played action file, a --param or an
// option) keep exactly their values.
void FillCommandDefaults(Descriptor* descriptor, const CommandDefaults& defaults = CommandDefaults());

// The bounds the module holds its two numbers to ('subD' and 'tapE'). The
// host does not include the module's own headers, so it keeps this copy of
// them; a test holds the two together.
struct IntegerRange {
  int32_t minimum;
  int32_t maximum;

  bool Holds(int64_t value) const { return value >= minimum && value <= maximum; }
};
constexpr IntegerRange kSubdivideRange = {1, 24};
constexpr IntegerRange kTaperRatioRange = {0, 100};

// "1 to 24": a range as the host's messages and help texts state it.
std::string RangeText(const IntegerRange& range);

// The range the host pins an integer parameter into when the module reads
// it (kSubdivideRange, kTaperRatioRange). False for keys without a range.
bool IntegerParameterRange(DescriptorKeyID key, int32_t* minimum, int32_t* maximum);
