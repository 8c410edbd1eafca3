// Runs a program of the build as a child and waits for its exit code:
// posix_spawn on POSIX, CreateProcessA on Windows. Standard input comes
// from a file or the null device; standard output and error go to files,
// to the null device, or into the result.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string folder;          // the child's working folder; empty: this process's
  std::string standardInput;   // a file; empty: the null device
  std::string standardOutput;  // a file; empty: the null device
  std::string standardError;   // a file; empty: the null device
  // Standard output and error into the result instead of the two files:
  // through pipes on Windows (drained as the child writes, so it never
  // blocks), on POSIX through two hidden files in `folder`, removed after.
  bool capture = false;
};

struct ProgramResult {
  int exitCode = -1;        // -1: the program could not be started
  std::string out, err;     // with ProgramRun::capture
  std::string failure;      // why it could not be started, when it could not
};

ProgramResult RunProgram(const ProgramRun& run);
