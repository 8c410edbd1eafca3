// Bakes the chunk the host currently exposes (outRect with inRect and
// maskRect and their delivered buffers).
#pragma once

#include "plugin/plugin_globals.h"

// Colour planes of an image mode, or `fallback` for multichannel and
// unknown codes.
int16_t PlanesForImageMode(int16_t imageMode, int16_t fallback);
void DoFilterRect(PluginGlobals* globals, uint8_t reportProgress);
