// Bakes the chunk the host currently exposes (outRect with inRect and
// maskRect and their delivered buffers).
#pragma once

#include "plugin/interface_tables.h"  // PlanesForImageMode
#include "plugin/plugin_globals.h"

void DoFilterRect(PluginGlobals* globals, uint8_t reportProgress);

// Bakes one band of a band loop over the area of rows [areaTop, areaBottom)
// (the host's coordinates): the geometry is the whole area's, and only the
// band's own output rows (those of outRect inside the area) are produced.
// inRect must hold the input rows the band reads (RowsBandReads), and
// maskRect its mask rows; otherwise nothing is baked and gResult is
// filterBadParameters. progressProc counts stay relative to the band.
void DoFilterRectInArea(PluginGlobals* globals, uint8_t reportProgress, int16_t areaTop, int16_t areaBottom);
