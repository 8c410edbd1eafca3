// Parameters by name: "name=value" assignments resolved through a module's
// terminology, so a host needs no option of its own for each parameter.
#pragma once

#include <string>

#include "host/scripting/descriptor.h"
#include "host/loading/plugin_info.h"

// Applies one assignment to `d`. The name is a parameter name of the
// terminology, in any case ("taperratio", "Interpolation Image"), or its
// four-character key. The value is:
//   integer ('long') parameters: a decimal number that fits 32 bits;
//   booleans: true/false, yes/no, on/off or 1/0, in any case;
//   enumerated parameters: an enumerator name in any case ("sphere") or
//   its four-character code ("moD1").
// The item with the parameter's key is replaced where it stands, or added
// at the end. False with a message listing what would have been valid.
bool ApplyNamedParameter(const Terminology& t, const std::string& assignment, Descriptor* d,
                         std::string* error);
