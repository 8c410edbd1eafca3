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

// Bakes the band the FilterRecord exposes as part of the area of rows
// [areaTop, areaBottom), as DoFilterRectInArea does (without its check of
// the delivered rows).
void FilterRectInArea(PluginGlobals* globals, uint8_t reportProgress, int areaTop, int areaBottom);

}  // namespace reference
