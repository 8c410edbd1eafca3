// Per-instance state of the module, kept by the host between calls, and the
// wrappers around the host's handle suite.
#pragma once

#include "platform/export.h"
#include "plugin/host_api.h"

// The rows of the area a band loop walks, in the host's coordinates. The
// loop sets it for each band it hands to the engine, so that the bake's
// geometry comes from the whole area and the band only decides which
// output rows are produced; outside a band loop (the preview, a direct
// call) it is inactive and the chunk is its own area.
struct BakeArea {
  Boolean active;
  int16_t top;
  int16_t bottom;
};

struct PluginGlobals {
  int16_t* result;             // the host's result word of the current call
  FilterRecord* filterRecord;  // parameter block of the current call
  Rect gProxyRect;             // preview rectangle; only the preview touches it
  BakeArea bakeArea;           // set only while a band loop's band is baked
};

// The result word of the current call.
inline int16_t& gResult(PluginGlobals* globals) { return *globals->result; }

// True when the host's handle suite can be used as is: present, version
// exactly 1, at least 7 procedures, and the four we rely on non-null.
bool HostHandleProcsUsable(const HandleProcs* procs);

// Handle operations through the host's suite, or through handles of our
// own (same shape: handle -> holder -> zero-filled data) when it is unusable.
Handle HostNewHandle(HandleProcs* procs, int32_t size);
void HostDisposeHandle(HandleProcs* procs, Handle handle);
char* HostLockHandle(HandleProcs* procs, Handle handle, Boolean moveHigh);
void HostUnlockHandle(HandleProcs* procs, Handle handle);

using InitGlobalsProc = void (*)(PluginGlobals*);

// Locks (or, on a zero data word, creates) the globals handle and refreshes
// its pointers for this call. Null when it cannot be had.
PluginGlobals* AcquireGlobals(int16_t* result, FilterRecord* filterRecord, HandleProcs* procs,
                              int32_t size, intptr_t* data, InitGlobalsProc init);
void InitGlobals(PluginGlobals* globals);
void DoAbout(AboutRecord* about);

// The module's exported entry point, one call per selector. Selector 0
// (about) takes an AboutRecord and touches no state; 1 to 5 take the
// FilterRecord; any other selector gives filterBadParameters.
ORBISFOLD_EXPORT void ENTRYPOINT(int16_t selector, void* parameterBlock, intptr_t* data,
                                 int16_t* result) noexcept;
