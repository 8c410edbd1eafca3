// The Windows forms of the fault runner: the command started with
// CreateProcessA in a console of its own (so that console control events
// can reach it and only it), standard output and error into files of the
// scratch folder, and the process's handle kept until it is collected.
#include <windows.h>
// After windows.h:
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "fault_runner.h"
#include "host/processes/command_line_win32.h"

namespace {

std::string OutPath(const std::string& folder) { return folder + "/.cli_stdout"; }
std::string ErrPath(const std::string& folder) { return folder + "/.cli_stderr"; }

std::map<pid_t, HANDLE>& Started() {
  static std::map<pid_t, HANDLE> processes;
  return processes;
}

HANDLE OpenForChild(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

pid_t StartCli(const std::vector<std::string>& arguments, const std::string& folder, const ChildLimits& limits) {
  if (limits.fileSizeBytes >= 0 || limits.dataBytes >= 0 || limits.processes >= 0) {
    ADD_FAILURE() << "resource limits are Linux's; this test has no Windows form";
    return -1;
  }
  HANDLE input = OpenForChild("NUL", false);
  HANDLE out = OpenForChild(OutPath(folder), true);
  HANDLE err = OpenForChild(ErrPath(folder), true);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  const std::string program = ORBISFOLD_CLI_PATH;
  std::string line = WindowsCommandLine(program, arguments);
  std::string environment = WindowsEnvironment(limits.environment);
  const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE,
                                      environment.data(), folder.c_str(), &startup, &process);
  const DWORD error = GetLastError();
  for (HANDLE handle : {input, out, err})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << ": error " << error;
    return -1;
  }
  CloseHandle(process.hThread);
  Started()[pid_t(process.dwProcessId)] = process.hProcess;
  return pid_t(process.dwProcessId);
}

CliResult FinishCli(pid_t pid, const std::string& folder, long long* peakBytes) {
  CliResult result;
  const auto found = Started().find(pid);
  if (found != Started().end()) {
    WaitForSingleObject(found->second, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(found->second, &code);
    result.exitCode = int(code);
    if (peakBytes) {
      PROCESS_MEMORY_COUNTERS counters = {};
      counters.cb = sizeof counters;
      *peakBytes = GetProcessMemoryInfo(found->second, &counters, sizeof counters)
                       ? static_cast<long long>(counters.PeakWorkingSetSize)
                       : 0;
    }
    CloseHandle(found->second);
    Started().erase(found);
  }
  result.out = ReadFileBytes(OutPath(folder));
  result.err = TextOf(ReadFileBytes(ErrPath(folder)));  // always text
  // The console host of the command's console may hold the files a moment
  // longer; until it lets go, a removed file stays in the folder.
  std::error_code ignored;
  std::filesystem::remove(OutPath(folder), ignored);
  std::filesystem::remove(ErrPath(folder), ignored);
  for (int wait = 0; wait < 500 && (FileExists(OutPath(folder)) || FileExists(ErrPath(folder))); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return result;
}

CliResult FinishCliWithin(pid_t pid, const std::string& folder, int seconds, bool* hung) {
  *hung = false;
  const auto found = Started().find(pid);
  if (found != Started().end() && WaitForSingleObject(found->second, DWORD(seconds) * 1000) != WAIT_OBJECT_0) {
    *hung = true;
    TerminateProcess(found->second, 1);
  }
  return FinishCli(pid, folder);
}

CliResult RunCliLimited(const std::vector<std::string>& arguments, const std::string& folder,
                        const ChildLimits& limits, long long* peakBytes) {
  return FinishCli(StartCli(arguments, folder, limits), folder, peakBytes);
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    // The console host wine starts for a new console is no child of the command's own.
    if (entry.th32ParentProcessID == DWORD(pid) && Lower(entry.szExeFile) != "conhost.exe")
      children.push_back(pid_t(entry.th32ProcessID));
  }
  CloseHandle(snapshot);
  return children;
}

bool Alive(pid_t pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
  if (!process) return false;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

bool SendConsoleEvent(pid_t pid, ConsoleEvent event) {
  // A helper program joins the command's console and sends the event
  // there (this process could join only one console in its life). Under
  // a loaded wine, joining sometimes fails once while the command runs;
  // it is tried again. A command that has ended has no console to join:
  // false, and the caller sees it finished.
  CliResult sent;
  for (int attempt = 0; attempt < 5; ++attempt) {
    sent = RunProgram(ORBISFOLD_SEND_CONSOLE_EVENT_PATH,
                      {std::to_string(pid), event == ConsoleEvent::CtrlC ? "c" : "break"}, ".");
    if (sent.exitCode == 0) return true;
    if (!Alive(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ADD_FAILURE() << sent.err;
  return false;
}

bool WaitUntilLoaded(pid_t pid, const std::string& name) {
  const std::string wanted = Lower(name);
  for (int wait = 0; wait < 2000; ++wait) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, DWORD(pid));
    if (snapshot != INVALID_HANDLE_VALUE) {
      MODULEENTRY32 entry = {};
      entry.dwSize = sizeof entry;
      bool loaded = false;
      for (BOOL more = Module32First(snapshot, &entry); more && !loaded; more = Module32Next(snapshot, &entry))
        loaded = Lower(entry.szModule) == wanted;
      CloseHandle(snapshot);
      if (loaded) return true;
    }
    if (!Alive(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
