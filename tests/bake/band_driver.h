// Drives the module's own band loops in process over a whole picture, the
// way a host does: prepare chooses the band height from a budget, then the
// advanceState path (optionally under the GIMP signature) or the continue
// path requests bands, and the host library's delivery serves each request
// from the picture and writes the band back. The same requests can then be
// replayed through the reference engine.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/run/document.h"
#include "host/run/filter_run.h"
#include "plugin/bake_parameters.h"

enum class BandPath { AdvanceState, Continue, Gimp };

struct BandRun {
  BandPath path = BandPath::AdvanceState;
  BakeParameters params{};  // the user parameters of the run
  int32_t maxSpace = 1 << 30;
  Rect filterRect{};        // the area of the advanceState and continue paths
  int64_t cancelAtPoll = 0; // abortProc reports a cancel from poll N on; 0: never
};

struct BandOutcome {
  int16_t result = 0;
  int16_t chunkRows = 0;          // as prepare chose them
  int32_t preparedMaxSpace = 0;
  int64_t polls = 0;
  std::vector<std::pair<int32_t, int32_t>> progress;
  std::vector<HostRequest> requests;  // every band delivered, in order
  std::vector<int64_t> pollsBefore;   // polls made before each band's bake
  Rect area{};                        // the rows the band loop walked (top, bottom)
};

// Runs the filter over `document` in place. Every band the module baked is
// written back, the one a cancel stopped included, so that the engine's
// own bytes can be compared.
BandOutcome RunBands(Document& document, const BandRun& run);

// Replays the delivered requests of `outcome` on `document` with the
// reference engine's band bake, with the same cancel poll.
BandOutcome ReplayWithReference(Document& document, const BandRun& run, const BandOutcome& outcome);

// The budget for which prepare chooses bands of `bandRows` rows over an
// area of `areaRows` rows and `columns` columns of `planes` planes, for a
// picture with or without a selection.
int32_t BudgetForBandRows(int32_t bandRows, int32_t areaRows, int32_t columns, int32_t planes, bool selection);
