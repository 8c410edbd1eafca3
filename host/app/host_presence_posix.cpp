#include "host/app/host_presence.h"

// The Win32 layer of this build takes a declared version block, so every
// personality is presented as asked.
bool HostCanBePresented(const std::string&, std::string*) { return true; }
