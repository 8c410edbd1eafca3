// The environment block a Windows child of the tests is started with.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cli_support.h"

namespace {

std::string EntryName(const std::string& entry) {
  // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name begins
  // with '='. Upper case makes "Path" and "PATH" match.
  std::string name = entry.substr(0, entry.find('=', 1));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return name;
}

}  // namespace

std::string WindowsEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  if (char* block = GetEnvironmentStringsA()) {
    // The block is a run of NUL-terminated strings, ended by an empty one.
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) entries.push_back(entry);
    FreeEnvironmentStringsA(block);
  }
  for (const std::string& added : extra) {
    // Erasing before adding means the later of two equal names in extra wins.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) { return EntryName(e) == EntryName(added); }),
                  entries.end());
    entries.push_back(added);
  }
  std::string block;
  for (const std::string& entry : entries) block += entry + '\0';
  // This second NUL ends the block.
  block += '\0';
  return block;
}
