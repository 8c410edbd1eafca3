// Reads the property list and terminology out of a module's resources,
// through the platform's resource functions, without calling the module.
#include <string>

#include "host/loading/plugin_info.h"
#include "platform/win32.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#endif

namespace {

// Finds a resource of the module and hands out its bytes, which stay valid
// while the module is loaded.
bool FindResourceBytes(HMODULE module, const char* type, int id, const uint8_t** data,
                       size_t* size, std::string* error) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) {
    if (error) *error = std::string("the module has no ") + type + " resource " + std::to_string(id);
    return false;
  }
  *data = static_cast<const uint8_t*>(bytes);
  *size = SizeofResource(module, found);
  return true;
}

}  // namespace

bool ReadLoadedModuleInfo(void* instance, PluginProperties* properties, Terminology* terminology,
                          std::string* error) {
  HMODULE module = static_cast<HMODULE>(instance);
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!FindResourceBytes(module, kPropertyListResourceType, kPropertyListResourceID, &data, &size,
                         error) ||
      !ParsePluginProperties(data, size, properties, error)) {
    return false;
  }
  if (!terminology) return true;
  if (!properties->hasTerminology) {
    if (error) *error = "the property list names no scripting terminology";
    return false;
  }
  return FindResourceBytes(module, kTerminologyResourceType, properties->terminology.resourceID,
                           &data, &size, error) &&
         ParseTerminology(data, size, terminology, error);
}

bool DeclaredEntryPoint(void* instance, std::string* name, std::string* error) {
  HMODULE module = static_cast<HMODULE>(instance);
  *name = kDefaultEntryPointName;
  if (!module || !FindResourceA(module, MAKEINTRESOURCEA(kPropertyListResourceID),
                                kPropertyListResourceType)) {
    return true;
  }
  PluginProperties properties;
  if (!ReadLoadedModuleInfo(module, &properties, nullptr, error)) return false;
  if (!properties.entryPoint.empty()) *name = properties.entryPoint;
  return true;
}

#ifdef _WIN32

void* LoadedModuleInstance(const std::string& path) { return GetModuleHandleA(path.c_str()); }

bool ReadModuleInfo(const std::string& modulePath, PluginProperties* properties,
                    Terminology* terminology, std::string* error) {
  // As data only: no entry point, not even the library's own start-up code.
  HMODULE module = LoadLibraryExA(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    if (error) *error = "cannot load " + modulePath + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  const bool ok = ReadLoadedModuleInfo(module, properties, terminology, error);
  FreeLibrary(module);
  if (!ok && error) *error = modulePath + ": " + *error;
  return ok;
}

#else

void* LoadedModuleInstance(const std::string& path) {
  HMODULE module = GetModuleHandleA(path.c_str());
  if (!module) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) module = GetModuleHandleA(resolved);
  }
  return module;
}

bool ReadModuleInfo(const std::string& modulePath, PluginProperties* properties,
                    Terminology* terminology, std::string* error) {
  // Loading runs the module's start-up code, which registers its resources
  // with the platform; its entry point is not called.
  void* library = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    // The loader's message names the file already.
    if (error) *error = std::string("cannot load plug-in module: ") + (why ? why : modulePath.c_str());
    return false;
  }
  HMODULE module = static_cast<HMODULE>(LoadedModuleInstance(modulePath));
  bool ok = false;
  if (!module) {
    if (error) *error = "the module registered no resources";
  } else {
    ok = ReadLoadedModuleInfo(module, properties, terminology, error);
  }
  dlclose(library);
  if (!ok && error) *error = modulePath + ": " + *error;
  return ok;
}

#endif
