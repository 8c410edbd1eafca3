#include "host/run/filter_run.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "host/run/advance_state.h"
#include "host/run/filter_record_setup.h"
#include "host/run/run_callbacks.h"
#include "host/version/program_version.h"

namespace {

// A module that never stops requesting bands would keep the host looping
// for ever; bands of one row over the largest image stay well below this.
constexpr int kMaxContinueCalls = 2 * kMaxImageSide + 16;

void Fail(RunResult* result, OSErr err, int16_t selector) {
  if (result->result != noErr || err == noErr) return;
  result->result = err;
  result->failedSelector = selector;
}

// Below this many bytes a copy is made on the calling thread alone.
constexpr size_t kParallelCopyBytes = size_t(16) << 20;
constexpr size_t kCopyThreads = 4;

// A copy of `pixels` in a block that nothing zeroes first. A large one is
// made by a few threads at once, each over its own stretch: the first
// touch of fresh memory (the kernel clearing each page) and the copy
// itself both take noticeably less time that way.
std::unique_ptr<uint8_t[]> CopyOf(const PixelBytes& pixels) {
  const size_t size = pixels.size();
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  if (size < kParallelCopyBytes) {
    if (size) std::memcpy(copy.get(), pixels.data(), size);
    return copy;
  }
  auto copyStretch = [&](size_t part) {
    const size_t begin = size * part / kCopyThreads;
    const size_t end = size * (part + 1) / kCopyThreads;
    std::memcpy(copy.get() + begin, pixels.data() + begin, end - begin);
  };
  std::vector<std::thread> helpers;
  try {
    for (size_t part = 1; part < kCopyThreads; ++part) helpers.emplace_back(copyStretch, part);
  } catch (...) {
    // No thread to be had (the system's limit, or no memory for its
    // record): the stretches left are copied here, and the threads that
    // did start are joined below all the same.
    for (size_t part = helpers.size() + 1; part < kCopyThreads; ++part) copyStretch(part);
  }
  copyStretch(0);
  for (std::thread& helper : helpers) helper.join();
  return copy;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The Premiere personality declares a version block for the process; the
// next run under another personality takes it back. A block or profile
// folder the embedding program declared itself is left alone.
void PresentHost(const RunOptions& options) {
  static bool premiereDeclared = false;
  if (options.personality == HostPersonality::Premiere) {
    const VersionBlockContents premiere = PremiereVersionContents();
    premiereDeclared = DeclareProgramVersion(&premiere);
  } else if (premiereDeclared) {
    DeclareProgramVersion(nullptr);
    premiereDeclared = false;
  }
  if (!options.userProfileFolder.empty()) DeclareUserProfileFolder(options.userProfileFolder);
}

RunResult RunUnguarded(LoadedModule& module, Document& document, const RunOptions& options) {
  const auto runStart = std::chrono::steady_clock::now();
  RunResult result;
  const OSErr documentErr = CheckDocument(document);
  if (documentErr != noErr) {
    Fail(&result, documentErr, -1);
    return result;
  }
  // The module frees a played descriptor through the handle suite it is
  // offered; without the host's own suite it would free our handle with
  // its own allocator.
  if (options.play && options.handleSuite != HandleSuiteOffer::Standard) {
    Fail(&result, paramErr, -1);
    return result;
  }

  DescriptorServiceFaults serviceFaults;
  serviceFaults.closeReadError = options.faults.closeReadDescriptorError;
  serviceFaults.pinnedIntegerError = options.faults.pinnedIntegerError;
  DescriptorService service(options.descriptorService, serviceFaults);
  PIDescriptorParameters* descriptorParameters = service.parameters();
  if (descriptorParameters != nullptr) {
    descriptorParameters->playInfo = options.playInfo;
    if (options.play) {
      descriptorParameters->descriptor = service.NewDescriptorHandle(*options.play);
      if (descriptorParameters->descriptor == nullptr) {
        Fail(&result, memFullErr, -1);
        return result;
      }
    }
  }

  // What the module finds out about its host through the platform.
  PresentHost(options);

  PlatformData platformData = {};
  FilterRecord record = {};
  SetupFilterRecord(&record, document, options, &platformData, HostHandleSuite(options.handleSuite),
                    descriptorParameters);
  record.parameters = module.parameters();
  record.abortProc = HostAbortProc;
  record.progressProc = HostProgressProc;
  if (options.personality != HostPersonality::Basic) {
    record.advanceState = HostAdvanceState;
    record.displayPixels = HostDisplayPixels;
  }

  // The document's pixels become the destination; input comes from a copy
  // that nothing writes to (or from the caller's own unchanged pixels).
  std::unique_ptr<uint8_t[]> source;
  if (options.sourcePixels == nullptr) source = CopyOf(document.pixels);
  // (The delivery only ever reads its source.)
  uint8_t* input = source ? source.get() : const_cast<uint8_t*>(options.sourcePixels);
  RunContext context;
  context.options = &options;
  context.record = &record;
  context.result = &result;
  context.service = &service;
  InitDeliveryState(&context.delivery, &document, input,
                    options.personality == HostPersonality::Gimp);
  ScopedRunContext bound(&context);

  double selectorSeconds = 0;
  auto call = [&](int16_t selector) {
    const auto start = std::chrono::steady_clock::now();
    const OSErr err = module.Call(selector, &record);
    selectorSeconds += SecondsSince(start);
    Fail(&result, err, selector);
    return err;
  };

  bool started = false;
  if (!options.askParameters || call(filterSelectorParameters) == noErr) {
    if (call(filterSelectorPrepare) == noErr) {
      result.preparedMaxSpace = record.maxSpace;
      started = true;
      // A played descriptor the module could not open a reader for (out of
      // memory) means its parameters were never applied: the run fails.
      if (call(filterSelectorStart) == noErr && service.readerRefused()) {
        Fail(&result, memFullErr, filterSelectorStart);
      }
      if (result.result == noErr) {
        // The advanceState path has delivered and baked every band by now;
        // the continue path has asked for its first band.
        while (!RequestIsEmpty(record)) {
          if (result.continueCalls >= kMaxContinueCalls) {
            Fail(&result, paramErr, -1);
            break;
          }
          result.requests.push_back(RequestOf(record));
          const OSErr served = DeliverRequest(&context.delivery, &record);
          if (served != noErr) {
            Fail(&result, served, -1);
            break;
          }
          ++result.continueCalls;
          if (call(filterSelectorContinue) != noErr) break;
        }
      }
      // Commit the last band only when the call that had it succeeded.
      if (result.result == noErr) {
        WriteBackOutput(&context.delivery);
      } else {
        DiscardOutput(&context.delivery);
      }
    }
  }

  // A started run is always closed with finish: the module records its
  // parameters whatever the bands did, and a host that stops sending
  // selectors would leave it mid-run.
  if (started) call(filterSelectorFinish);

  // Nothing reads the source after finish; releasing it here counts its
  // unmapping as the host's time.
  source.reset();
  result.abortPolls = context.abortPolls;
  result.moduleSeconds = std::max(0.0, selectorSeconds - context.callbackSeconds);
  result.hostSeconds = std::max(0.0, SecondsSince(runStart) - result.moduleSeconds);
  if (descriptorParameters != nullptr) {
    result.recordInfo = descriptorParameters->recordInfo;
    result.recorded = service.TakeDescriptorField();
  }
  return result;
}

}  // namespace

RunResult RunFilter(LoadedModule& module, Document& document, const RunOptions& options) {
  try {
    return RunUnguarded(module, document, options);
  } catch (const std::bad_alloc&) {
    // Mostly the copy of the source, made before the module is called: a
    // picture too large for it is refused rather than thrown at the caller.
    RunResult result;
    Fail(&result, memFullErr, -1);
    return result;
  }
}
