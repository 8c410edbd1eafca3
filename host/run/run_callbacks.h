// The callbacks of the parameter block (abortProc, progressProc,
// advanceState, displayPixels) and the per-run state they serve.
//
// The callbacks take no context argument, so each thread has its own
// current run: RunFilter binds its context for the length of the run, and
// runs on separate threads never see each other.
#pragma once

#include <cstdint>

#include "host/run/advance_state.h"
#include "host/run/filter_run.h"

struct RunContext {
  const RunOptions* options = nullptr;
  FilterRecord* record = nullptr;
  RunResult* result = nullptr;
  DeliveryState delivery;
  int64_t abortPolls = 0;
  int64_t nextAbortCheck = 1;  // the next poll that needs more than a count
  bool cancelled = false;      // latched once abortProc reported a cancel
  double callbackSeconds = 0;  // inside advanceState, displayPixels, progressProc
  // The run's descriptor service; advanceState refuses to deliver once it
  // could not open a reader for the played descriptor.
  const DescriptorService* service = nullptr;
};

// Makes `context` the run served on this thread until destroyed; restores
// the run that was current before.
class ScopedRunContext {
 public:
  explicit ScopedRunContext(RunContext* context);
  ~ScopedRunContext();
  ScopedRunContext(const ScopedRunContext&) = delete;
  ScopedRunContext& operator=(const ScopedRunContext&) = delete;

 private:
  RunContext* previous_;
};

// The callbacks, as set into the record. Outside a bound run they answer
// harmlessly (no cancel, an error for advanceState).
Boolean PI_CALL HostAbortProc() noexcept;
void PI_CALL HostProgressProc(int32_t done, int32_t total) noexcept;
OSErr PI_CALL HostAdvanceState() noexcept;
OSErr PI_CALL HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                int32_t dstCol, void* platformContext) noexcept;

// Tells the run bound to this thread that the module's dialog opened or
// closed: what the module requests meanwhile is its preview.
void SetRunDialogOpen(bool open);
