// Runs a program of the build with its arguments, standard input from a
// file (or nothing) and standard output and error into files, and waits
// for its exit code: posix_spawn on POSIX, CreateProcessA on Windows.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string standardInput;   // a file; empty: the null device
  std::string standardOutput;  // a file; empty: the null device
  std::string standardError;   // a file; empty: the null device
};

// The exit code; -1 when the program could not be started.
int RunProgram(const ProgramRun& run);
