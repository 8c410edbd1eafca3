#include "host/run_callbacks.h"

#include <new>

namespace {

thread_local RunContext* tCurrentRun = nullptr;

// cancelRequested is asked on the first poll and then every this many.
constexpr int64_t kCancelPollStride = 256;

}  // namespace

ScopedRunContext::ScopedRunContext(RunContext* context) : previous_(tCurrentRun) {
  tCurrentRun = context;
}

ScopedRunContext::~ScopedRunContext() { tCurrentRun = previous_; }

Boolean PI_CALL HostAbortProc() noexcept {
  RunContext* run = tCurrentRun;
  if (run == nullptr) return 0;
  const int64_t poll = ++run->abortPolls;
  if (run->cancelled) return 1;
  const RunOptions& options = *run->options;
  if (options.faults.cancelAtAbortPoll > 0 && poll >= options.faults.cancelAtAbortPoll) {
    run->cancelled = true;
  } else if (options.cancelRequested && poll % kCancelPollStride == 1) {
    try {
      run->cancelled = options.cancelRequested();
    } catch (...) {
      // A question that cannot be answered is no cancel; nothing may
      // cross into the module.
    }
  }
  return run->cancelled ? 1 : 0;
}

void PI_CALL HostProgressProc(int32_t done, int32_t total) noexcept {
  RunContext* run = tCurrentRun;
  if (run == nullptr || !run->options->progress) return;
  try {
    run->options->progress(done, total);
  } catch (...) {
    // Progress is for showing; a failure to show it must not reach the module.
  }
}

OSErr PI_CALL HostAdvanceState() noexcept {
  RunContext* run = tCurrentRun;
  if (run == nullptr) return paramErr;
  const int call = ++run->result->advanceStateCalls;
  const HostFaults& faults = run->options->faults;
  if (faults.failAdvanceStateAtCall > 0 && call == faults.failAdvanceStateAtCall) {
    // The bands delivered before stay committed; nothing new is delivered.
    WriteBackOutput(&run->delivery);
    return faults.advanceStateError;
  }
  try {
    run->result->requests.push_back(RequestOf(*run->record));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return DeliverRequest(&run->delivery, run->record);
}

// Drawing comes with the dialog; for now a call is accepted and counted.
OSErr PI_CALL HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t, int32_t,
                                void*) noexcept {
  RunContext* run = tCurrentRun;
  if (run == nullptr) return paramErr;
  ++run->result->displayPixelsCalls;
  if (source == nullptr || srcRect == nullptr) return paramErr;
  return noErr;
}
