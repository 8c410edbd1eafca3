// Placeholder until the engine lands.
#include "bake/filter_rect.h"

int16_t PlanesForImageMode(int16_t, int16_t fallback) { return fallback; }
void DoFilterRect(PluginGlobals*, uint8_t) {}
