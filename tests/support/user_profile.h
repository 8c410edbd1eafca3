// Points "%UserProfile%" at a folder of the test's own: on the stand-in
// through its profile setting, on Windows through the process's
// environment, which the module expands.
#pragma once

#include <string>

#include "platform/win32.h"
#ifndef _WIN32
#include "platform/standin.h"
#endif

namespace test_profile {

inline void UseUserProfileFolder(const std::string& folder) {
#ifdef _WIN32
  SetEnvironmentVariableA("USERPROFILE", folder.c_str());
#else
  StandinSetUserProfileFolder(folder.c_str());
#endif
}

}  // namespace test_profile
