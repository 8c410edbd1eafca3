#include "host/run/run_callbacks.h"

#include "host/run/display_pixels.h"
#include "platform/win32.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>

namespace {

// The run of this thread. The module asks for it once per sample through
// abortProc, so its look-up must cost next to nothing wherever the host
// runs. In the host library that the Python module loads, the
// initial-exec model reads it at a fixed offset from the thread pointer,
// where the default model for code in a shared library calls the dynamic
// linker's look-up every time (one pointer fits in the static TLS room the
// loader keeps for libraries loaded later). MinGW's thread_local is
// emulated: every read a call into its threads library, which takes a lock
// and calls the system several times, most of a bake's time under Windows;
// a TLS slot of the system's own is one call there.
#if defined(_WIN32)
const DWORD kRunSlot = TlsAlloc();
RunContext* CurrentRun() { return static_cast<RunContext*>(TlsGetValue(kRunSlot)); }
void SetCurrentRun(RunContext* run) { TlsSetValue(kRunSlot, run); }
#else
#if defined(__ELF__)
#define ORBISFOLD_FIXED_TLS __attribute__((tls_model("initial-exec")))
#else
#define ORBISFOLD_FIXED_TLS
#endif
thread_local ORBISFOLD_FIXED_TLS RunContext* tCurrentRun = nullptr;
RunContext* CurrentRun() { return tCurrentRun; }
void SetCurrentRun(RunContext* run) { tCurrentRun = run; }
#endif

// cancelRequested is asked on the first poll and then every this many.
constexpr int64_t kCancelPollStride = 256;

// Adds the time from construction to destruction to the run's callback
// time, so the module's share of a selector call can be told apart.
class CallbackTimer {
 public:
  explicit CallbackTimer(RunContext* run) : run_(run), start_(std::chrono::steady_clock::now()) {}
  ~CallbackTimer() {
    run_->callbackSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  CallbackTimer(const CallbackTimer&) = delete;
  CallbackTimer& operator=(const CallbackTimer&) = delete;

 private:
  RunContext* run_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

ScopedRunContext::ScopedRunContext(RunContext* context) : previous_(CurrentRun()) { SetCurrentRun(context); }

ScopedRunContext::~ScopedRunContext() { SetCurrentRun(previous_); }

namespace {

// The polls that need a look: the fault's poll, the polls that ask the
// cancel question, and every poll after a cancel. Kept out of line so that
// the poll made for every other sample saves no registers.
[[gnu::noinline]] Boolean CheckAbort(RunContext* run, int64_t poll) {
  if (run->cancelled) return 1;
  const RunOptions& options = *run->options;
  const int64_t faultPoll = options.faults.cancelAtAbortPoll;
  if (faultPoll > 0 && poll >= faultPoll) {
    run->cancelled = true;
  } else if (options.cancelRequested && poll % kCancelPollStride == 1) {
    try {
      run->cancelled = options.cancelRequested();
    } catch (...) {
      // A question that cannot be answered is no cancel; nothing may
      // cross into the module.
    }
  }
  if (run->cancelled) {
    run->nextAbortCheck = 0;
    return 1;
  }
  int64_t next = INT64_MAX;
  if (options.cancelRequested) next = poll + kCancelPollStride - (poll - 1) % kCancelPollStride;
  if (faultPoll > poll) next = std::min(next, faultPoll);
  run->nextAbortCheck = next;
  return 0;
}

}  // namespace

// Called once per sample: every other poll is a count and a compare.
Boolean PI_CALL HostAbortProc() noexcept {
  RunContext* run = CurrentRun();
  if (run == nullptr) return 0;
  const int64_t poll = ++run->abortPolls;
  if (poll < run->nextAbortCheck) return 0;
  return CheckAbort(run, poll);
}

void PI_CALL HostProgressProc(int32_t done, int32_t total) noexcept {
  RunContext* run = CurrentRun();
  if (run == nullptr || !run->options->progress) return;
  const CallbackTimer timer(run);
  try {
    run->options->progress(done, total);
  } catch (...) {
    // Progress is for showing; a failure to show it must not reach the module.
  }
}

OSErr PI_CALL HostAdvanceState() noexcept {
  RunContext* run = CurrentRun();
  if (run == nullptr) return paramErr;
  const CallbackTimer timer(run);
  const int call = ++run->result->advanceStateCalls;
  const HostFaults& faults = run->options->faults;
  // The played parameters could not be read: baking with the defaults
  // instead would be a wrong result.
  if (run->service != nullptr && run->service->readerRefused()) return memFullErr;
  if (faults.failAdvanceStateAtCall > 0 && call == faults.failAdvanceStateAtCall) {
    // The bands delivered before stay committed; nothing new is delivered.
    WriteBackOutput(&run->delivery);
    return faults.advanceStateError;
  }
  try {
    run->result->requests.push_back(RequestOf(*run->record));
    run->result->requests.back().forShowing = run->delivery.forShowing;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return DeliverRequest(&run->delivery, run->record);
}

// Draws into the dialog's device context; what was drawn last is kept as
// the run's preview picture.
OSErr PI_CALL HostDisplayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                int32_t dstCol, void* platformContext) noexcept {
  RunContext* run = CurrentRun();
  if (run == nullptr) return paramErr;
  const CallbackTimer timer(run);
  ++run->result->displayPixelsCalls;
  if (source == nullptr || srcRect == nullptr) return paramErr;
  try {
    return DrawPixelMap(source, srcRect, dstRow, dstCol, platformContext, &run->result->preview);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}

void SetRunDialogOpen(bool open) {
  if (RunContext* run = CurrentRun()) run->delivery.forShowing = open;
}
