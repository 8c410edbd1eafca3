// Loads a plug-in module and calls its entry point as a host does, keeping
// the module's data word and `parameters` handle between calls.
#pragma once

#include <memory>
#include <string>

#include "plugin/host_api.h"

// Which handle suite the host offers in FilterRecord::handleProcs.
enum class HandleSuiteOffer {
  Standard,  // version 1, 7 procedures
  None,      // null pointer
  Version2,  // a newer version the module must not trust
  Short,     // version 1 with fewer than 7 procedures
};

// The host's handle suite of the given kind (null for None). The handles
// are the host's own: zero-filled blocks, valid until disposed of.
HandleProcs* HostHandleSuite(HandleSuiteOffer offer);
// Handles currently alive in the host's suite (for leak tests).
int LiveHostHandles();
// True when `handle` was made by the host's suite and is still alive; a
// handle the module made itself (for a host without a usable suite) is not.
bool HostOwnsHandle(Handle handle);
// Disposes of a live handle of the host's suite; anything else is ignored.
void HostDisposeOwnedHandle(Handle handle);
// Makes the next `count` calls of the suite's newProc fail, as when memory
// runs out; 0 ends a pending injection. For tests of the failure paths.
void HostFailNextHandleAllocations(int count);

class LoadedModule {
 public:
  // Loads the module at `path` and finds its entry point (by the name its
  // property list gives, "ENTRYPOINT" when it has none). Null and a message
  // in `error` on failure.
  static std::unique_ptr<LoadedModule> Load(const std::string& path, std::string* error);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // Calls the entry point with the host's data word; the result word is
  // preset to `presetResult` and returned as the module left it.
  int16_t Call(int16_t selector, void* parameterBlock, int16_t presetResult = 0);

  intptr_t dataWord() const { return data_; }
  // The `parameters` handle the host keeps for the module between runs;
  // copied into and out of FilterRecord::parameters around each call that
  // passes a FilterRecord.
  Handle& parameters() { return parameters_; }
  const std::string& entryName() const { return entryName_; }
  const std::string& path() const { return path_; }

 private:
  LoadedModule() = default;
  void* library_ = nullptr;
  PluginEntryProc entry_ = nullptr;
  intptr_t data_ = 0;
  Handle parameters_ = nullptr;
  std::string entryName_;
  std::string path_;
};
