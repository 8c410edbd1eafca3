// A deliberately plain second implementation of the engine, written
// straight from the formulas with nothing shared with the shipped code
// beyond the host interface headers. Tests and benchmarks compare the
// shipped engine against it byte for byte.
#pragma once

#include <cstdint>

#include "plugin/plugin_globals.h"

namespace reference {

// Bakes the chunk the FilterRecord exposes, as DoFilterRect does.
void FilterRect(PluginGlobals* globals, uint8_t reportProgress);

}  // namespace reference
