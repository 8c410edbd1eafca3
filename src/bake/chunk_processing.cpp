#include "bake/chunk_processing.h"

#include <algorithm>
#include <cstdint>

#include "bake/band_rows.h"
#include "bake/filter_rect.h"
#include "params/script_params.h"
#include "plugin/bake_parameters.h"
#include "plugin/host_rect.h"

namespace {

constexpr Fixed kFullRate = 0x10000;  // 1.0 in 16.16 fixed point
constexpr int16_t kPadWhite = 255;

bool CancelRequested(const FilterRecord* record) {
  return record->abortProc != nullptr && (record->abortProc() & 0xFF) != 0;
}

// Band edges are computed in int and kept within int16: an edge past 32767
// would otherwise wrap to a negative row, and the band loop with it.
int16_t ClampRow(int32_t row) { return row > INT16_MAX ? INT16_MAX : static_cast<int16_t>(row); }

// Requests the band of output rows [top, bottom) of the area of rows
// [areaTop, areaBottom), clipped to the area: outRect and maskRect are the
// band's rows, inRect the input rows its bake reads. The last band stops
// at the area's bottom: the rows below it are never produced, and a host
// can hand out a band inside the picture without copying it. A band that
// is the whole area asks for the same rows of all three.
void RequestBand(PluginGlobals* globals, int32_t areaTop, int32_t areaBottom, int16_t top, int16_t bottom) {
  FilterRecord* record = globals->filterRecord;
  if (bottom > areaBottom) bottom = static_cast<int16_t>(areaBottom);
  if (bottom < top) bottom = top;  // an empty or inverted area asks for nothing
  record->maskRect.top = record->outRect.top = record->inRect.top = top;
  record->maskRect.bottom = record->outRect.bottom = record->inRect.bottom = bottom;
  if (top == areaTop && bottom == areaBottom) return;

  const BakeParameters* params = Parameters(globals);
  const bool selectionHonoured = record->haveMask && !params->gIgnoreSelection;
  const int32_t areaRows = areaBottom - areaTop;
  const int32_t first = top - areaTop;
  const int32_t end = std::min<int32_t>(bottom - areaTop, areaRows);
  const BandReads reads = RowsBandReads(params, selectionHonoured, areaRows, first, end);
  record->inRect.top = ClampRow(areaTop + reads.input.first);
  record->inRect.bottom = ClampRow(areaTop + reads.input.end);
  if (reads.mask.first != first || reads.mask.end != end) {
    record->maskRect.top = ClampRow(areaTop + reads.mask.first);
    record->maskRect.bottom = ClampRow(areaTop + reads.mask.end);
  }
}

void SetBandColumns(FilterRecord* record, int16_t left, int16_t right) {
  record->maskRect.left = record->outRect.left = record->inRect.left = left;
  record->maskRect.right = record->outRect.right = record->inRect.right = right;
}

// Rows per band as prepare chose them. A stored height below 1, which
// prepare never writes, counts as 1: otherwise no band would ever get past
// the first and the run would never end.
int16_t BandHeight(PluginGlobals* globals) {
  const int16_t rows = Parameters(globals)->gChunkRows;
  return rows > 0 ? rows : 1;
}

// Empty requests tell the host there is nothing more to deliver.
void EmptyRequests(FilterRecord* record) {
  SetHostRect(&record->inRect, 0, 0, 0, 0);
  SetHostRect(&record->outRect, 0, 0, 0, 0);
  SetHostRect(&record->maskRect, 0, 0, 0, 0);
}

}  // namespace

void SetupPlanes(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  record->outLoPlane = 0;
  record->inLoPlane = 0;
  record->outHiPlane = static_cast<int16_t>(record->planes - 1);
  record->inHiPlane = record->outHiPlane;

  if (record->isFloating == 0) {
    record->wantsAbsolute = 1;
    // The input counts the absolute plane totals, the output its own totals.
    if (record->inLayerPlanes != 0 && record->inTransparencyMask != 0) {
      record->inHiPlane = static_cast<int16_t>(
          record->absLayerPlanes + record->absTransparencyMask + record->absLayerMasks +
          record->absInvertedLayerMasks + record->absNonLayerPlanes - 1);
    }
    if (record->outLayerPlanes != 0 && record->outTransparencyMask != 0) {
      record->outHiPlane = static_cast<int16_t>(
          record->outLayerPlanes + record->outTransparencyMask + record->outLayerMasks +
          record->outInvertedLayerMasks + record->outNonLayerPlanes - 1);
    }
  }

  record->inputRate = kFullRate;
  record->maskRate = kFullRate;
}

void StartWithAdvanceState(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  const int16_t chunkRows = BandHeight(globals);

  SetupPlanes(globals);

  // The padding is left as the host or the preview set it.
  const bool gimp = record->hostSig == kGimpHostSignature;
  int32_t firstRow;
  int32_t endRow;
  if (gimp) {
    SetBandColumns(record, 0, record->imageSize.h);
    firstRow = 0;
    endRow = record->imageSize.v;
  } else {
    SetBandColumns(record, record->filterRect.left, record->filterRect.right);
    firstRow = record->filterRect.top;
    endRow = record->filterRect.bottom;
  }

  for (int32_t row = firstRow; row < endRow; row += chunkRows) {
    if (CancelRequested(record) || gResult(globals) != noErr) {
      gResult(globals) = userCanceledErr;
      break;
    }
    RequestBand(globals, firstRow, endRow, static_cast<int16_t>(row), ClampRow(row + chunkRows));
    gResult(globals) = record->advanceState();
    if (gResult(globals) != noErr) break;
    DoFilterRectInArea(globals, 1, static_cast<int16_t>(firstRow), static_cast<int16_t>(endRow));
  }

  // However the loop ended, the host must not send a continue selector.
  EmptyRequests(record);
}

void StartNoAdvanceState(PluginGlobals* globals) { DoInitialRect(globals); }

void DoInitialRect(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  const int16_t chunkRows = BandHeight(globals);

  SetupPlanes(globals);
  record->inputPadding = kPadWhite;
  record->outputPadding = kPadWhite;
  record->maskPadding = kPadWhite;

  // The continue path always works on filterRect, under every host.
  const Rect& area = record->filterRect;
  SetBandColumns(record, area.left, area.right);
  RequestBand(globals, area.top, area.bottom, area.top, ClampRow(int32_t{area.top} + chunkRows));
}

void DoContinue(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  const BakeParameters* params = Parameters(globals);

  if (CancelRequested(record)) {
    // The requests stay as they are; the host discards them.
    gResult(globals) = userCanceledErr;
    return;
  }

  // Without a record there is nothing to bake with: stop the host's loop.
  if (params == nullptr) {
    EmptyRequests(record);
    return;
  }

  if (params->gUseAdvanceState == 0) {
    DoFilterRectInArea(globals, 1, record->filterRect.top, record->filterRect.bottom);
    if (NextChunkRect(globals)) return;
  }
  // Either the last band is done, or the start selector already processed
  // everything and this call came anyway.
  EmptyRequests(record);
}

bool NextChunkRect(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  const int16_t chunkRows = BandHeight(globals);

  // The band is where outRect is; the other two follow it.
  const Rect& area = record->filterRect;
  const int16_t top = ClampRow(int32_t{record->outRect.top} + chunkRows);
  const int16_t bottom = ClampRow(int32_t{top} + chunkRows);
  SetBandColumns(record, record->outRect.left, record->outRect.right);
  RequestBand(globals, area.top, area.bottom, top, bottom);
  return top < area.bottom;
}

void DoFinish(PluginGlobals* globals) { WriteScriptParams(globals); }
