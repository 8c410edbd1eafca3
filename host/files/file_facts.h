// The few facts about files and folders that the command asks the system
// for, in one form on every platform (file_facts_posix.cpp,
// file_facts_win32.cpp): what a path names, whether two paths name one
// file, and a folder's real path.
#pragma once

#include <string>

// Characters that end a folder's name in a path: '/', and on Windows the
// backslash too.
#ifdef _WIN32
inline constexpr const char kPathSeparators[] = "/\\";
#else
inline constexpr const char kPathSeparators[] = "/";
#endif

inline bool IsPathSeparator(char c) {
  for (const char* s = kPathSeparators; *s; ++s)
    if (*s == c) return true;
  return false;
}

// The folder part of `path` ("." for a bare name, "/" for a file in the
// root; on Windows "C:\\" for one in a drive's root) and the name part.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

enum class PathKind { Missing, File, Folder, Device, Pipe, Socket, Other };

// What `path` names, following links. Missing when it cannot be examined
// (absent, or no permission to look), with the system's reason in `why`
// when given.
PathKind KindOfPath(const std::string& path, std::string* why = nullptr);

// Whether `a` and `b` both exist and are one file (hard links included).
bool IsSameExistingFile(const std::string& a, const std::string& b);

// The absolute path of an existing folder, links resolved; empty when it
// does not exist.
std::string RealFolderPath(const std::string& folder);

// `path` as names are compared on this platform: as it is on POSIX; on
// Windows without regard to case, with either slash.
std::string ComparablePath(const std::string& path);
