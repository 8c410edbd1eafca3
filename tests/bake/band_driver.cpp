/*
 * Runs the plug-in's prepare step and band loops against a small in-memory host and records what
 * they ask of it: requests, abort polls and progress calls. One entry point drives the real loops;
 * the other feeds the requests recorded by such a run to the reference engine, so that both
 * outcomes can be compared. The host callbacks find their run through a single global pointer, so
 * runs cannot overlap.
 */
#include "band_driver.h"

#include <memory>

#include "bake/band_rows.h"
#include "bake/chunk_processing.h"
#include "host/run/advance_state.h"
#include "plugin/prepare_start.h"
#include "reference/reference_engine.h"

namespace {

// The callbacks take no context: the run in progress.
struct Session {
  FilterRecord record{};
  BakeParameters params{};
  char* paramsBlock = nullptr;
  PluginGlobals globals{};
  int16_t resultWord = 0;
  DeliveryState delivery;
  BandOutcome outcome;
  int64_t cancelAtPoll = 0;
  std::unique_ptr<uint8_t[]> source;
};

// Points at a Session on the stack of the running function: set at the end of Setup, cleared
// before that function returns. The callbacks dereference it unchecked, so they may run only in
// between.
Session* current = nullptr;

Boolean PI_CALL Abort() {
  ++current->outcome.polls;
  // The poll is counted before the test, so the limit is 1-based: 5 cancels at the fifth poll and
  // at every later one, 0 never cancels.
  return current->cancelAtPoll != 0 && current->outcome.polls >= current->cancelAtPoll;
}

void PI_CALL Progress(int32_t done, int32_t total) { current->outcome.progress.emplace_back(done, total); }

OSErr PI_CALL Advance() {
  current->outcome.requests.push_back(RequestOf(current->record));
  // One entry per request, so the difference of two neighbouring entries is the number of polls
  // between their deliveries.
  current->outcome.pollsBefore.push_back(current->outcome.polls);
  return DeliverRequest(&current->delivery, &current->record);
}

OSErr PI_CALL Display(const PSPixelMap*, const VRect*, int32_t, int32_t, void*) { return noErr; }

void Setup(Session& s, Document& document, const BandRun& run) {
  s.params = run.params;
  // The record reaches the parameters through this pointer inside the Session, so the Session must
  // stay where it is once set up.
  s.paramsBlock = reinterpret_cast<char*>(&s.params);
  s.cancelAtPoll = run.cancelAtPoll;
  FilterRecord& r = s.record;
  r.parameters = &s.paramsBlock;
  r.abortProc = Abort;
  r.progressProc = Progress;
  r.imageSize = {int16_t(document.height), int16_t(document.width)};
  r.planes = document.planes();
  r.imageMode = document.imageMode;
  r.filterRect = run.filterRect;
  r.maxSpace = run.maxSpace;
  r.haveMask = !document.selection.empty();
  for (int p = 0; p < 4; ++p) r.backColor[p] = document.backColor[p];
  if (run.path == BandPath::Gimp) r.hostSig = kGimpHostSignature;
  if (run.path != BandPath::Continue) {
    r.advanceState = Advance;
    r.displayPixels = Display;
  }
  s.globals.result = &s.resultWord;
  s.globals.filterRecord = &s.record;
  s.source.reset(new uint8_t[document.pixels.size() + 1]);
  std::copy(document.pixels.begin(), document.pixels.end(), s.source.get());
  InitDeliveryState(&s.delivery, &document, s.source.get(), run.path == BandPath::Gimp);
  current = &s;
}

}  // namespace

BandOutcome RunBands(Document& document, const BandRun& run) {
  Session s;
  Setup(s, document, run);
  DoPrepare(&s.globals);
  s.outcome.chunkRows = s.params.gChunkRows;
  s.outcome.preparedMaxSpace = s.record.maxSpace;
  if (run.path == BandPath::Gimp)
    s.outcome.area = {0, 0, int16_t(document.height), int16_t(document.width)};
  else
    s.outcome.area = run.filterRect;

  if (run.path == BandPath::Continue) {
    s.params.gUseAdvanceState = 0;
    StartNoAdvanceState(&s.globals);
    // Here the loop plays the host: it delivers, then continues, until the request is empty or an
    // error is set.
    while (!RequestIsEmpty(s.record) && s.resultWord == noErr) {
      if (Advance() != noErr) break;
      DoContinue(&s.globals);
    }
  } else {
    s.params.gUseAdvanceState = 1;
    StartWithAdvanceState(&s.globals);
  }
  // Also reached after a cancel, so the document keeps the bands baked before it.
  WriteBackOutput(&s.delivery);
  s.outcome.result = s.resultWord;
  current = nullptr;
  return s.outcome;
}

BandOutcome ReplayWithReference(Document& document, const BandRun& run, const BandOutcome& outcome) {
  Session s;
  Setup(s, document, run);
  // The replay skips DoPrepare and takes over the recorded band height.
  s.params.gChunkRows = outcome.chunkRows;
  SetupPlanes(&s.globals);
  for (const HostRequest& request : outcome.requests) {
    if (s.resultWord != noErr) break;
    s.record.inRect = request.inRect;
    s.record.outRect = request.outRect;
    s.record.maskRect = request.maskRect;
    if (run.path == BandPath::Continue) s.record.inputPadding = s.record.outputPadding = s.record.maskPadding = 255;
    // Both band loops poll once before each band.
    if (Abort() & 0xFF) {
      s.resultWord = userCanceledErr;
      break;
    }
    if (Advance() != noErr) break;
    // The record's rectangles describe the band, while these bounds are those of the whole area.
    reference::FilterRectInArea(&s.globals, 1, outcome.area.top, outcome.area.bottom);
  }
  WriteBackOutput(&s.delivery);
  s.outcome.result = s.resultWord;
  current = nullptr;
  return s.outcome;
}

int32_t BudgetForBandRows(int32_t bandRows, int32_t areaRows, int32_t columns, int32_t planes, bool selection) {
  const int64_t pixelRow = int64_t{columns} * planes;
  // For 10 band rows of 33 columns and 3 planes, the second term is 10 * (99 + 33) = 1320 bytes.
  return int32_t(MostBandInputRows(bandRows, areaRows, selection) * pixelRow + int64_t{bandRows} * (pixelRow + columns));
}
