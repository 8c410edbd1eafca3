/*
 * Decodes plain 8-bit PNG files quickly with libdeflate and leaves all others to the general
 * reader. ReadFastPng loads the whole file, walks its chunks while checking their CRCs, joins the
 * compressed data, inflates it in one call and undoes the row filters from top to bottom, since
 * each row may be predicted from the one above. NotHandled means that another reader should try;
 * Failed means that the file is damaged and `*error` says how. `*pixels` changes only on success.
 */
#include "host/app/png_reader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifdef ORBISFOLD_HAVE_LIBDEFLATE
#include <libdeflate.h>

namespace {

// PNG numbers are big-endian. Each byte is widened before its shift, as the top one could overflow
// an int.
uint32_t BE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The size comes from seeking to the end, so something that cannot seek is refused here and ends
// as NotHandled. The file is closed on every return.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  bytes->resize(size_t(size));
  return std::fread(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
}

int ChannelsOfColorType(uint8_t colorType) {
  switch (colorType) {
    case 0: return 1;  // gray
    case 4: return 2;  // gray + alpha
    case 2: return 3;  // RGB
    case 6: return 4;  // RGBA
    default: return 0;  // palette and anything unknown
  }
}

// The row filters of PNG, undone: `line` holds the filtered bytes of one
// row, `above` the previous row as decoded (zeros for the first).
template <int kBpp>
bool Unfilter(uint8_t type, const uint8_t* line, const uint8_t* above, uint8_t* out, size_t n) {
  switch (type) {
    case 0:
      std::memmove(out, line, n);  // the rows are undone in place
      return true;
    case 1:
      for (size_t i = 0; i < n && i < size_t(kBpp); ++i) out[i] = line[i];
      // Sums wrap at 256, as the filter demands: 250 + 10 gives 4. Pixels run left to right
      // because each one needs the decoded pixel before it.
      for (size_t i = kBpp; i < n; ++i) out[i] = uint8_t(line[i] + out[i - kBpp]);
      return true;
    case 2: {
      // Eight bytes at a time: add without carries crossing a byte.
      size_t i = 0;
      for (; i + 8 <= n; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, line + i, 8);
        std::memcpy(&b, above + i, 8);
        // The low seven bits of each byte are added, which cannot carry out of the byte; the next
        // line puts the top bits in by XOR. 0x90 + 0x85 gives 0x10 + 0x05 = 0x15, and the two top
        // bits cancel: 0x115 without its carry.
        const uint64_t low = (a & 0x7F7F7F7F7F7F7F7FULL) + (b & 0x7F7F7F7F7F7F7F7FULL);
        const uint64_t sum = low ^ ((a ^ b) & 0x8080808080808080ULL);
        std::memcpy(out + i, &sum, 8);
      }
      for (; i < n; ++i) out[i] = uint8_t(line[i] + above[i]);
      return true;
    }
    case 3:
      for (size_t i = 0; i < n && i < size_t(kBpp); ++i) out[i] = uint8_t(line[i] + (above[i] >> 1));
      // The sum is an int, so 200 + 100 halves to 150 instead of wrapping first.
      for (size_t i = kBpp; i < n; ++i) out[i] = uint8_t(line[i] + ((out[i - kBpp] + above[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < n && i < size_t(kBpp); ++i) out[i] = uint8_t(line[i] + above[i]);
      for (size_t i = kBpp; i < n; ++i) {
        // Predict from left, above or upper left, whichever is nearest to
        // left + above - upper left.
        const int a = out[i - kBpp], b = above[i], c = above[i - kBpp];
        // The distances of left + above - upper left to each neighbour, simplified. For a = 10, b
        // = 20, c = 12 the target is 18 and the distances are 8, 2 and 6, so b is predicted. Ties
        // go to left, then above; another order would decode wrong pixels.
        const int pa = b > c ? b - c : c - b;
        const int pb = a > c ? a - c : c - a;
        const int pc = (a + b - 2 * c) < 0 ? -(a + b - 2 * c) : (a + b - 2 * c);
        const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        out[i] = uint8_t(line[i] + predicted);
      }
      return true;
    default:
      return false;
  }
}

// Turns the pixel size into a template argument, so that the inner loops are compiled for a fixed
// step. With 8-bit samples it equals the channel count.
bool UnfilterRow(int bpp, uint8_t type, const uint8_t* line, const uint8_t* above, uint8_t* out, size_t n) {
  switch (bpp) {
    case 1: return Unfilter<1>(type, line, above, out, n);
    case 2: return Unfilter<2>(type, line, above, out, n);
    case 3: return Unfilter<3>(type, line, above, out, n);
    default: return Unfilter<4>(type, line, above, out, n);
  }
}

uint32_t ChunkCrc(const uint8_t* bytes, size_t size) { return libdeflate_crc32(0, bytes, size); }

// One call over the whole stream: several times faster than zlib.
bool Inflate(const std::vector<uint8_t>& compressed, uint8_t* out, size_t size) {
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!decompressor) return false;
  size_t produced = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(
      decompressor.get(), compressed.data(), compressed.size(), out, size, &produced);
  // Output shorter than the buffer still counts as success for libdeflate once it is asked for the
  // size, so the size is compared as well.
  return result == LIBDEFLATE_SUCCESS && produced == size;
}

}  // namespace

FastPngResult ReadFastPng(const std::string& path, int32_t width, int32_t height, int channels,
                          std::vector<uint8_t>* pixels, std::string* error) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, &file)) return FastPngResult::NotHandled;
  // The signature's 8 bytes and a complete IHDR chunk of 25: length, type, 13 bytes of data and
  // CRC.
  if (file.size() < 8 + 25 || std::memcmp(file.data(), kSignature, 8) != 0) return FastPngResult::NotHandled;

  std::vector<uint8_t> compressed;
  bool sawHeader = false, sawEnd = false;
  size_t position = 8;
  while (position + 12 <= file.size() && !sawEnd) {
    const uint32_t length = BE32(&file[position]);
    const uint8_t* type = &file[position + 4];
    const uint8_t* data = type + 4;
    // The loop condition guarantees 12 bytes from `position`, so the subtraction cannot wrap, and
    // a huge length is caught without being added to anything.
    if (length > file.size() - position - 12) {
      *error = "the file ends inside a chunk";
      return FastPngResult::Failed;
    }
    // The CRC covers the type and the data, but not the length field.
    if (ChunkCrc(type, size_t(length) + 4) != BE32(data + length)) {
      *error = "chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "' is damaged";
      return FastPngResult::Failed;
    }
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13) return FastPngResult::NotHandled;
      // Size and channels must match what the caller expects, with 8 bits a sample, the standard
      // compression and filter methods and no interlacing; the row loop below relies on all of it.
      const bool plain = int32_t(BE32(data)) == width && int32_t(BE32(data + 4)) == height &&
                         data[8] == 8 && ChannelsOfColorType(data[9]) == channels && data[10] == 0 &&
                         data[11] == 0 && data[12] == 0;
      if (!plain) return FastPngResult::NotHandled;
      sawHeader = true;
    } else if (!sawHeader) {
      return FastPngResult::NotHandled;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      return FastPngResult::NotHandled;  // a transparent colour: the general reader expands it
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The picture may be split over many IDAT chunks at any byte; together they form one zlib
      // stream.
      compressed.insert(compressed.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      sawEnd = true;
    }
    position += size_t(length) + 12;
  }
  if (!sawHeader) return FastPngResult::NotHandled;

  const size_t rowBytes = size_t(width) * size_t(channels);
  // Each row has one filter byte in front: 50 rows of 100 RGB pixels take 50 * 301 = 15050 bytes,
  // and 15000 once decoded.
  const size_t filteredSize = size_t(height) * (rowBytes + 1);
  // Inflate into the pixel buffer itself and undo the filters in place:
  // row y's output starts before its filtered bytes and the work runs
  // forward, so nothing is overwritten before it is read.
  std::vector<uint8_t> buffer;
  buffer.resize(filteredSize);
  if (compressed.empty() || !Inflate(compressed, buffer.data(), filteredSize)) {
    *error = "the compressed picture data is damaged or ends early";
    return FastPngResult::Failed;
  }
  const std::vector<uint8_t> zeros(rowBytes, 0);
  uint8_t* base = buffer.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* line = base + size_t(y) * (rowBytes + 1);
    const uint8_t type = line[0];
    const uint8_t* above = y == 0 ? zeros.data() : base + size_t(y - 1) * rowBytes;
    if (!UnfilterRow(channels, type, line + 1, above, base + size_t(y) * rowBytes, rowBytes)) {
      *error = "row " + std::to_string(y) + " has an unknown filter";
      return FastPngResult::Failed;
    }
  }
  // The decoded rows now lie packed at the front; what remains behind them is cut off.
  buffer.resize(size_t(height) * rowBytes);
  pixels->swap(buffer);
  return FastPngResult::Read;
}

#else  // without libdeflate

// Through zlib this path is no faster than the general reader.
FastPngResult ReadFastPng(const std::string&, int32_t, int32_t, int, std::vector<uint8_t>*, std::string*) {
  // The caller then always takes the general reader.
  return FastPngResult::NotHandled;
}

#endif
