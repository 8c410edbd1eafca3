/*
 * Bakes the filter rectangle in two ways, through the plain routines or through sample tables and
 * the baseline row runners. The second hands over to the first when it cannot use its tables.
 */
#include "engine_variants.h"

#include <cstring>

#include "bake/bake_routines.h"
#include "bake/fast_bake_tables.h"
#include "bake/filter_rect.h"
#include "plugin/bake_parameters.h"

void PlainFilterRect(PluginGlobals* globals, uint8_t reportProgress) {
  FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);
  uint8_t fillColor[64];
  // Planes past expectedPlanes keep 255; the ones before it take the host's background colour.
  std::memset(fillColor, 255, sizeof fillColor);
  const int16_t expectedPlanes = PlanesForImageMode(record->imageMode, 0);
  for (int p = 0; p < expectedPlanes; ++p) fillColor[p] = record->backColor[p];
  if (params->gMakeTemplate) FillTemplateBackground(globals, expectedPlanes, fillColor);
  if (params->gPrimType == primtypeSphere || params->gPrimType == primtypeGlobe)
    MapEllipsePlain(globals, reportProgress, expectedPlanes);
  else
    BakeCylinderPlain(globals, reportProgress, expectedPlanes);
}

void BaselineFilterRect(PluginGlobals* globals, uint8_t reportProgress) {
  FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);
  SampleTables t;
  const bool ellipse = params->gPrimType == primtypeSphere || params->gPrimType == primtypeGlobe;
  // A template must go the plain way, as only that path fills the background. The tables are built
  // last, so the earlier conditions skip that work.
  if (params->gMakeTemplate || record->planes < 1 || !BuildSampleTables(globals, ellipse, t)) {
    PlainFilterRect(globals, reportProgress);
    return;
  }
  const RowRunners runners = fast_rows_baseline::SelectRunners(t.f.planes, ResampleModeOf(params));
  // Sphere and globe share one runner; the last argument tells them apart.
  if (ellipse)
    runners.ellipse(globals, reportProgress, t, params->gPrimType == primtypeSphere);
  else
    runners.cylinder(globals, reportProgress, t);
}
