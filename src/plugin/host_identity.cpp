#include "plugin/host_identity.h"

bool HostIsPremiere() { return false; }
