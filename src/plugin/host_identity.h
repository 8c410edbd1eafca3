// Which program the module runs in, read from the version information of
// the running program's executable file, not from the FilterRecord.
#pragma once

#include <cstdint>

#include "plugin/interface_tables.h"

// What the version information said about the host; read at most once
// per loaded module and then kept.
struct HostInfo {
  uint32_t signature;      // four-character code of the host, 0: not recognised
  uint8_t osKind;          // 0: no fixed version information; else 10, 11 or 12
  uint16_t versionDigits;  // major and minor file version, one byte each; unused
};

// 0 when the host is not in the family of `signature`, read from the slot
// that holds it onward; else a nonzero code whose low byte is the OS kind
// (the upper bits carry the version digits). The first query that names a
// known signature reads the host's identity.
uint32_t QueryHostFamily(uint32_t signature);

// Reads the running program's identity into `info`: 0, or memFullErr when
// the buffer for its version information cannot be had (a block of 32768
// bytes or more counts as that). Anything missing leaves zeros.
int16_t ReadHostInfo(HostInfo& info);

// The signature of the first kHostNames row that `text` equals or begins
// (ASCII case ignored), or 0; an empty text matches no row.
uint32_t HostSignatureFromName(const char* text);

// True when the host belongs to the Adobe Premiere family ('PrMr').
bool HostIsPremiere();

// For tests: the next query reads the host's identity again.
void ForgetHostInfo();
