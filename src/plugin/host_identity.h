// Which host application the module is running in.
#pragma once

// True when the running host belongs to the Adobe Premiere family.
// Recognising the host from its executable's version information plugs in
// here; until then every host counts as not being Adobe Premiere.
bool HostIsPremiere();
