// The module's own terminology bytes, as it carries them in its resources.
// A separate file, because the module's tables and the host's parsed
// records use the same type names.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> ModuleTerminologyBytes();
