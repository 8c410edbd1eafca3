#include "bake/bake_routines.h"

void BakeCylinder(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  BakeCylinderPlain(globals, reportProgress, expectedPlanes);
}

void MapEllipse(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  MapEllipsePlain(globals, reportProgress, expectedPlanes);
}
