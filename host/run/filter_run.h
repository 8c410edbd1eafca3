// One run of a filter as a host drives it: parameters (when asked),
// prepare, start, continue while bands are requested, finish.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scripting/descriptor.h"
#include "host/scripting/descriptor_service.h"
#include "host/run/document.h"
#include "host/loading/module_loader.h"
#include "host/run/display_pixels.h"

// How the host presents itself to the module for one run.
enum class HostPersonality {
  Full,   // advanceState and displayPixels: the module drives the bands itself
  Basic,  // neither: bands are requested and delivered through continue
  Gimp,   // hostSig "GIMP", behaves as the GIMP bridge does
  // Offers advanceState and displayPixels, but presents its process to the
  // module's host identification as Adobe Premiere (a declared version
  // block), so the module takes the continue path and reverses the colour
  // planes. The module reads its host's identity once per load: a process
  // that runs other personalities first loads the module anew.
  Premiere,
};

// Deliberate faults, for tests.
struct HostFaults {
  int failAdvanceStateAtCall = 0;  // 1-based; 0: never
  OSErr advanceStateError = -1;    // the error returned then
  int cancelAtAbortPoll = 0;       // abortProc reports a cancel from poll N on; 0: never
  // closeReadDescriptorProc answers this instead of its own result; 0: never.
  OSErr closeReadDescriptorError = noErr;
  // getPinnedIntegerProc fails with this and delivers nothing; 0: never.
  OSErr pinnedIntegerError = noErr;
};

struct RunOptions {
  HostPersonality personality = HostPersonality::Full;
  HandleSuiteOffer handleSuite = HandleSuiteOffer::Standard;
  DescriptorServiceOffer descriptorService = DescriptorServiceOffer::Standard;
  // Memory budget offered at prepare. Empty: what the whole picture needs
  // in one band (input, output and mask), up to the int32 the record holds;
  // a larger picture is then baked in bands, with the same result.
  std::optional<int32_t> maxSpace;
  bool askParameters = false;    // send the parameters selector first
  // Descriptor handed over at start. Needs the standard handle suite: the
  // module frees a played descriptor through the suite the host offers.
  std::optional<Descriptor> play;
  int16_t playInfo = plugInDialogDontDisplay;
  std::function<void(int32_t done, int32_t total)> progress;  // may be empty
  // Polled by abortProc on its first call and then every 256th: a latched
  // flag is the intended use, the poll is made once per sample.
  std::function<bool()> cancelRequested;  // may be empty
  intptr_t ownerWindow = 0;               // platformData's window value
  // The folder the module sees as the user's profile ("%UserProfile%"),
  // where it keeps its settings file under the GIMP personality; empty:
  // as the process has it (the platform's own, $HOME without Win32, unless
  // the program declared another). A folder given stays declared after the run.
  std::string userProfileFolder;
  // The document's pixels as they were before the run, in memory the
  // caller keeps unchanged until the run returns: the input is read from
  // there instead of from a copy the run makes. Null: a copy is made.
  const uint8_t* sourcePixels = nullptr;
  HostFaults faults;
};

// One request of the module as the host saw it when it delivered it.
struct HostRequest {
  Rect inRect = {};
  Rect outRect = {};
  Rect maskRect = {};
  int16_t inLoPlane = 0;
  int16_t inHiPlane = 0;
  int16_t outLoPlane = 0;
  int16_t outHiPlane = 0;
  Fixed inputRate = 0;
  Fixed maskRate = 0;
  int16_t inputPadding = 0;
  int16_t outputPadding = 0;
  int16_t maskPadding = 0;
  Boolean wantsAbsolute = 0;
  bool forShowing = false;  // made while the dialog was open (its preview)
};

struct RunResult {
  OSErr result = noErr;  // first nonzero result word, or 0
  // The selector that reported it; -1 when the host itself refused (a
  // document it cannot present, a request it cannot serve on the continue
  // path) or nothing failed.
  int16_t failedSelector = -1;
  // What the module handed back at finish. Finish is sent whenever start
  // was sent, also after a failed start or continue, so this may be set for
  // a failed run; a caller that records steps checks `result` first.
  std::optional<Descriptor> recorded;
  int advanceStateCalls = 0;
  int continueCalls = 0;
  int displayPixelsCalls = 0;
  int64_t abortPolls = 0;
  // Where the run's time went, in seconds. Module: inside the selector
  // calls, less the time spent inside the host's advanceState,
  // displayPixels and progressProc during them. Host: the rest of the run
  // (the copy of the source, the deliveries and write-backs, those
  // callbacks). abortProc is polled once per sample and is not timed call
  // by call (the clock would cost more than the poll): its time counts as
  // the module's.
  double moduleSeconds = 0;
  double hostSeconds = 0;
  int32_t preparedMaxSpace = 0;       // maxSpace as prepare left it
  int16_t recordInfo = -1;            // recordInfo after finish; -1 without a service
  std::vector<HostRequest> requests;  // every delivery, in order
  ShownPicture preview;               // what displayPixels drew last; empty if nothing
};

// Runs the filter once over `document`, in place. The module's data word
// and parameters handle stay in `module` for the next run.
//
// The destination starts as a copy of the source and input is always read
// from the untouched source. Output is committed band by band: a band is
// written back when the next is delivered or when the selector that had it
// returns without error; the band of a failed or cancelled call is dropped,
// so nothing past the point of failure reaches the document.
RunResult RunFilter(LoadedModule& module, Document& document, const RunOptions& options);
