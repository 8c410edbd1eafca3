// The per-instance globals, kept in a handle whose value the host stores in
// its data word between calls.
#include "plugin/bake_parameters.h"
#include "plugin/plugin_globals.h"

namespace {

// The pointers into the host's current call; never valid across calls.
void RefreshForCall(PluginGlobals* globals, int16_t* result, FilterRecord* filterRecord) {
  globals->result = result;
  *result = noErr;
  globals->filterRecord = filterRecord;
  // A band's area lasts one engine call; nothing carries it across calls.
  globals->bakeArea.active = false;
}

}  // namespace

PluginGlobals* AcquireGlobals(int16_t* result, FilterRecord* filterRecord, HandleProcs* procs,
                              int32_t size, intptr_t* data, InitGlobalsProc init) {
  if (*data != 0) {
    auto* globals = reinterpret_cast<PluginGlobals*>(
        HostLockHandle(procs, reinterpret_cast<Handle>(*data), true));
    if (globals) RefreshForCall(globals, result, filterRecord);
    return globals;
  }

  Handle handle = HostNewHandle(procs, size);
  if (!handle) return nullptr;
  auto* globals = reinterpret_cast<PluginGlobals*>(HostLockHandle(procs, handle, true));
  if (!globals) {
    HostDisposeHandle(procs, handle);
    return nullptr;
  }
  RefreshForCall(globals, result, filterRecord);
  // A failure while the record is made up (out of memory) must not leave
  // a handle that nobody holds.
  try {
    if (init) init(globals);
  } catch (...) {
    HostUnlockHandle(procs, handle);
    HostDisposeHandle(procs, handle);
    throw;
  }
  // Handed to the host only once the record is ready.
  *data = reinterpret_cast<intptr_t>(handle);
  return globals;
}

void InitGlobals(PluginGlobals* globals) { EnsureParameters(globals); }
