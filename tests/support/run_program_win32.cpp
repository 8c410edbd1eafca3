/*
 * Starts the child with inheritable standard handles, closes this process's copies of them, drains
 * the pipes if output is captured, and then collects the exit code. That order matters: a pipe
 * reports its end only once every write handle is closed, and a child blocked on a full pipe would
 * never exit.
 */
#include <windows.h>

#include <thread>

#include "host/processes/command_line_win32.h"
#include "support/run_program.h"

namespace {

// Handles are not inherited by default, so the attributes ask for it. Writing empties an existing
// file; reading needs one that exists.
HANDLE OpenInheritable(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.empty() ? "NUL" : path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads until ReadFile fails because the last writer is gone, then closes the handle it was given.
std::string Drain(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(pipe);
  return bytes;
}

void CloseIfOpen(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult result;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = OpenInheritable(run.standardInput, false);
  HANDLE outRead = nullptr, errRead = nullptr;
  if (run.capture) {
    // Only the child's ends are inherited; this process keeps the others.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&outRead, &startup.hStdOutput, &inherit, 0) ||
        !CreatePipe(&errRead, &startup.hStdError, &inherit, 0)) {
      result.failure = "cannot make the pipes for " + run.program + ": error " + std::to_string(GetLastError());
      for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, outRead}) CloseIfOpen(handle);
      return result;
    }
    // CreatePipe made both ends inheritable, so the reading ends are taken back here.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  } else {
    startup.hStdOutput = OpenInheritable(run.standardOutput, true);
    startup.hStdError = OpenInheritable(run.standardError, true);
  }
  // CreateProcessA takes a writable command line, hence a local string and data().
  std::string line = WindowsCommandLine(run.program, run.arguments);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(run.program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      run.folder.empty() ? nullptr : run.folder.c_str(), &startup, &process);
  // Saved at once, because the CloseHandle calls below may overwrite the last error.
  const DWORD startError = GetLastError();
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) CloseIfOpen(handle);
  if (run.capture) {
    // Two pipes need two readers: while this thread waited on one, the child could fill the other
    // and stall. After a failed start there is no writer, so both drains end at once.
    std::thread errors([&] { result.err = Drain(errRead); });
    result.out = Drain(outRead);
    errors.join();
  }
  if (!started) {
    result.failure = "cannot start " + run.program + ": error " + std::to_string(startError);
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  // Codes above 0x7FFFFFFF turn negative: 0xC0000005 becomes -1073741819. 0xFFFFFFFF becomes -1,
  // which only an empty `failure` tells apart from a failed start.
  result.exitCode = int(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}
