// Ctrl-C handling for the command: the first interrupt asks the running
// filter to cancel (the host's abortProc reports it); a second one gives up
// at once, after removing the temporary output file so nothing partial is
// left behind.
#pragma once

#include <string>

// Installs the SIGINT handler. Safe to call more than once.
void InstallCancelHandler();
// True once the user has pressed Ctrl-C.
bool CancelRequested();
// The temporary file a second interrupt must delete; empty: none.
void SetPendingTemporaryFile(const std::string& path);
