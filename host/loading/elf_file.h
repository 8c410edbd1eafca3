// Reading an ELF module as data, without loading it: whether the system
// loader can map it (every loadable segment lies within the file, so a cut
// module fails here instead of faulting in the loader or later), and the
// bytes of a section by name (the module's resources, which `info` reads
// without running any of the module's code). Only what the file itself
// says is trusted after it is checked against the file's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False and the reason when `path` is not a whole ELF file of this
// machine's byte order: its header, program headers and loadable
// segments must all lie within the file.
bool CheckElfLoadable(const std::string& path, std::string* error);

// The bytes of the section named `name`. False and the reason when the
// file is damaged or has no such section (`*missing` set then).
bool ReadElfSection(const std::string& path, const std::string& name, std::vector<uint8_t>* bytes,
                    bool* missing, std::string* error);

// A module named without a folder is the file of that name in the current
// folder ("./name"), never a library found on the system's search path.
std::string ModuleFilePath(const std::string& path);
