// Running shell commands and handling scratch folders for the tests of the
// installed tree.
#pragma once

#include <string>

struct ShellResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh; its output is captured.
ShellResult Shell(const std::string& command);

// `text` quoted for the shell.
std::string Quote(const std::string& text);

// A new empty folder under the system's temporary folder.
std::string MakeScratchFolder();
void RemoveTree(const std::string& path);

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Installs the build tree into `prefix` with cmake --install. Fails the
// calling test (with the installer's output) when it fails.
void InstallInto(const std::string& prefix);
