// Attaching the module to the process on systems without Win32: when the
// library is loaded, find where it was loaded (that address is its instance
// handle, as on Windows) and register it with the platform stand-in
// together with its resources, so that LoadStringA and FindResourceA can
// find them by instance. Unloading the library unregisters it.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/standin.h"
#include "plugin/module_instance.h"
#include "resources/dialog_template.h"
#include "resources/plugin_properties.h"
#include "resources/string_table.h"
#include "resources/terminology.h"

namespace {

// Any object of the module will do to ask the loader which file it is in.
const char kModuleAnchor = 0;

// Resources the host or the module reads by type and name, besides the
// string table: one row per resource, {type, name, data, size}. Types and
// names are text or MAKEINTRESOURCEA numbers.
std::vector<StandinResource> ModuleResourceTable() {
  const DialogTemplateBytes dialog = ParametersDialogResource();
  return {
      {RT_DIALOG, kParametersDialog.name, dialog.data, static_cast<DWORD>(dialog.size)},
      {"PIPL", MAKEINTRESOURCEA(kPiplResourceId), kPiplResource.data(),
       static_cast<DWORD>(kPiplResource.size())},
      {"AETE", MAKEINTRESOURCEA(kAeteResourceId), kAeteResource.data(),
       static_cast<DWORD>(kAeteResource.size())},
  };
}

struct ModuleTables {
  std::vector<StandinString> strings;
  std::vector<StandinResource> resources;
  StandinModuleResources view{};
};

ModuleTables& Tables() {
  static ModuleTables tables;
  return tables;
}

// Runs as the library loads, where nothing may throw: a registration that
// fails (no memory for its tables) leaves the module unregistered, and the
// host refuses to load a module that did not register.
__attribute__((constructor)) void AttachModule() {
  Dl_info info{};
  if (!dladdr(&kModuleAnchor, &info) || !info.dli_fbase) return;
  HINSTANCE instance = static_cast<HINSTANCE>(info.dli_fbase);

  ModuleTables& tables = Tables();
  try {
    tables.strings.clear();
    for (size_t i = 0; i < kStringTableCount; ++i) {
      tables.strings.push_back(StandinString{kStringTable[i].id, kStringTable[i].text});
    }
    tables.resources = ModuleResourceTable();
    tables.view = StandinModuleResources{tables.strings.data(), tables.strings.size(),
                                         tables.resources.data(), tables.resources.size()};

    std::string path = info.dli_fname ? info.dli_fname : "";
    char resolved[PATH_MAX];
    if (!path.empty() && realpath(path.c_str(), resolved)) path = resolved;

    SetModuleInstance(instance);
    StandinRegisterModule(instance, path.c_str(), &tables.view);
  } catch (...) {
    StandinUnregisterModule(instance);
    SetModuleInstance(nullptr);
  }
}

__attribute__((destructor)) void DetachModule() {
  if (HINSTANCE instance = ModuleInstance()) StandinUnregisterModule(instance);
  SetModuleInstance(nullptr);
}

}  // namespace
