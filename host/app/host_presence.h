// Whether a `--host` choice can take effect in this build. The Premiere
// personality is told to the filter through the version information of the
// program it runs in; the Linux build declares that block to the Win32
// layer, while orbisfold.exe carries none of its own, so on Windows the
// filter would not take its host for Premiere and would bake the plain
// result. Such a choice is refused before any work instead.
#pragma once

#include <string>

// True when `host` (any case) can be presented here; otherwise false with
// the message for the user.
bool HostCanBePresented(const std::string& host, std::string* error);
