// Running a program as a child with CreateProcessA: standard input from
// NUL, standard output and error through pipes that two threads drain (so
// a child that writes much never blocks), the exit code as the child gave
// it.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "cli/cli_support.h"
#include "host/processes/command_line_win32.h"

namespace {

// Reads until the pipe breaks, which happens once every write handle is closed, then closes the
// read end, so the caller must not use it again.
std::string Drain(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(pipe);
  return bytes;
}

std::string EntryName(const std::string& entry) {
  // The search starts at 1 because Windows keeps entries that begin with an equals sign:
  // "=C:=C:\work" has the name "=C:". Upper case makes Path and PATH match, as Windows ignores
  // case in these names.
  std::string name = entry.substr(0, entry.find('=', 1));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return name;
}

}  // namespace

// Starts from this process's environment; an added entry replaces any of the same name, and a
// later one in extra beats an earlier one.
std::string WindowsEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  if (char* block = GetEnvironmentStringsA()) {
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) entries.push_back(entry);
    FreeEnvironmentStringsA(block);
  }
  for (const std::string& added : extra) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) { return EntryName(e) == EntryName(added); }),
                  entries.end());
    entries.push_back(added);
  }
  std::string block;
  for (const std::string& entry : entries) block += entry + '\0';
  // Each entry ends in a zero byte, and one more zero ends the block.
  block += '\0';
  return block;
}

CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder) {
  CliResult result;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                             nullptr);
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  // Only the child's ends are inherited; this process keeps the others.
  if (input == INVALID_HANDLE_VALUE || !CreatePipe(&outRead, &outWrite, &inherited, 0) ||
      !CreatePipe(&errRead, &errWrite, &inherited, 0)) {
    ADD_FAILURE() << "cannot make the pipes for " << program << ": error " << GetLastError();
    return result;
  }
  // CreatePipe made both ends inheritable, so the two read ends are taken back here before the
  // child starts.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process = {};
  std::string line = WindowsCommandLine(program, arguments);
  const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &process);
  // Saved at once, since the calls below may overwrite the last error.
  const DWORD startError = GetLastError();
  CloseHandle(input);
  // While this process holds a write end, Drain never sees the end of the pipe. Closing them also
  // lets both drains finish at once when the start failed.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  std::string err;
  std::thread errors([&] { err = Drain(errRead); });
  result.out = Drain(outRead);
  // err belongs to the other thread until this join.
  errors.join();
  result.err = TextOf(err);  // always text
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << ": error " << startError;
    return result;
  }
  // A child can close its output before it exits, and the exit code would then read as 259, still
  // active.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  // A crash code turns negative here: 0xC0000005 becomes -1073741819.
  result.exitCode = int(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}
