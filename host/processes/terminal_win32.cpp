#include "host/processes/terminal.h"

#include <windows.h>

#include <cstdio>
#include <string>

bool ErrorStreamIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool OutputStreamIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// Consoles before Windows 10 know no escape sequences: the line is
// overwritten with spaces instead.
void ClearErrorLine(int width) {
  std::fprintf(stderr, "\r%s\r", std::string(size_t(width > 0 ? width : 0), ' ').c_str());
}
