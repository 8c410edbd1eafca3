// Inside the stand-in: a Windows path as the file system here takes it.
#pragma once

#include <string>

// Every "\" becomes "/".
inline std::string FileSystemPath(const char* path) {
  std::string result(path ? path : "");
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}
