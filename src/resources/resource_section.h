// Where a resource sits in the module file. On Windows the resource
// compiler places it (the .rc script); in an ELF module each resource the
// host reads without loading the module also gets a section of its own,
// named ".orbisfold.rsrc.<type>.<id>", which `orbisfold info` reads as
// data from the file. The object must be constant-initialised, so that the
// file holds its bytes.
#pragma once

#if defined(__ELF__)
#define ORBISFOLD_RESOURCE_SECTION(name) __attribute__((section(name), used))
#else
#define ORBISFOLD_RESOURCE_SECTION(name)
#endif
