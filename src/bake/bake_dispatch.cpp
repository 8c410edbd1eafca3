/*
 * Tries the fast kernel for each bake first and runs the plain sample-by-sample loop on the same
 * chunk only when it returns false.
 */
#include "bake/bake_routines.h"
#include "bake/fast_bake.h"

void BakeCylinder(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  if (!BakeCylinderFast(globals, reportProgress))
    BakeCylinderPlain(globals, reportProgress, expectedPlanes);
}

void MapEllipse(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  if (!MapEllipseFast(globals, reportProgress))
    MapEllipsePlain(globals, reportProgress, expectedPlanes);
}
