// Checks a played descriptor against the module's terminology, for
// warnings: a value the module declares as an enumeration but with a code
// it does not list ('moD9'), or a key of the module's with a value of
// another type than it declares. The module reads such values as they are
// (an unknown bake type bakes a cylinder), so the run goes on; the user
// learns that the action file does not say what it seems to.
#pragma once

#include <string>
#include <vector>

#include "host/loading/plugin_info.h"
#include "host/scripting/descriptor.h"

std::vector<std::string> PlayedValueWarnings(const Terminology& terminology, const Descriptor& played);
