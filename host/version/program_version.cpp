#include "host/version/program_version.h"

#include <vector>

#include "platform/win32.h"
#ifndef _WIN32
#include "platform/standin.h"
#endif

VersionBlockContents PremiereVersionContents() {
  VersionBlockContents contents;
  contents.fileOS = 0x00040000;  // VOS_NT
  contents.fileVersionMS = 0x00060000;
  // The high word is the language and the low word the code page; the table key below spells the
  // same pair, so change both together.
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

bool DeclareUserProfileFolder(const std::string& folder) {
#ifdef _WIN32
  // The module expands "%UserProfile%" from this process's environment.
  return folder.empty() || SetEnvironmentVariableA("USERPROFILE", folder.c_str()) != 0;
#else
  StandinSetUserProfileFolder(folder.empty() ? nullptr : folder.c_str());
  return true;
#endif
}
