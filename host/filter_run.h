// One run of a filter as a host drives it: parameters (when asked),
// prepare, start, continue while bands are requested, finish.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/descriptor.h"
#include "host/document.h"
#include "host/module_loader.h"

// How the host presents itself to the module for one run.
enum class HostPersonality {
  Full,   // advanceState and displayPixels: the module drives the bands itself
  Basic,  // neither: bands are requested and delivered through continue
  Gimp,   // hostSig "GIMP", behaves as the GIMP bridge does
};

// Deliberate faults, for tests.
struct HostFaults {
  int failAdvanceStateAtCall = 0;   // 1-based; 0: never
  OSErr advanceStateError = -1;     // the error returned then
  int cancelAtAbortPoll = 0;        // abortProc reports a cancel from poll N on; 0: never
};

enum class DescriptorServiceOffer { Standard, None, WrongVersion, Short };

struct RunOptions {
  HostPersonality personality = HostPersonality::Full;
  HandleSuiteOffer handleSuite = HandleSuiteOffer::Standard;
  DescriptorServiceOffer descriptorService = DescriptorServiceOffer::Standard;
  int32_t maxSpace = 256 << 20;     // memory budget offered at prepare
  bool askParameters = false;       // send the parameters selector first
  std::optional<Descriptor> play;   // descriptor handed over at start
  int16_t playInfo = plugInDialogDontDisplay;
  std::function<void(int32_t done, int32_t total)> progress;  // may be empty
  std::function<bool()> cancelRequested;                      // may be empty
  HostFaults faults;
};

struct RunResult {
  OSErr result = noErr;          // first nonzero result word, or 0
  int16_t failedSelector = -1;   // the selector that reported it
  std::optional<Descriptor> recorded;  // what the module handed back at finish
  int advanceStateCalls = 0;
  int continueCalls = 0;
};

// Runs the filter once over `document`, in place. The module's data word
// and parameters handle stay in `module` for the next run.
RunResult RunFilter(LoadedModule& module, Document& document, const RunOptions& options);
