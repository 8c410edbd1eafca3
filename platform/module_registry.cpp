// The stand-in's module registry and resource lookup.
//
// A module registers itself when it is attached to the process, with its
// instance handle (its load address, as on Windows), the file it came from
// and its resource tables. GetModuleHandleA, LoadStringA and the resource
// functions answer from this registry.
#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "platform/standin.h"

// What FindResourceA hands out: a reference to one registered resource,
// valid while its module stays registered.
struct StandinResourceEntry {
  const StandinResource* resource;
};

namespace {

struct RegisteredModule {
  HINSTANCE instance;
  std::string path;
  const StandinModuleResources* resources;
  std::list<StandinResourceEntry> entries;  // stable addresses for HRSRC
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: modules unregister themselves while the process exits,
// possibly after this library's own teardown.
std::list<RegisteredModule>& Registry() {
  static auto* registry = new std::list<RegisteredModule>();
  return *registry;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Resource names and types are small integers or text; text compares
// without regard to case, as on Windows.
bool SameResourceId(LPCSTR a, LPCSTR b) {
  if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
  return EqualIgnoringCase(a, b);
}

int FindLoadBase(struct dl_phdr_info* info, size_t, void* out) {
  // The first object is the program; its lowest loaded segment is where
  // its file header is mapped, which is what dladdr reports as a base.
  uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
      lowest = std::min<uintptr_t>(lowest, info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
  }
  *static_cast<uintptr_t*>(out) = lowest == UINTPTR_MAX ? info->dlpi_addr : lowest;
  return 1;
}

HINSTANCE ProgramInstance() {
  static const HINSTANCE program = [] {
    uintptr_t base = 0;
    dl_iterate_phdr(FindLoadBase, &base);
    return reinterpret_cast<HINSTANCE>(base);
  }();
  return program;
}

// Caller holds the registry mutex.
RegisteredModule* FindModule(HINSTANCE instance) {
  if (!instance) instance = ProgramInstance();
  for (RegisteredModule& module : Registry()) {
    if (module.instance == instance) return &module;
  }
  return nullptr;
}

}  // namespace

STANDIN_API void StandinRegisterModule(HINSTANCE instance, LPCSTR path,
                                       const StandinModuleResources* resources) {
  if (!instance) return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Called while a library loads: out of memory leaves it unregistered
  // rather than throwing into the system loader.
  try {
    RegisteredModule* existing = FindModule(instance);
    if (!existing) {
      Registry().push_back(RegisteredModule{instance, {}, nullptr, {}});
      existing = &Registry().back();
    }
    existing->path = path ? path : "";
    existing->resources = resources;
    existing->entries.clear();
  } catch (...) {
    Registry().remove_if([instance](const RegisteredModule& m) { return m.instance == instance; });
  }
}

STANDIN_API void StandinUnregisterModule(HINSTANCE instance) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().remove_if([instance](const RegisteredModule& m) { return m.instance == instance; });
}

STANDIN_API HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return ProgramInstance();
  std::string wanted(moduleName);
  bool byFileName = wanted.find_first_of("/\\") == std::string::npos;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const RegisteredModule& module : Registry()) {
    if (byFileName ? EqualIgnoringCase(FileNameOf(module.path), wanted) : module.path == wanted) {
      return module.instance;
    }
  }
  return nullptr;
}

// Copies at most bufferMax - 1 characters and a terminating zero; returns
// the number of characters copied, 0 (with an empty buffer) when the
// string does not exist.
STANDIN_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  std::lock_guard<std::mutex> lock(RegistryMutex());
  RegisteredModule* module = FindModule(instance);
  if (!module || !module->resources) return 0;
  const StandinModuleResources& tables = *module->resources;
  for (size_t i = 0; i < tables.stringCount; ++i) {
    if (tables.strings[i].id != id || !tables.strings[i].text) continue;
    size_t length = std::min(std::strlen(tables.strings[i].text), size_t(bufferMax - 1));
    std::memcpy(buffer, tables.strings[i].text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
  }
  return 0;
}

STANDIN_API HRSRC FindResourceA(HMODULE moduleHandle, LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  RegisteredModule* module = FindModule(moduleHandle);
  if (!module || !module->resources) return nullptr;
  const StandinModuleResources& tables = *module->resources;
  for (size_t i = 0; i < tables.resourceCount; ++i) {
    const StandinResource* resource = &tables.resources[i];
    if (!SameResourceId(resource->type, type) || !SameResourceId(resource->name, name)) continue;
    for (StandinResourceEntry& entry : module->entries) {
      if (entry.resource == resource) return &entry;
    }
    module->entries.push_back(StandinResourceEntry{resource});
    return &module->entries.back();
  }
  return nullptr;
}

// Resource data is read-only and lives as long as the module; the
// "handle" is its address, as it is on Windows.
STANDIN_API HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource ? const_cast<void*>(resource->resource->data) : nullptr;
}

STANDIN_API LPVOID LockResource(HGLOBAL resourceData) { return resourceData; }

STANDIN_API DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? resource->resource->size : 0;
}
