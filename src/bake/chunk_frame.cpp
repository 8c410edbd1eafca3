/*
 * Turns the host's current FilterRecord, the bake parameters and the band-loop area into one
 * ChunkFrame, through which the bake loops address pixels. Inside a band loop the area gives the
 * geometry and the rects only place the buffers within it; otherwise the chunk is its own area and
 * may be subsampled. The frame holds the record's raw buffer pointers, so it describes one
 * delivery and is read anew for the next.
 */
#include "bake/chunk_frame.h"

#include <algorithm>

int32_t ReversedPlanes(const FilterRecord* record, int16_t expectedPlanes) {
  int32_t planes = record->planes;
  return expectedPlanes < planes ? expectedPlanes : planes;
}

static int32_t RectWidth(const Rect& r) { return int32_t(r.right) - int32_t(r.left); }
static int32_t RectHeight(const Rect& r) { return int32_t(r.bottom) - int32_t(r.top); }

int32_t SubsamplingFactor(const FilterRecord* record, const BakeParameters* params) {
  if (record->hostSig != kGimpHostSignature) return 1;
  const int16_t columns = int16_t(record->outRect.right - record->outRect.left);
  const int16_t filterWidth = int16_t(record->filterRect.right - record->filterRect.left);
  // A chunk as wide as filterRect and starting at its left edge counts as full resolution,
  // whatever ScaleFactor says.
  if (filterWidth == columns && record->filterRect.left == record->outRect.left) return 1;

  const int32_t factor = params ? params->ScaleFactor : 0;
  if (factor < 1) return 1;
  // The input and mask must hold columns x m by rows x m pixels from the
  // chunk's corner, or stepping through them would run past their ends.
  const int64_t needColumns = int64_t(columns) * factor;
  const int64_t needRows = int64_t(int16_t(record->outRect.bottom - record->outRect.top)) * factor;
  // A 100 by 80 chunk with factor 3 needs both rects to be at least 300 by 240; the 64-bit
  // products keep a large factor from wrapping.
  if (RectWidth(record->inRect) < needColumns || RectHeight(record->inRect) < needRows) return 1;
  if (RectWidth(record->maskRect) < needColumns || RectHeight(record->maskRect) < needRows) return 1;
  return factor;
}

int32_t InputTopRow(const PluginGlobals* globals) {
  if (!globals->bakeArea.active) return 0;
  return int32_t(globals->filterRecord->inRect.top) - globals->bakeArea.top;
}

ChunkFrame ReadChunkFrame(PluginGlobals* globals) {
  const FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);
  ChunkFrame f;
  f.columns = int16_t(record->outRect.right - record->outRect.left);
  f.planes = record->planes;
  // Taken from the requested plane range, since the input can carry more planes than the output:
  // planes 0 to 4 give 5 bytes.
  f.inStride = int32_t(record->inHiPlane) - int32_t(record->inLoPlane) + 1;
  const BakeArea& area = globals->bakeArea;
  if (area.active) {
    // A band of a band loop: full width at full resolution, its rows
    // placed in the area; the last band may reach below the area.
    f.rows = int16_t(area.bottom - area.top);
    f.outTop = int32_t(record->outRect.top) - area.top;
    f.inTop = InputTopRow(globals);
    f.maskTop = int32_t(record->maskRect.top) - area.top;
    // For an area of rows 100 to 350 and an outRect of 300 to 400, outTop is 200 and endRow is
    // min(300, 250), so rows 200 to 249 are baked.
    f.firstRow = f.outTop > 0 ? f.outTop : 0;
    const int32_t end = int32_t(record->outRect.bottom) - area.top;
    f.endRow = end < f.rows ? end : f.rows;
    if (f.endRow < f.firstRow) f.endRow = f.firstRow;
    f.m = 1;
  } else {
    f.rows = int16_t(record->outRect.bottom - record->outRect.top);
    f.outTop = f.inTop = f.maskTop = 0;
    f.firstRow = 0;
    f.endRow = f.rows > 0 ? f.rows : 0;
    f.m = SubsamplingFactor(record, params);
  }
  f.inData = static_cast<const uint8_t*>(record->inData);
  f.inRowBytes = record->inRowBytes;
  f.outData = static_cast<uint8_t*>(record->outData);
  f.outRowBytes = record->outRowBytes;
  f.maskData = static_cast<const uint8_t*>(record->maskData);
  f.maskRowBytes = record->maskRowBytes;
  const bool ignoreSelection = params && params->gIgnoreSelection;
  f.checkSelection = record->haveMask && !ignoreSelection && f.maskData != nullptr;

  // Without parameters the frame still gets usable values: the fewest subdivisions and the largest
  // taper.
  int32_t subdivide = params ? params->gSubdivide : kSubdivideMin;
  f.subdivide = std::clamp<int32_t>(subdivide, kSubdivideMin, kSubdivideMax);
  int32_t taper = params ? params->gTaperRatio : kTaperRatioMax;
  f.taperRatio = std::clamp<int32_t>(taper, kTaperRatioMin, kTaperRatioMax);
  return f;
}

bool ChunkCancelled(PluginGlobals* globals) {
  TestAbortProc abort = globals->filterRecord->abortProc;
  // Only the low byte of the host's answer counts.
  if (abort && (abort() & 0xFF) != 0) {
    gResult(globals) = userCanceledErr;
    return true;
  }
  return false;
}
