// Signal handling for the command: the first SIGINT (Ctrl-C), SIGTERM
// (timeout, systemd, CI) or SIGHUP (a closed terminal) asks the running
// filter to cancel (the host's abortProc reports it) and is passed on to
// the child processes of a bake of several pictures; a second one gives up
// at once, after removing the temporary output file so nothing partial is
// left behind. A run ended by a signal exits with 128 + its number.
// On Windows the console's control events stand for the signals
// (cancel_signal_win32.cpp): Ctrl-C for SIGINT, Ctrl-Break for SIGBREAK,
// closing the console, logging off or shutting down for SIGTERM.
#pragma once

#include <string>

// A fault that ends the process (SIGABRT, as from std::terminate; on POSIX
// also SIGSEGV, SIGBUS, SIGFPE and SIGILL) removes the temporary output
// file first and then ends the process as the signal would.
//
// Installs the handlers. Safe to call more than once.
void InstallCancelHandler();
// True once one of the signals arrived.
bool CancelRequested();
// The first signal that arrived, 0 for none.
int CancelSignal();
// The exit code of a run ended by that signal: 128 + its number.
int CancelExitCode();
// The exit codes of cancelled runs, for the help text.
extern const char kCancelExitCodes[];
// What sent it, for messages: "SIGINT", "SIGTERM", ... (on Windows
// "Ctrl-C", "Ctrl-Break", "the console closing").
std::string CancelName();
// The temporary file a second signal must delete; empty: none.
void SetPendingTemporaryFile(const std::string& path);
