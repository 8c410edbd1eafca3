// Fast paths of BakeCylinder and MapEllipse for baked (not template)
// output. They give the plain loops' bytes, abort polls and progress calls
// exactly, also when the host cancels at any poll.
#pragma once

#include <cstdint>

#include "plugin/plugin_globals.h"

// Each returns false, having done nothing, when it does not handle the
// chunk; the caller then runs the plain loop.
bool BakeCylinderFast(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes);
bool MapEllipseFast(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes);
