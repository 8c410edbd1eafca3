// Reads the property list and terminology out of a module's resources,
// through the platform's resource functions, without calling the module.
#include <string>
#include <vector>

#include "host/loading/elf_file.h"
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
  // A bare name is the file in the current folder, not a library the
  // system finds on its search path.
  const std::string path = ModuleFilePath(modulePath);
  // The loader would take a library it already holds by the same name
  // ("./kernel32.dll") for the missing file.
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (error) *error = "cannot load plug-in module " + path + ": there is no such file";
    return false;
  }
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    if (error) {
      *error = "cannot load plug-in module " + path + " (error " + std::to_string(GetLastError()) + ")";
    }
    return false;
  }
  const bool ok = ReadLoadedModuleInfo(module, properties, terminology, error);
  FreeLibrary(module);
  if (!ok && error) *error = path + ": " + *error;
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

namespace {

// The section an ELF module keeps a resource in (src/resources/resource_section.h).
std::string ResourceSectionName(const char* type, int id) {
  return std::string(".orbisfold.rsrc.") + type + "." + std::to_string(id);
}

bool ReadResourceSection(const std::string& path, const char* type, int id, std::vector<uint8_t>* bytes,
                         std::string* error) {
  bool missing = false;
  std::string why;
  if (ReadElfSection(path, ResourceSectionName(type, id), bytes, &missing, &why)) return true;
  if (error) {
    *error = missing ? path + ": the module has no " + type + " resource " + std::to_string(id)
                     : "cannot load plug-in module " + path + ": " + why;
  }
  return false;
}

}  // namespace

bool ReadModuleInfo(const std::string& modulePath, PluginProperties* properties,
                    Terminology* terminology, std::string* error) {
  // The resources are read as data from the file: the module is never
  // loaded, so none of its code (not even its start-up code) runs.
  const std::string path = ModuleFilePath(modulePath);
  std::vector<uint8_t> bytes;
  if (!ReadResourceSection(path, kPropertyListResourceType, kPropertyListResourceID, &bytes, error)) return false;
  std::string why;
  if (!ParsePluginProperties(bytes.data(), bytes.size(), properties, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  if (!terminology) return true;
  if (!properties->hasTerminology) {
    if (error) *error = path + ": the property list names no scripting terminology";
    return false;
  }
  if (!ReadResourceSection(path, kTerminologyResourceType, properties->terminology.resourceID, &bytes, error))
    return false;
  if (!ParseTerminology(bytes.data(), bytes.size(), terminology, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

#endif
