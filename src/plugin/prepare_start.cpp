#include "plugin/prepare_start.h"

#include <cstdint>
#include <limits>

#include "bake/band_rows.h"
#include "bake/chunk_processing.h"
#include "params/script_params.h"
#include "plugin/bake_parameters.h"
#include "ui/parameters_dialog.h"

bool HasAdvanceState(AdvanceStateProc advanceState) { return advanceState != nullptr; }

bool HasDisplayPixels(DisplayPixelsProc displayPixels) { return displayPixels != nullptr; }

namespace {

int32_t SaturateToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// What a band of `bandRows` output rows costs at most: the input rows it
// may read (MostBandInputRows; more with a selection, whose protected
// pixels keep the input of their own rows), its output rows and their mask
// bytes, at one byte per plane and pixel. In 64 bits: a wide image would
// overflow 32.
int64_t BandCost(int32_t bandRows, int32_t areaRows, int16_t columns, int16_t planes, bool selection) {
  const int64_t pixelRow = int64_t{columns} * planes;
  return MostBandInputRows(bandRows, areaRows, selection) * pixelRow + int64_t{bandRows} * (pixelRow + columns);
}

// The tallest band, at most `rows`, whose worst-case cost stays within the
// budget; never less than one row, however small the budget.
int16_t ChunkRowsForBudget(int64_t budget, int16_t rows, int16_t columns, int16_t planes, bool selection) {
  if (rows <= 1) return 1;
  if (BandCost(rows, rows, columns, planes, selection) <= budget) return rows;
  int32_t fits = 1, tooTall = rows;  // the cost grows with the height
  while (tooTall - fits > 1) {
    const int32_t middle = fits + (tooTall - fits) / 2;
    if (BandCost(middle, rows, columns, planes, selection) <= budget)
      fits = middle;
    else
      tooTall = middle;
  }
  return static_cast<int16_t>(fits);
}

}  // namespace

void DoPrepare(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  record->bufferSpace = 0;

  EnsureParameters(globals);
  BakeParameters* params = Parameters(globals);
  if (params == nullptr) return;

  // Under the GIMP bridge the whole image is processed, whatever the
  // selection's bounds.
  int16_t rows;
  int16_t columns;
  if (record->hostSig == kGimpHostSignature) {
    rows = record->imageSize.v;
    columns = record->imageSize.h;
  } else {
    rows = static_cast<int16_t>(record->filterRect.bottom - record->filterRect.top);
    columns = static_cast<int16_t>(record->filterRect.right - record->filterRect.left);
  }

  // The bake type and resampling are not known yet (scripting and the
  // dialog decide them at start), so bands are sized for the one that reads
  // the most input rows per output row. The budget written back is what the
  // tallest band costs: less than offered, or one band's cost when even one
  // row exceeds the offer.
  // Whether the selection is honoured is not known yet either: a mask counts.
  const bool selection = record->haveMask != 0;
  params->gChunkRows = ChunkRowsForBudget(record->maxSpace, rows, columns, record->planes, selection);
  const int32_t areaRows = rows > 0 ? rows : 1;
  record->maxSpace = SaturateToInt32(BandCost(params->gChunkRows, areaRows, columns, record->planes, selection));
}

void DoStart(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;

  EnsureParameters(globals);
  BakeParameters* params = Parameters(globals);
  if (params == nullptr) return;

  // Decided before the dialog, whose preview depends on it.
  params->gUseAdvanceState = HasAdvanceState(record->advanceState) &&
                             HasDisplayPixels(record->displayPixels) &&
                             params->gHostIsPremiere == 0;

  ReadScriptParams(globals);

  if (params->gShowDialog != 0) {
    // Only gResult tells how the dialog ended: Cancel leaves userCanceledErr.
    RunParametersDialog(globals);
    params->gShowDialog = 0;
  }

  if (gResult(globals) != noErr) return;

  if (params->gUseAdvanceState != 0) {
    StartWithAdvanceState(globals);
  } else {
    StartNoAdvanceState(globals);
  }
}
