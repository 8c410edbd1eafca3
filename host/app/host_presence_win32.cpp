/*
 * Refuses the premiere choice, in any letter case, with a message for the user, and accepts every
 * other name without touching the error text.
 */
#include "host/app/host_presence.h"

#include <strings.h>

bool HostCanBePresented(const std::string& host, std::string* error) {
  if (strcasecmp(host.c_str(), "premiere") != 0) return true;
  *error = "--host premiere is not part of the Windows build of orbisfold: the filter knows Premiere by "
           "the version information of the program it runs in, and orbisfold.exe is not that program, "
           "so the result would be the plain one; bake it with the Linux build";
  return false;
}
