// The Win32 subset the module and the host use. On Windows this is the
// system's own header; everywhere else the stand-in library declares the
// same functions and implements them (platform/*.cpp).
#pragma once

#ifdef _WIN32
#include <windows.h>
// The common dialogs' FindText macro (FindTextA) would rename the module's
// own text search.
#undef FindText
#else
#include "platform/standin_win32.h"
#endif
