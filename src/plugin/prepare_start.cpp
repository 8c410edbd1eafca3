#include "plugin/prepare_start.h"

#include <cstdint>
#include <limits>

#include "params/script_params.h"
#include "plugin/bake_parameters.h"
#include "plugin/chunk_processing.h"
#include "ui/parameters_dialog.h"

bool HasAdvanceState(AdvanceStateProc advanceState) { return advanceState != nullptr; }

bool HasDisplayPixels(DisplayPixelsProc displayPixels) { return displayPixels != nullptr; }

namespace {

int32_t SaturateToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The smallest band height whose cost reaches the budget, but at least 1 and
// at most `rows` (when rows is above 1). This is what growing the height one
// row at a time while rowCost * height < budget and height < rows gives,
// worked out directly so a huge budget costs no loop.
int16_t ChunkRowsForBudget(int64_t rowCost, int64_t budget, int16_t rows) {
  if (rows <= 1 || rowCost >= budget) return 1;
  if (rowCost <= 0) return rows;  // the cost never grows, the budget is never reached
  const int64_t reaching = (budget + rowCost - 1) / rowCost;  // budget > rowCost > 0
  return reaching < rows ? static_cast<int16_t>(reaching) : rows;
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

  // One byte per plane for input and output, one mask byte per column. In
  // 64 bits: a wide image with many rows would overflow 32.
  const int64_t rowCost = int64_t{columns} * record->planes * 2 + columns;

  params->gChunkRows = ChunkRowsForBudget(rowCost, record->maxSpace, rows);
  record->maxSpace = SaturateToInt32(rowCost * params->gChunkRows);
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
