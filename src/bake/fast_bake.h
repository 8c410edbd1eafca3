// Fast paths of BakeCylinder and MapEllipse for baked (not template)
// output. They give the plain loops' bytes, abort polls and progress calls
// exactly, also when the host cancels at any poll.
#pragma once

#include <cstdint>

#include "plugin/plugin_globals.h"

// Each returns false, having done nothing, when it does not handle the
// chunk; the caller then runs the plain loop.
// (A protected pixel keeps its input and a resampled one its plane order, so
// neither needs the colour planes of a Premiere host.)
bool BakeCylinderFast(PluginGlobals* globals, uint8_t reportProgress);
bool MapEllipseFast(PluginGlobals* globals, uint8_t reportProgress);
