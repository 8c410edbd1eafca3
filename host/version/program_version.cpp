/*
 * Makes a version block for the running program and hands it to the Win32 layer used on systems
 * other than Windows. PremiereVersionContents fills in the fields, BuildVersionBlock turns them
 * into bytes, and DeclareProgramVersion passes the bytes on. A Windows build declares nothing, so
 * HostCanBePresented has to be asked before a personality that depends on such a block.
 */
#include "host/version/program_version.h"

#include <strings.h>

#include <vector>

#include "platform/win32.h"
#ifndef _WIN32
#include "platform/standin.h"
#endif

VersionBlockContents PremiereVersionContents() {
  VersionBlockContents contents;
  contents.fileOS = 0x00040000;  // VOS_NT
  contents.fileVersionMS = 0x00060000;
  // Language 0x0409 in the high word, code page 0x04B0 in the low one; written as hex digits they
  // must match the string table's key below.
  contents.translations = {0x040904B0};
  contents.stringTables = {{"040904b0",
                            {{"CompanyName", "Orbisfold host"},
                             {"FileDescription", "Orbisfold host presenting itself as Adobe Premiere"},
                             {"InternalName", "Adobe Premiere"}}}};
  return contents;
}

bool DeclareProgramVersion(const VersionBlockContents* contents) {
#ifdef _WIN32
  return contents == nullptr;
#else
  if (!contents) {
    StandinDeclareProgramVersionBlock(nullptr, 0);
    return true;
  }
  const std::vector<uint8_t> block = BuildVersionBlock(*contents);
  StandinDeclareProgramVersionBlock(block.data(), DWORD(block.size()));
  return true;
#endif
}

bool HostCanBePresented(const std::string& host, std::string* error) {
#ifdef _WIN32
  // On this path `error` is written without a test, so it must not be null.
  if (strcasecmp(host.c_str(), "premiere") != 0) return true;
  *error = "--host premiere is not part of the Windows build of orbisfold: the filter knows Premiere by "
           "the version information of the program it runs in, and orbisfold.exe is not that program, "
           "so the result would be the plain one; bake it with the Linux build";
  return false;
#else
  // The Win32 layer of this build takes a declared version block, so every
  // personality is presented as asked.
  (void)host;
  (void)error;
  return true;
#endif
}

bool DeclareUserProfileFolder(const std::string& folder) {
#ifdef _WIN32
  // The module expands "%UserProfile%" from this process's environment.
  return folder.empty() || SetEnvironmentVariableA("USERPROFILE", folder.c_str()) != 0;
#else
  StandinSetUserProfileFolder(folder.empty() ? nullptr : folder.c_str());
  return true;
#endif
}
