// send_console_event PROCESS-ID c|break: sends Ctrl-C or Ctrl-Break to
// the programs of the console that process PROCESS-ID runs in, as a key
// press in that console window would. A program of its own, because a
// process can join a console only once (a second console's events fail),
// and the tests send events to many. Exit 0 when the event was sent.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "c") != 0 && std::strcmp(argv[2], "break") != 0)) {
    std::fprintf(stderr, "usage: send_console_event PROCESS-ID c|break\n");
    return 2;
  }
  const DWORD process = DWORD(std::strtoul(argv[1], nullptr, 10));
  FreeConsole();
  if (!AttachConsole(process)) {
    std::fprintf(stderr, "cannot join the console of process %lu: error %lu\n", process, GetLastError());
    return 1;
  }
  // The event reaches this program too: it ignores it.
  SetConsoleCtrlHandler(nullptr, TRUE);
  const DWORD event = std::strcmp(argv[2], "c") == 0 ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
  if (!GenerateConsoleCtrlEvent(event, 0)) {
    std::fprintf(stderr, "cannot send the event: error %lu\n", GetLastError());
    return 1;
  }
  return 0;
}
