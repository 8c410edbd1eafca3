// Loading a plug-in module and calling its entry point.
#include "host/loading/module_loader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/loading/elf_file.h"
#include "host/loading/plugin_info.h"
#ifdef _WIN32
#include "pe/pe_file.h"
#endif

namespace {

// The system loader: LoadLibrary on Windows, dlopen elsewhere. Errors are
// texts for the user.
#ifdef _WIN32

std::string LastLoaderError(const std::string& path) {
  const DWORD code = GetLastError();
  char text[512] = {0};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
    text[--length] = 0;
  }
  std::string message = length > 0 ? text : "unknown error";
  // Inserts are left in by FORMAT_MESSAGE_IGNORE_INSERTS: the file takes
  // the place of the one a loader message has ("Bad EXE format for %1.").
  for (size_t at = message.find("%1"); at != std::string::npos; at = message.find("%1", at + path.size()))
    message.replace(at, 2, path);
  return message + " (error " + std::to_string(code) + ")";
}

// A file cut short would be refused by the loader in words that do not say
// so; its headers and sections are checked against the file's size first.
bool CheckPeLoadable(const std::string& path, std::string* error) {
  // The loader would take a library it already holds by the same name
  // ("./kernel32.dll") for the missing file.
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = "cannot load plug-in module " + path + ": " + LastLoaderError(path);
    return false;
  }
  MappedFile file;
  std::string why;
  if (!file.Open(path, size_t(1) << 30, &why)) return true;  // the loader says why
  PeImage image;
  if (!ParsePeImage(file.bytes(), &image, &why)) {
    *error = "cannot load plug-in module " + path + ": it is cut short or is not a Windows library (" + why + ")";
    return false;
  }
  for (const PeSection& section : image.sections) {
    if (uint64_t(section.rawOffset) + section.rawSize > file.bytes().size) {
      *error = "cannot load plug-in module " + path + ": its section " + section.name +
               " ends past the end of the file (the module is cut short or damaged)";
      return false;
    }
  }
  return true;
}

void* OpenLibrary(const std::string& path) { return LoadLibraryA(path.c_str()); }

void* LibrarySymbol(void* library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

std::string LastLoaderError(const std::string&) {
  const char* message = dlerror();
  return message ? message : "unknown error";
}

void* OpenLibrary(const std::string& path) {
  dlerror();
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const std::string& name) {
  dlerror();
  return dlsym(library, name.c_str());
}

void CloseLibrary(void* library) { dlclose(library); }

#endif

// The name under which the module exports its entry point: the one its
// property list declares, "ENTRYPOINT" for a module without one. False
// when the property list is malformed.
bool EntryPointName(const std::string& path, std::string* name, std::string* error) {
  return DeclaredEntryPoint(LoadedModuleInstance(path), name, error);
}

}  // namespace

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& modulePath, std::string* error) {
  auto fail = [error](const std::string& message) {
    if (error) *error = message;
    return std::unique_ptr<LoadedModule>();
  };

  // A bare name is the file in the current folder, not a library the
  // system finds on its search path.
  const std::string path = ModuleFilePath(modulePath);
#ifndef _WIN32
  // A cut or damaged file would fault inside the system loader (or at the
  // first touch of a page past its end): checked against its own headers
  // first.
  std::string damaged;
  if (!CheckElfLoadable(path, &damaged)) return fail(damaged);
#else
  std::string damaged;
  if (!CheckPeLoadable(path, &damaged)) return fail(damaged);
#endif
  void* library = OpenLibrary(path);
  if (!library) return fail("cannot load plug-in module " + path + ": " + LastLoaderError(path));

  std::string name, why;
  if (!EntryPointName(path, &name, &why)) {
    CloseLibrary(library);
    return fail("plug-in module " + path + ": " + why);
  }
  void* symbol = LibrarySymbol(library, name);
  if (!symbol) {
    std::string message = "plug-in module " + path + " has no entry point " + name;
    CloseLibrary(library);
    return fail(message);
  }

#ifndef _WIN32
  // A module registers itself with the platform as it loads; one that could
  // not (no memory then) has none of its resources.
  if (!LoadedModuleInstance(path)) {
    CloseLibrary(library);
    return fail("cannot load plug-in module " + path +
                ": it could not register itself with the platform as it loaded (not enough memory?)");
  }
#endif
  std::unique_ptr<LoadedModule> module(new LoadedModule());
  module->library_ = library;
  // The loader answers with an object pointer; both systems guarantee that
  // it converts to the function it names.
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
  if (library_) CloseLibrary(library_);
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
