// The version information a host presents for its own process, so that a
// module's host identification takes it for a given program; and the
// profile folder its modules see as the user's.
#pragma once

#include <string>

#include "pe/version_block.h"

// What the Premiere personality declares: InternalName "Adobe Premiere",
// the OS value VOS_NT, strings under 040904b0 (the first translation).
VersionBlockContents PremiereVersionContents();

// Declares the running program's version block (built from `contents`);
// null: the program has none. False where the platform cannot present one
// (a real Windows process has its own file's).
bool DeclareProgramVersion(const VersionBlockContents* contents);

// Whether a `--host` choice can take effect in this build. The Premiere
// personality is told to the filter through the version information of the
// program it runs in; the Linux build declares that block to the Win32
// layer, while orbisfold.exe carries none of its own, so on Windows the
// filter would not take its host for Premiere and would bake the plain
// result. Such a choice is refused before any work instead: true when
// `host` (any case) can be presented here, otherwise false with the
// message for the user.
bool HostCanBePresented(const std::string& host, std::string* error);

// The folder that "%UserProfile%" expands to for the modules of this
// process; empty: the platform's own ($HOME on systems without Win32).
// False where the platform decides it itself.
bool DeclareUserProfileFolder(const std::string& folder);
