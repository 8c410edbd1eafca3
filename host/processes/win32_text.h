// The system's text for a Win32 error code, for the command's messages:
// the common cases in the same words as the POSIX build, so that a message
// reads alike on every platform.
#pragma once

#include <string>

std::string SystemErrorText(unsigned long code);
