// The shipped engine's own paths, called one by one instead of through
// DoFilterRect's dispatch, so tests and benchmarks can hold each of them
// against the reference: the plain loops, and the fast rows built for the
// baseline instruction set whatever the processor offers.
#pragma once

#include <cstdint>

#include "plugin/plugin_globals.h"

// DoFilterRect's steps with the plain loops only.
void PlainFilterRect(PluginGlobals* globals, uint8_t reportProgress);

// DoFilterRect with the baseline fast rows; chunks the fast rows do not
// take (templates, or when the per-chunk tables cannot be built) run the
// plain loops, as the shipped dispatch does.
void BaselineFilterRect(PluginGlobals* globals, uint8_t reportProgress);
