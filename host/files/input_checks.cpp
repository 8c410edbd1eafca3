/*
 * Weighs what a picture's header claims against the file and the machine, so that a hopeless
 * decode is refused before memory is taken for it. CheckRegularFile looks only at the kind of
 * path; the two PNG checks parse the header, and CheckPngClaim passes its numbers on to
 * CheckDecodedSize. That function tests the pixel limit, then the evidence gathered from the
 * file's own structure, then memory, and the first failure writes the message. Evidence that
 * cannot be established counts as no objection, which leaves the verdict to the decoder. The limit
 * and the memory share are file-wide variables, so they must be set before the checks that should
 * obey them.
 */
#include "host/files/input_checks.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/files/file_facts.h"
#include "host/files/input_checks_platform.h"

namespace {

int64_t gMaxPixels = 0;
// Used as a divisor in CheckDecodedSize, so it must never be 0; SetMemoryShare turns anything
// below 1 into 1.
int gMemoryShare = 1;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Words for the "it is ..." part of CheckRegularFile's message. Missing and File have no case of
// their own because the caller deals with both before asking.
std::string KindOf(PathKind kind) {
  switch (kind) {
    case PathKind::Folder: return "a folder";
    case PathKind::Device: return "a device";
    case PathKind::Pipe: return "a pipe (FIFO)";
    case PathKind::Socket: return "a socket";
    default: return "not a regular file";
  }
}

// One decimal in the largest unit that fits, up to GiB: 1572864 becomes "1.5 MiB", while 1048575
// is still printed as plain bytes.
std::string Bytes(uint64_t bytes) {
  char text[32];
  if (bytes >= (uint64_t(1) << 30)) {
    std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / double(uint64_t(1) << 30));
  } else if (bytes >= (uint64_t(1) << 20)) {
    std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / double(uint64_t(1) << 20));
  } else {
    std::snprintf(text, sizeof text, "%" PRIu64 " bytes", bytes);
  }
  return text;
}

// Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would overflow
// a signed int. The bytes 00 00 03 E8 give 1000.
uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Deflate turns at best 2 bits into a 258-byte match: about 1032 to 1.
constexpr uint64_t kDeflateRatio = 1032;
// LZW codes of at least 9 bits for strings of at most 4096 bytes.
constexpr uint64_t kLzwRatio = 4096 * 8 / 9 + 1;
// PackBits: 2 bytes for a run of 128.
constexpr uint64_t kPackBitsRatio = 64;

// The bytes the filtered rows of a PNG need, against what its IDAT chunks
// can inflate to. 0 for "no claim" when the file is not readable as PNG
// (the decoder then says why).
struct Evidence {
  uint64_t needed = 0;    // bytes the picture needs decoded (at the least)
  uint64_t possible = 0;  // bytes the compressed data can produce at most
  std::string what;       // "its compressed data", "its strips"
};

Evidence PngEvidence(const FileReader& file) {
  Evidence evidence;
  // The 8-byte signature, the length and type of the first chunk, and the 13 bytes of IHDR: the
  // type is at offset 12, the width at 16, the height at 20.
  uint8_t head[8 + 8 + 13];
  if (!file.Read(0, head, sizeof head) || std::memcmp(head + 12, "IHDR", 4) != 0) return evidence;
  const uint8_t* ihdr = head + 16;
  const uint64_t width = BE32(ihdr), height = BE32(ihdr + 4);
  const unsigned depth = ihdr[8], colorType = ihdr[9];
  // Samples stored per pixel, not planes after decoding: a palette picture stores one index per
  // pixel here, while CheckPngClaim counts it as 4 channels.
  const unsigned samples = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 1 : colorType == 4 ? 2 : 4;
  // Interlaced pictures have more filter bytes; their pixels alone are a
  // lower bound for both layouts.
  evidence.needed = height * ((width * samples * depth + 7) / 8);
  uint64_t compressed = 0;
  // Starts behind the signature, at the first chunk's length field.
  uint64_t position = 8;
  uint8_t chunk[8];
  while (file.Read(position, chunk, sizeof chunk)) {
    const uint32_t length = BE32(chunk);
    if (std::memcmp(chunk + 4, "IDAT", 4) == 0) compressed += length;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    // The 12 are the length, type and checksum around the data, so a 13-byte IHDR at 8 puts the
    // next chunk at 33. The sum is 64-bit because a length near 4 GiB would wrap in 32 bits and
    // send the walk backwards.
    position += uint64_t(length) + 12;
  }
  // A 1000 x 1000 RGB picture of 8 bits needs 3000000 bytes; 2000 bytes of IDAT can give at most
  // 2064000, so CheckDecodedSize refuses it.
  evidence.possible = compressed * kDeflateRatio;
  evidence.what = "its compressed data (" + Bytes(compressed) + ")";
  return evidence;
}

Evidence JpegEvidence(const FileReader& file, uint64_t width, uint64_t height) {
  // Every 8 x 8 block of the full-resolution component costs at least one
  // bit (its DC code), however the picture is coded.
  Evidence evidence;
  const uint64_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
  // Both sides are in bits here, not bytes; only their comparison matters. A claim of 32767 x
  // 32767 makes 4096 x 4096 blocks, so a file under 2 MiB cannot hold it.
  evidence.needed = blocks;
  evidence.possible = file.size() * 8;
  evidence.what = "its " + Bytes(file.size());
  return evidence;
}

// The first directory of a TIFF file (classic or BigTIFF): what its strips
// or tiles hold against what the picture needs.
Evidence TiffEvidence(const FileReader& file) {
  // Stays empty until every fact is known, so each early return below means "no claim" and not
  // "refused".
  Evidence evidence;
  uint8_t header[16];
  if (!file.Read(0, header, 8)) return evidence;
  const bool little = header[0] == 'I' && header[1] == 'I';
  if (!little && !(header[0] == 'M' && header[1] == 'M')) return evidence;
  // The byte order comes from the header's "II" or "MM" and holds for every number read below.
  auto u16 = [little](const uint8_t* p) { return little ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]); };
  auto u32 = [little](const uint8_t* p) {
    return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : BE32(p);
  };
  auto u64 = [&](const uint8_t* p) {
    return little ? uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32 : uint64_t(u32(p)) << 32 | u32(p + 4);
  };
  const uint32_t version = u16(header + 2);
  // BigTIFF widens the offsets and counts to 8 bytes, hence the paired sizes from here on: a
  // 16-byte header, an 8-byte entry count and 20-byte entries, against 8, 2 and 12.
  const bool big = version == 43;
  if (version != 42 && !big) return evidence;
  uint64_t directory = 0;
  if (big) {
    if (!file.Read(0, header, 16)) return evidence;
    directory = u64(header + 8);
  } else {
    directory = u32(header + 4);
  }
  uint8_t countBytes[8];
  if (!file.Read(directory, countBytes, big ? 8 : 2)) return evidence;
  const uint64_t entries = big ? u64(countBytes) : u16(countBytes);
  const size_t entrySize = big ? 20 : 12;
  // The count comes from the file, so it is bounded before the table is allocated: at most 4096
  // entries of 20 bytes.
  if (entries > 4096) return evidence;
  std::vector<uint8_t> table(size_t(entries) * entrySize);
  if (!file.Read(directory + (big ? 8 : 2), table.data(), table.size())) return evidence;

  // Compression, bits and samples start at 1, the values TIFF assumes when the tag is absent;
  // width and height have no default, and 0 ends in no claim.
  uint64_t width = 0, height = 0, compression = 1, bits = 1, samples = 1;
  uint64_t counted = 0;
  bool haveCounts = false;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* entry = table.data() + i * entrySize;
    const uint32_t tag = u16(entry), type = u16(entry + 2);
    const uint64_t count = big ? u64(entry + 4) : u32(entry + 4);
    const uint8_t* inlineValue = entry + (big ? 12 : 8);
    // Only the unsigned integer types SHORT, LONG and LONG8 are understood; an entry of another
    // type is skipped as if it were absent.
    const size_t valueSize = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
    if (valueSize == 0 || count == 0) continue;
    auto valueAt = [&](const uint8_t* p) -> uint64_t {
      return valueSize == 2 ? u16(p) : valueSize == 4 ? u32(p) : u64(p);
    };
    // A value that fits the entry's last field is stored there, otherwise the field holds its
    // offset. Three SHORT bit depths take 6 bytes: elsewhere in a classic file, inline in BigTIFF.
    const bool inlined = count * valueSize <= (big ? 8u : 4u);
    const uint64_t first = inlined ? valueAt(inlineValue) : 0;
    switch (tag) {
      case 256: width = first; break;
      case 257: height = first; break;
      case 259: compression = first; break;
      case 277: samples = first; break;
      case 258: {
        if (inlined) {
          bits = first;
        } else {
          uint8_t value[8];
          const uint64_t offset = big ? u64(inlineValue) : u32(inlineValue);
          // Only the first sample's depth is read and it stands for all of them. If the read
          // fails, bits keeps its 1, which makes the estimate of what is needed smaller, not
          // larger.
          if (file.Read(offset, value, valueSize)) bits = valueAt(value);
        }
        break;
      }
      case 279:    // StripByteCounts
      case 325: {  // TileByteCounts
        // Bounds the allocation below: 16777216 values of at most 8 bytes are 128 MiB.
        if (count > (uint64_t(1) << 24)) return evidence;
        haveCounts = true;
        if (inlined) {
          for (uint64_t k = 0; k < count; ++k) counted += valueAt(inlineValue + k * valueSize);
        } else {
          std::vector<uint8_t> values(size_t(count) * valueSize);
          const uint64_t offset = big ? u64(inlineValue) : u32(inlineValue);
          if (!file.Read(offset, values.data(), values.size())) return evidence;
          for (uint64_t k = 0; k < count; ++k) counted += valueAt(values.data() + k * valueSize);
        }
        break;
      }
      default: break;
    }
  }
  // Without byte counts or with a zero factor there is nothing to compare, so no claim is made.
  if (!haveCounts || width == 0 || height == 0 || bits == 0 || samples == 0) return evidence;
  uint64_t ratio = 0;
  switch (compression) {
    case 1: ratio = 1; break;                   // none
    case 5: ratio = kLzwRatio; break;           // LZW
    case 8: case 32946: ratio = kDeflateRatio; break;  // deflate
    case 32773: ratio = kPackBitsRatio; break;  // PackBits
    default: return evidence;                   // no bound known
  }
  // Counts beyond the end of the file hold nothing.
  if (counted > file.size()) counted = file.size();
  // Each row is rounded up to whole bytes: 10 pixels of one 1-bit sample take 2 bytes, not 1.25.
  evidence.needed = height * ((width * samples * bits + 7) / 8);
  evidence.possible = counted * ratio;
  evidence.what = compression == 1 ? "its strips (" + Bytes(counted) + ")"
                                   : "its compressed strips (" + Bytes(counted) + ")";
  return evidence;
}

}  // namespace

bool CheckRegularFile(const std::string& path, const std::string& what, std::string* error) {
  std::string why;
  // The reason filled in here is used only for a missing path; the other kinds are worded below.
  const PathKind kind = KindOfPath(path, &why);
  if (kind == PathKind::Missing) {
    *error = "cannot read " + what + " " + Quoted(path) + ": " + why;
    return false;
  }
  if (kind == PathKind::Folder) {
    *error = Quoted(path) + " is a folder, not a picture";
    return false;
  }
  if (kind != PathKind::File) {
    *error = "cannot read " + what + " " + Quoted(path) + ": it is " + KindOf(kind) +
             "; give a regular file";
    return false;
  }
  return true;
}

// Zero and negative values both become 0, which CheckDecodedSize takes as no limit.
void SetMaxPixels(int64_t pixels) { gMaxPixels = pixels > 0 ? pixels : 0; }
int64_t MaxPixels() { return gMaxPixels; }
void SetMemoryShare(int jobs) { gMemoryShare = jobs > 1 ? jobs : 1; }
int MemoryShare() { return gMemoryShare; }

namespace {

// The sides and colour type a PNG file's header claims; false for a file
// that does not start as a PNG file.
bool ReadPngHeader(const std::string& path, uint32_t* width, uint32_t* height, unsigned* colorType) {
  // The outputs are written only once signature and IHDR both match, so on false the callers'
  // zeros remain.
  FileReader file(path);
  uint8_t head[8 + 8 + 13];
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!file.Read(0, head, sizeof head) || std::memcmp(head, kSignature, 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  *width = BE32(head + 16);
  *height = BE32(head + 20);
  *colorType = head[25];
  return true;
}

}  // namespace

bool CheckPngClaim(const std::string& path, std::string* error) {
  uint32_t width = 0, height = 0;
  unsigned colorType = 0;
  if (!ReadPngHeader(path, &width, &height, &colorType)) return true;
  // Planes after decoding, where a palette picture is counted as RGB with transparency.
  const int channels = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 4 : colorType == 4 ? 2 : 4;
  // Sides the filter cannot take are refused later with their own message.
  if (width == 0 || height == 0 || width > 32767 || height > 32767) return true;
  return CheckDecodedSize(path, "png", width, height, channels, error);
}

bool CheckPngSides(const std::string& path, std::string* error) {
  uint32_t width = 0, height = 0;
  unsigned colorType = 0;
  if (!ReadPngHeader(path, &width, &height, &colorType)) return true;
  if (width <= 32767 && height <= 32767) return true;
  *error = Quoted(path) + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the filter handles at most 32767 pixels a side";
  return false;
}

bool CheckDecodedSize(const std::string& path, const std::string& formatName, int64_t width,
                      int64_t height, int channels, std::string* error) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  // Cheapest test first, before the file is opened; a picture of exactly the limit passes.
  if (gMaxPixels > 0 && pixels > uint64_t(gMaxPixels)) {
    *error = Quoted(path) + " is " + size + " (" + std::to_string(pixels) + "), more than --max-pixels " +
             std::to_string(gMaxPixels);
    return false;
  }

  FileReader file(path);
  Evidence evidence;
  if (formatName == "png") evidence = PngEvidence(file);
  if (formatName == "jpeg") evidence = JpegEvidence(file, uint64_t(width), uint64_t(height));
  if (formatName == "tiff") evidence = TiffEvidence(file);
  // A needed of 0 is the untouched default, left by a format with no estimate or a file that could
  // not be parsed, and must not refuse the picture.
  if (evidence.needed > 0 && evidence.possible < evidence.needed) {
    *error = "cannot read " + Quoted(path) + ": it claims " + size + ", but " + evidence.what +
             " cannot hold that many; the file is damaged or cut short";
    return false;
  }

  // The decoded picture and the host's copy of it for the filter's input.
  const uint64_t decoded = pixels * uint64_t(channels);
  // At 10000 x 10000 pixels and 4 channels, 400000000 bytes are decoded and 800000000 needed. With
  // 8 GiB usable and a share of 16, each bake may have 512 MiB, so the picture is refused; with a
  // share of 8 it passes.
  const uint64_t needed = 2 * decoded;
  const uint64_t whole = UsableMemoryBytes();
  const uint64_t usable = whole / uint64_t(gMemoryShare);
  if (needed > usable) {
    *error = Quoted(path) + " is " + size + " of " + std::to_string(channels) + " planes: " + Bytes(decoded) +
             " decoded, and the bake needs about " + Bytes(needed) + "; this machine allows " + Bytes(usable) +
             (gMemoryShare > 1 ? " (a share of " + Bytes(whole) + " for each of " + std::to_string(gMemoryShare) +
                                     " bakes at once; a smaller -j gives each more)"
                               : std::string());
    return false;
  }
  return true;
}
