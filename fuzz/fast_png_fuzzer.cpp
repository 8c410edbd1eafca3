// The command's fast PNG reader. It reads from a path, so each input is
// written to one temporary file first. The first byte picks how the rest
// is used:
//   even: the rest is a whole file. Chunk checksums are made right before
//         writing (unless bit 1 is set), so the mutations reach the chunk
//         walk instead of stopping at the first checksum.
//   odd:  the rest is a small header and the filtered rows of a picture;
//         the target compresses them and wraps them in a valid file, so
//         the mutations reach the row filters. A picture read this way
//         must equal the rows unfiltered by the plain loops below.
// The width, height and channels the caller would pass are those the file
// declares, as the general reader would report them. Where the general
// reader is built in, a whole file both read must give the same pixels.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "fuzz_target.h"
#include "host/files/png_reader.h"

#ifdef ORBISFOLD_FUZZ_WITH_OIIO
#include <OpenImageIO/imageio.h>
#endif

namespace {

constexpr size_t kMaxInputSize = 256 * 1024;
// Pictures declared bigger than this are not tried: the reader would only
// allocate and inflate more of the same.
constexpr size_t kMaxFilteredBytes = 4u << 20;

const std::string& TemporaryPath() { return FuzzScratchPath("png"); }

void WriteFile(const std::vector<uint8_t>& bytes) { WriteFuzzScratch(bytes.data(), bytes.size()); }

uint32_t BE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  PutBE32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  PutBE32(out, uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}

int ChannelsOfColorType(uint8_t colorType) {
  switch (colorType) {
    case 0: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
  }
}

// Reads the picture the file declares and checks what every result
// promises. True when the pixels were read.
bool ReadBack(int32_t width, int32_t height, int channels, std::vector<uint8_t>* pixels) {
  pixels->assign(7, 0xA5);
  const std::vector<uint8_t> untouched = *pixels;
  std::string error;
  const FastPngResult result = ReadFastPng(TemporaryPath(), width, height, channels, pixels, &error);
  if (result == FastPngResult::Read) {
    FUZZ_CHECK(pixels->size() == size_t(width) * size_t(height) * size_t(channels));
    return true;
  }
  FUZZ_CHECK(*pixels == untouched);
  if (result == FastPngResult::Failed) FUZZ_CHECK(!error.empty());
  return false;
}

#ifdef ORBISFOLD_FUZZ_WITH_OIIO
// The file read as the command reads every other picture. False when the
// library refuses it or sees another size.
bool ReadGenerally(int32_t width, int32_t height, int channels, std::vector<uint8_t>* pixels,
                   std::string* refusal) {
  static const bool oneThread = OIIO::attribute("threads", 1);
  (void)oneThread;
  OIIO::ImageSpec config;
  config.attribute("oiio:RawColor", 1);
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(TemporaryPath(), &config);
  if (!input) {
    *refusal = OIIO::geterror();
    return false;
  }
  const OIIO::ImageSpec& spec = input->spec();
  if (spec.width != width || spec.height != height || spec.nchannels != channels) {
    *refusal = "another size or channel count";
    return false;
  }
  pixels->resize(size_t(width) * size_t(height) * size_t(channels));
  const bool read = input->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, pixels->data());
  if (!read) *refusal = input->geterror();
  return read;
}
#endif

void WholeFile(uint8_t mode, const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  int32_t width = 1, height = 1;
  int channels = 3;
  if (file.size() >= 8 + 8 + 13 && std::memcmp(&file[12], "IHDR", 4) == 0) {
    width = int32_t(BE32(&file[16]));
    height = int32_t(BE32(&file[20]));
    channels = ChannelsOfColorType(file[25]);
    if (channels == 0) channels = 3;
  }
  if (width <= 0 || height <= 0 ||
      (size_t(width) * size_t(channels) + 1) * size_t(height) > kMaxFilteredBytes) {
    return;
  }
  if (!(mode & 2)) {
    size_t position = 8;
    while (position + 12 <= file.size()) {
      const size_t length = BE32(&file[position]);
      if (length > file.size() - position - 12) break;
      const uint32_t crc = uint32_t(crc32(0, &file[position + 4], uInt(length + 4)));
      for (int i = 0; i < 4; ++i) file[position + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
      position += length + 12;
    }
  }
  WriteFile(file);
  std::vector<uint8_t> pixels;
  if (!ReadBack(width, height, channels, &pixels)) return;
#ifdef ORBISFOLD_FUZZ_WITH_OIIO
  // The fast path is more lenient than the library in places (chunk names
  // it does not look at, for one); that is said, not stopped at. Pixels
  // that differ are a fault.
  std::vector<uint8_t> general;
  std::string refusal;
  if (!ReadGenerally(width, height, channels, &general, &refusal)) {
    static int said = 0;
    if (said++ < 5) {
      std::fprintf(stderr, "the fast path reads a file the general reader refuses: %s\n",
                   refusal.c_str());
    }
    return;
  }
  FUZZ_CHECK(general == pixels);
#endif
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// The row filters undone one byte at a time into a separate buffer.
bool PlainUnfilter(const std::vector<uint8_t>& filtered, size_t width, size_t height,
                   size_t channels, std::vector<uint8_t>* out) {
  const size_t rowBytes = width * channels;
  out->assign(rowBytes * height, 0);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t type = filtered[y * (rowBytes + 1)];
    const uint8_t* line = &filtered[y * (rowBytes + 1) + 1];
    uint8_t* row = out->data() + y * rowBytes;
    const uint8_t* above = y ? row - rowBytes : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= channels ? row[i - channels] : 0;
      const int b = above ? above[i] : 0;
      const int c = above && i >= channels ? above[i - channels] : 0;
      int predicted = 0;
      switch (type) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return false;
      }
      row[i] = uint8_t(line[i] + predicted);
    }
  }
  return true;
}

void FilteredRows(const uint8_t* data, size_t size) {
  // Header: width and height 1 to 64, colour type, bytes per data chunk,
  // flags (bit 0: filter bytes as given, else taken modulo 5; bit 1: rows
  // as long as the input, else cut or padded to the picture's size).
  if (size < 5) return;
  const size_t width = size_t(data[0] % 64) + 1, height = size_t(data[1] % 64) + 1;
  static const uint8_t kColorTypes[4] = {0, 4, 2, 6};
  const uint8_t colorType = kColorTypes[data[2] % 4];
  const size_t channels = size_t(ChannelsOfColorType(colorType));
  const size_t chunkBytes = size_t(data[3]) * 16 + 1;
  const uint8_t flags = data[4];
  std::vector<uint8_t> filtered(data + 5, data + size);
  const size_t rowBytes = width * channels;
  if (!(flags & 2)) filtered.resize(height * (rowBytes + 1), 0);
  if (!(flags & 1)) {
    for (size_t y = 0; y * (rowBytes + 1) < filtered.size(); ++y) filtered[y * (rowBytes + 1)] %= 5;
  }

  uLongf compressedSize = compressBound(uLong(filtered.size()));
  std::vector<uint8_t> compressed(compressedSize);
  FUZZ_CHECK(compress2(compressed.data(), &compressedSize, filtered.data(),
                       uLong(filtered.size()), 1) == Z_OK);
  compressed.resize(compressedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, uint32_t(width));
  PutBE32(header, uint32_t(height));
  header.insert(header.end(), {8, colorType, 0, 0, 0});
  PutChunk(file, "IHDR", header.data(), header.size());
  for (size_t at = 0; at < compressed.size(); at += chunkBytes) {
    const size_t n = std::min(chunkBytes, compressed.size() - at);
    PutChunk(file, "IDAT", compressed.data() + at, n);
  }
  PutChunk(file, "IEND", nullptr, 0);
  WriteFile(file);

  std::vector<uint8_t> pixels, expected;
  const bool read = ReadBack(int32_t(width), int32_t(height), int(channels), &pixels);
  const size_t needed = height * (rowBytes + 1);
  const bool unfiltered = filtered.size() >= needed &&
                          PlainUnfilter(filtered, width, height, channels, &expected);
  if (read) FUZZ_CHECK(unfiltered && pixels == expected);
#ifdef ORBISFOLD_HAVE_LIBDEFLATE
  // Rows that are all there and well filtered are read. Data past the
  // picture may be refused or ignored; rows that end early are refused.
  if (filtered.size() == needed) FUZZ_CHECK(read == unfiltered);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInputSize) return 0;
  if (data[0] & 1) {
    FilteredRows(data + 1, size - 1);
  } else {
    WholeFile(data[0], data + 1, size - 1);
  }
  return 0;
}
