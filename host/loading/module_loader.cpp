// Loading a plug-in module and calling its entry point.
#include "host/loading/module_loader.h"

#include <dlfcn.h>

#include "host/loading/plugin_info.h"

namespace {

// The name under which the module exports its entry point: the one its
// property list declares, "ENTRYPOINT" for a module without one. False
// when the property list is malformed.
bool EntryPointName(const std::string& path, std::string* name, std::string* error) {
  return DeclaredEntryPoint(LoadedModuleInstance(path), name, error);
}

std::string LastLoaderError() {
  const char* message = dlerror();
  return message ? message : "unknown error";
}

}  // namespace

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& path, std::string* error) {
  auto fail = [error](const std::string& message) {
    if (error) *error = message;
    return std::unique_ptr<LoadedModule>();
  };

  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return fail("cannot load plug-in module " + path + ": " + LastLoaderError());

  std::string name, why;
  if (!EntryPointName(path, &name, &why)) {
    dlclose(library);
    return fail("plug-in module " + path + ": " + why);
  }
  dlerror();
  void* symbol = dlsym(library, name.c_str());
  if (!symbol) {
    std::string message = "plug-in module " + path + " has no entry point " + name;
    dlclose(library);
    return fail(message);
  }

  std::unique_ptr<LoadedModule> module(new LoadedModule());
  module->library_ = library;
  // dlsym answers with an object pointer; POSIX guarantees that it converts
  // to the function it names.
  static_assert(sizeof(PluginEntryProc) == sizeof(void*), "function and object pointers differ");
  module->entry_ = reinterpret_cast<PluginEntryProc>(reinterpret_cast<uintptr_t>(symbol));
  module->entryName_ = name;
  module->path_ = path;
  return module;
}

LoadedModule::~LoadedModule() {
  // The globals and parameters handles are ours when the module made them
  // through our suite. Handles the module made itself (for a host without
  // a usable suite) are its own memory and are left alone.
  Handle globals = reinterpret_cast<Handle>(data_);
  if (HostOwnsHandle(globals)) HostDisposeOwnedHandle(globals);
  if (parameters_ != globals && HostOwnsHandle(parameters_)) HostDisposeOwnedHandle(parameters_);
  data_ = 0;
  parameters_ = nullptr;
  if (library_) dlclose(library_);
}

int16_t LoadedModule::Call(int16_t selector, void* parameterBlock, int16_t presetResult) {
  int16_t result = presetResult;
  FilterRecord* filterRecord =
      selector != filterSelectorAbout ? static_cast<FilterRecord*>(parameterBlock) : nullptr;
  if (filterRecord) filterRecord->parameters = parameters_;
  entry_(selector, parameterBlock, &data_, &result);
  if (filterRecord) parameters_ = filterRecord->parameters;
  return result;
}
