// Standard error as a terminal, for the progress bar: whether it is one,
// and how a drawn line is wiped. One form per platform: terminal_posix.cpp,
// terminal_win32.cpp.
#pragma once

// True when standard error is a terminal (on Windows: a console, not the
// NUL device, which also counts as a character device).
bool ErrorStreamIsTerminal();
// The same for standard output, where a picture must not go to a screen.
bool OutputStreamIsTerminal();

// Wipes the current line of standard error, `width` characters long, and
// returns to its start.
void ClearErrorLine(int width);
