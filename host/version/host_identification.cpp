/*
 * Gathers identifying facts about a program file. IdentifyProgramFile first makes sure the file
 * parses as a PE image, then loads its version block and takes from it the fixed information, the
 * first translation and the internal name. The order matters: the translation selects the string
 * table for the name, the name gives the signature, and the signature together with the OS kind
 * gives the families.
 */
#include "host/version/host_identification.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/version/host_signatures.h"
#include "pe/pe_file.h"
#include "platform/win32.h"
#include "plugin/interface_tables.h"

namespace {

constexpr size_t kMaxProgramFileSize = size_t(1) << 30;
constexpr char kInternalName[] = "InternalName";

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Where the block (which has a zero byte past its end) holds "InternalName"
// and a zero, ASCII case ignored, scanned as the module scans it: a byte
// that breaks a match is not tried again as the start of one, so
// "IInternalName" is passed over.
std::optional<size_t> FindInternalNameKey(const std::vector<uint8_t>& block, size_t size) {
  // sizeof counts the closing zero, so this is 12, the number of letters.
  const size_t keyLength = sizeof kInternalName - 1;
  const auto* pattern = reinterpret_cast<const uint8_t*>(kInternalName);
  size_t p = 0;
  std::optional<size_t> start;
  for (size_t t = 0;;) {
    const bool match = p <= keyLength && Lower(block[t]) == Lower(pattern[p]);
    if (match) {
      if (!start) start = t;
      ++p;
    } else {
      // The byte at t is given up along with the match, since t moves on below in either case.
      start.reset();
      p = 0;
    }
    ++t;
    // t may equal `size`, where the extra zero byte lies, so a key that ends with the block's last
    // byte is still found.
    if (t > size) return std::nullopt;
    if (block[t] == 0 && p >= keyLength) return start;
  }
}

// The text behind the key found in the raw block: at 14 bytes from its
// start, or at 16 when the byte at 15 is zero.
std::optional<std::string> InternalNameFromRawBlock(const std::vector<uint8_t>& block, size_t size) {
  const std::optional<size_t> found = FindInternalNameKey(block, size);
  if (!found) return std::nullopt;
  const size_t p = *found;
  // With the key at 100, its letters end at 111 and its zero is at 112; the text starts at 114, or
  // at 116 if byte 115 is zero.
  if (p + 14 > size) return std::nullopt;
  size_t value = p + 14;
  if (p + 15 <= size && block[p + 15] == 0) value = p + 16;
  // Needed after the step to p + 16, which can land one past the extra zero byte.
  if (value > size) return std::nullopt;
  std::string text;
  for (size_t at = value; at <= size && block[at] != 0 && text.size() < 254; ++at) text += char(block[at]);
  return text;
}

}  // namespace

// `out` and `error` are written without a null test, so both must be given.
IdentificationResult IdentifyProgramFile(const std::string& path, ProgramIdentification* out,
                                         std::string* error) {
  *out = ProgramIdentification{};
  {
    // The inner scope ends the life of the file and its image before the version calls go to the
    // path themselves.
    MappedFile file;
    if (!file.Open(path, kMaxProgramFileSize, error)) return IdentificationResult::NoFile;
    PeImage image;
    std::string reason;
    if (!ParsePeImage(file.bytes(), &image, &reason)) {
      *error = "'" + path + "' is not a PE file: " + reason;
      return IdentificationResult::NotPe;
    }
  }

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  // One byte more than the block, kept zero, ends the raw scan and the text copied from it.
  std::vector<uint8_t> block(size + 1, 0);
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), handle, size, block.data())) {
    *error = "'" + path + "' has no version information";
    return IdentificationResult::NoVersion;
  }

  out->blockSize = size;
  // From 32768 bytes on the answer is still Read, but with nothing filled in except blockSize.
  if (size > kMaxModuleVersionBlock) return IdentificationResult::Read;

  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block.data(), "\\", &value, &length) && value && length >= sizeof(VS_FIXEDFILEINFO)) {
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    out->fileOS = fixed.dwFileOS;
    out->osKind = OsKindFromFileOS(fixed.dwFileOS);
  }
  // Used for the name query when the block has no translation; out->translation then stays empty.
  uint32_t key = 0x04090000;
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) && value && length >= 4) {
    const auto* pair = static_cast<const uint8_t*>(value);
    // Two little-endian words, language first: the bytes 09 04 E4 04 give 0x040904E4. Further
    // pairs are ignored.
    key = uint32_t(pair[0] | pair[1] << 8) << 16 | uint32_t(pair[2] | pair[3] << 8);
    out->translation = key;
  }
  char query[64];
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%08x\\InternalName", key);
  if (VerQueryValueA(block.data(), query, &value, &length) && value) {
    // strnlen keeps the copy inside the value even if it has no closing zero, and to 254
    // characters at most, the same limit as in the raw scan.
    out->internalName = std::string(static_cast<const char*>(value),
                                    strnlen(static_cast<const char*>(value), std::min<UINT>(length, 254)));
  } else {
    out->internalName = InternalNameFromRawBlock(block, size);
  }
  if (out->internalName) out->signature = SignatureForInternalName(out->internalName->c_str());
  // An OS kind of 0 leaves the families empty, whatever the signature.
  if (out->osKind != 0) out->families = FamiliesOfSignature(out->signature);
  return IdentificationResult::Read;
}
