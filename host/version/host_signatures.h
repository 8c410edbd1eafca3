// The four-character signatures by which filter modules recognise the
// program they run in, from its InternalName, and the families of them,
// over the module's own tables (kHostNames, kHostFamilies, and the OS kind
// OsKindFromFileOS, in plugin/interface_tables.h), so that the host can
// show what a module will make of a program.
#pragma once

#include <cstdint>
#include <vector>

// The first row whose name the text equals or begins (ASCII case ignored);
// 0 for none or an empty text.
uint32_t SignatureForInternalName(const char* text);

// The family queries that count a host of this signature as a member: a
// query names a slot and accepts the signatures from that slot to the end
// of its run. Empty for 0 and for signatures in no family.
std::vector<uint32_t> FamiliesOfSignature(uint32_t signature);
