// The module's entry point: one call per selector from the host.
#include <new>

#include "bake/chunk_processing.h"
#include "plugin/bake_parameters.h"
#include "plugin/plugin_globals.h"
#include "plugin/prepare_start.h"

namespace {

void DispatchSelector(int16_t selector, PluginGlobals* globals) {
  switch (selector) {
    case filterSelectorParameters:
      ValidateParameters(globals);
      break;
    case filterSelectorPrepare:
      DoPrepare(globals);
      break;
    case filterSelectorStart:
      DoStart(globals);
      break;
    case filterSelectorContinue:
      DoContinue(globals);
      break;
    case filterSelectorFinish:
      DoFinish(globals);
      break;
    default:
      gResult(globals) = filterBadParameters;
      break;
  }
}

}  // namespace

// Nothing may escape to the host: a failure of the language runtime ends up
// in the result word like any other failure.
ORBISFOLD_EXPORT void ENTRYPOINT(int16_t selector, void* parameterBlock, intptr_t* data,
                                 int16_t* result) noexcept {
  // The about box needs no globals. Its result is written as every other
  // selector's is: hosts preset the word (some to a failure) and read it.
  if (selector == filterSelectorAbout) {
    try {
      DoAbout(static_cast<AboutRecord*>(parameterBlock));
      *result = noErr;
    } catch (const std::bad_alloc&) {
      *result = memFullErr;
    } catch (...) {
      *result = filterBadParameters;
    }
    return;
  }

  auto* filterRecord = static_cast<FilterRecord*>(parameterBlock);
  PluginGlobals* globals = nullptr;
  try {
    globals = AcquireGlobals(result, filterRecord, filterRecord->handleProcs,
                             int32_t(sizeof(PluginGlobals)), data, InitGlobals);
    if (!globals) {
      *result = memFullErr;
      return;
    }
    DispatchSelector(selector, globals);
  } catch (const std::bad_alloc&) {
    *result = memFullErr;
  } catch (...) {
    *result = filterBadParameters;
  }

  if (globals && *data != 0) {
    HostUnlockHandle(filterRecord->handleProcs, reinterpret_cast<Handle>(*data));
  }
}
