#include "bake/filter_rect.h"

#include <cstring>

#include "bake/bake_routines.h"
#include "bake/chunk_frame.h"
#include "plugin/bake_parameters.h"

int16_t PlanesForImageMode(int16_t imageMode, int16_t fallback) {
  switch (imageMode) {
    case plugInModeBitmap:
    case plugInModeGrayScale:
    case plugInModeDuotone:
    case plugInModeGray16:
      return 1;
    case plugInModeIndexedColor:
    case plugInModeRGBColor:
    case plugInModeHSLColor:
    case plugInModeHSBColor:
    case plugInModeLabColor:
    case plugInModeRGB48:
      return 3;
    case plugInModeCMYKColor:
      return 4;
    default:  // multichannel and codes outside the table
      return fallback;
  }
}

void DoFilterRect(PluginGlobals* globals, uint8_t reportProgress) {
  FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);
  if (!params) return;

  // fillColor and the sum buffer hold 64 planes; a pixel with more cannot
  // be baked, and is left exactly as delivered.
  if (record->planes > kMaxPlanes) {
    gResult(globals) = filterBadParameters;
    return;
  }

  const uint32_t primType = params->gPrimType;
  uint8_t fillColor[kMaxPlanes];
  std::memset(fillColor, 255, sizeof fillColor);
  const int16_t expectedPlanes = PlanesForImageMode(record->imageMode, 0);
  // backColor holds one byte for each of at most four colour planes.
  for (int16_t p = 0; p < expectedPlanes && p < 4; ++p) fillColor[p] = record->backColor[p];

  if (params->gMakeTemplate) FillTemplateBackground(globals, expectedPlanes, fillColor);

  if (primType == primtypeSphere || primType == primtypeGlobe)
    MapEllipse(globals, reportProgress, expectedPlanes);
  else
    BakeCylinder(globals, reportProgress, expectedPlanes);
}
