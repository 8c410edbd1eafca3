#include "bake/filter_rect.h"

#include <cstring>

#include "bake/band_rows.h"
#include "bake/bake_routines.h"
#include "bake/chunk_frame.h"
#include "plugin/bake_parameters.h"

namespace {

// Columns of a delivered rectangle equal to those of the output.
bool SameColumns(const Rect& a, const Rect& b) { return a.left == b.left && a.right == b.right; }

// A band can be baked only when the host delivered every row its bake
// reads: the engine never reads a row it was not given.
bool BandDeliveredWhole(PluginGlobals* globals) {
  const FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);
  const ChunkFrame f = ReadChunkFrame(globals);
  if (f.endRow <= f.firstRow) return true;
  const BandReads reads = RowsBandReads(params, f.checkSelection, f.rows, f.firstRow, f.endRow);
  const RowSpan input{f.inTop, f.inTop + int32_t(record->inRect.bottom) - record->inRect.top};
  if (!reads.input.Empty() && (!SameColumns(record->inRect, record->outRect) || !input.Covers(reads.input)))
    return false;
  if (f.checkSelection) {
    const RowSpan mask{f.maskTop, f.maskTop + int32_t(record->maskRect.bottom) - record->maskRect.top};
    if (!SameColumns(record->maskRect, record->outRect) || !mask.Covers(reads.mask)) return false;
  }
  return true;
}

}  // namespace

void DoFilterRectInArea(PluginGlobals* globals, uint8_t reportProgress, int16_t areaTop, int16_t areaBottom) {
  const FilterRecord* record = globals->filterRecord;
  // A band that is the whole area is baked exactly as a chunk of its own.
  if (record->outRect.top == areaTop && record->outRect.bottom == areaBottom) {
    DoFilterRect(globals, reportProgress);
    return;
  }
  if (!Parameters(globals)) return;
  globals->bakeArea = {true, areaTop, areaBottom};
  if (BandDeliveredWhole(globals))
    DoFilterRect(globals, reportProgress);
  else
    gResult(globals) = filterBadParameters;
  globals->bakeArea.active = false;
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
