/*
 * Relies on isatty and on the escape that erases to the end of the line, so the width is not
 * needed.
 */
#include "host/processes/terminal.h"

#include <unistd.h>

#include <cstdio>

bool ErrorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool OutputStreamIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ClearErrorLine(int) { std::fprintf(stderr, "\r\033[K"); }
