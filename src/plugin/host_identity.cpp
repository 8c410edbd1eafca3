#include "plugin/host_identity.h"

#include <cstring>

#include "params/counted_string.h"
#include "platform/win32.h"
#include "plugin/global_memory.h"
#include "plugin/host_api.h"

namespace {

// The program's path is taken into a buffer of 255 characters.
constexpr DWORD kPathBufferSize = 255;
// The largest value an int16_t holds, so any offset FindText reports within an accepted block fits
// its result.
constexpr int32_t kMaxVersionBlockSize = 32767;
constexpr uint32_t kDefaultTranslation = 0x04090000;
constexpr char kInternalName[] = "InternalName";

HostInfo gHostInfo = {};
bool gHostInfoRead = false;

uint8_t LowByteDigits(DWORD word) { return uint8_t(word & 0xFF); }

// "\StringFileInfo\" + the key as eight lowercase hexadecimal digits +
// "\InternalName". (Written as one "0" and the digits without leading
// zeros, a key below 0x01000000 would lose zeros and name no table.)
void InternalNamePath(uint32_t key, char* path) {
  // The highest four bits come first: key 0x04090000 gives \StringFileInfo\04090000\InternalName,
  // 37 characters and a zero, which fits the caller's 64 bytes.
  static const char kDigits[] = "0123456789abcdef";
  char hex[9] = {};
  for (int i = 0; i < 8; ++i) hex[i] = kDigits[(key >> (28 - 4 * i)) & 0xF];
  path[0] = 0;
  CStringAppend(path, "\\StringFileInfo\\");
  CStringAppend(path, hex);
  CStringAppend(path, "\\");
  CStringAppend(path, kInternalName);
}

// The signature from the raw block, where the ANSI form of the version
// information holds "InternalName" and a zero, its value behind it.
uint32_t SignatureFromRawBlock(const uint8_t* block, uint32_t size) {
  const int16_t found = FindText(block, kInternalName, true, size);
  if (found < 0) return 0;
  const uint32_t p = uint32_t(found);
  // The block has one zero byte past its size; nothing beyond that is read.
  if (p + 14 > size) return 0;
  uint32_t value = p + 14;
  if (p + 15 <= size && block[p + 15] == 0) value = p + 16;
  if (value > size) return 0;
  return HostSignatureFromName(reinterpret_cast<const char*>(block + value));
}

}  // namespace

uint32_t HostSignatureFromName(const char* text) {
  if (text == nullptr) return 0;
  for (const HostName& row : kHostNames) {
    // Only a match at offset 0 counts; a known name further inside the text is ignored.
    if (FindText(reinterpret_cast<const uint8_t*>(text), row.internalName, true, 255) == 0)
      return row.signature;
  }
  return 0;
}

int16_t ReadHostInfo(HostInfo& info) {
  info = HostInfo{};
  // The extra zeroed byte is never offered to the system call, so even a truncated path stays
  // terminated.
  char path[kPathBufferSize + 1] = {};
  // A null module handle names the process's executable, not the library this code is in.
  if (GetModuleFileNameA(nullptr, path, kPathBufferSize) == 0) return noErr;

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size > DWORD(kMaxVersionBlockSize)) return memFullErr;
  // One zero byte past the block ends any text the raw search reads.
  HGLOBAL memory = ModuleGlobalAlloc(GPTR, size + 1);
  if (memory == nullptr) return memFullErr;
  // GPTR memory is fixed, so the handle is itself the address and needs no GlobalLock.
  auto* block = static_cast<uint8_t*>(memory);
  if (size == 0 || !GetFileVersionInfoA(path, handle, size, block)) {
    ModuleGlobalFree(memory);
    return noErr;
  }
  block[size] = 0;

  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block, "\\", &value, &length) && value && length >= sizeof(VS_FIXEDFILEINFO)) {
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    info.osKind = OsKindFromFileOS(fixed.dwFileOS);
    // Major version in the high byte, minor in the low one: file version 7.1 gives 0x0701.
    info.versionDigits =
        uint16_t(LowByteDigits(fixed.dwFileVersionMS >> 16) << 8 | LowByteDigits(fixed.dwFileVersionMS));
  }

  uint32_t key = kDefaultTranslation;
  if (VerQueryValueA(block, "\\VarFileInfo\\Translation", &value, &length) && value && length >= 4) {
    const auto* pair = static_cast<const uint8_t*>(value);
    const uint32_t language = uint32_t(pair[0] | pair[1] << 8);
    const uint32_t codePage = uint32_t(pair[2] | pair[3] << 8);
    // Only the first language and code page pair is used: bytes 09 04 E4 04 give 0x040904E4.
    key = language * 65536 + codePage;
  }

  char query[64];
  InternalNamePath(key, query);
  if (VerQueryValueA(block, query, &value, &length) && value) {
    // The text up to its zero, within the length the query gave.
    const size_t limit = length < UINT(kCountedStringMaxLength) ? length : kCountedStringMaxLength;
    CountedString name{};
    AppendChars(name, value, 0, int16_t(strnlen(static_cast<const char*>(value), limit)));
    info.signature = HostSignatureFromName(CountedText(name));
  } else {
    info.signature = SignatureFromRawBlock(block, size);
  }
  // The pointers from VerQueryValueA lead into this block, so it is freed only after the last use;
  // info keeps plain numbers.
  ModuleGlobalFree(memory);
  return noErr;
}

uint32_t QueryHostFamily(uint32_t signature) {
  if (signature == 0) return 0;
  int first = -1;
  for (int i = 0; i < kHostFamilySlots; ++i) {
    if (kHostFamilies[i] == signature) {
      first = i;
      break;
    }
  }
  if (first < 0) return 0;

  if (!gHostInfoRead) {
    // Set before the read, so a failed read is not repeated and later queries return 0.
    gHostInfoRead = true;
    if (ReadHostInfo(gHostInfo) != noErr) gHostInfo = HostInfo{};
  }
  if (gHostInfo.signature == 0 || gHostInfo.osKind == 0) return 0;
  // Starting at the requested slot makes order matter: asking for 'ALD5' also accepts an 'AD65'
  // host, but asking for 'AD65' does not accept an 'ALD5' one.
  for (int i = first; i < kHostFamilySlots && kHostFamilies[i] != 0; ++i) {
    if (kHostFamilies[i] == gHostInfo.signature)
      return uint32_t(gHostInfo.versionDigits) << 8 | gHostInfo.osKind;
  }
  return 0;
}

bool HostIsPremiere() {
  const uint32_t code = QueryHostFamily(FourCharCode("PrMr"));
  const uint32_t kind = code & 0xFF;
  // An unmatched query returns 0, whose low byte lies outside this range.
  return kind >= 10 && kind <= 12;
}

void ForgetHostInfo() {
  gHostInfo = HostInfo{};
  gHostInfoRead = false;
}
