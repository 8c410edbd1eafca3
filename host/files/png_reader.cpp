#include "host/files/png_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

#ifdef ORBISFOLD_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef ORBISFOLD_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace {

uint32_t BE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The whole file in one read, into a block that nothing zeroes first.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

bool ReadWholeFile(const std::string& path, FileBytes* bytes) {
  // Only regular files: a device or a pipe is left to the general reader's
  // checks instead of being read (or waited on) here.
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  bytes->data.reset(new (std::nothrow) uint8_t[size_t(size) + 1]);
  if (!bytes->data) return false;
  bytes->size = size_t(size);
  return std::fread(bytes->data.get(), 1, bytes->size, file.get()) == bytes->size;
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
// row, `above` the previous row as decoded (zeros for the first). The rows
// are undone in place, `out` a little before `line`: every loop reads a
// stretch of `line` before it writes the same stretch of `out`, and runs
// forward, so nothing is overwritten before it is read.

// Sixteen bytes at a time (SSE2 on x86-64; plain code where the target
// has no vectors): each sum is taken modulo 256 lane by lane, as the
// byte-wise loop takes it.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

void UnfilterUp(const uint8_t* line, const uint8_t* above, uint8_t* out, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 a, b;
    std::memcpy(&a, line + i, 16);
    std::memcpy(&b, above + i, 16);
    a += b;
    std::memcpy(out + i, &a, 16);
  }
  for (; i < n; ++i) out[i] = uint8_t(line[i] + above[i]);
}

// Sub, Average and Paeth of two-, three- and four-byte pixels, a whole pixel at
// a time: the samples of one pixel are independent, only the pixel to the
// left is needed first. The arithmetic is the byte-wise loop's in 16-bit
// lanes (no value passes 510), the result taken modulo 256.
// (Eight lanes of which the first kBpp are used: a full SSE2 register,
// which the compiler handles better than a half one.)
using Lanes4 = int16_t __attribute__((vector_size(16)));
using Pixel4 = uint8_t __attribute__((vector_size(8)));

// A pixel is loaded as four bytes whatever its size, and a three-byte one
// stored as four: one load and one store, where single bytes cost several
// times more. The bytes read past a smaller pixel are the next pixel's, or
// after a row's last pixel the next row's first two (the buffers end with
// slack for the last row); the fourth byte written lands on the next
// pixel's place, which its own store writes again, or after a row's last
// pixel on filtered bytes already read (the output runs at least a byte
// behind the input).
constexpr size_t kPixelSlack = 4;

Lanes4 LoadPixel(const uint8_t* p) {
  Pixel4 bytes = {};
  std::memcpy(&bytes, p, 4);
  return __builtin_convertvector(bytes, Lanes4);
}

// Two-byte pixels are stored as they are: two more bytes after a row's
// last pixel would reach the next row's filter byte on the first row.
template <int kBpp>
void StorePixel(uint8_t* p, Lanes4 value) {
  const Pixel4 bytes = __builtin_convertvector(value & 0xFF, Pixel4);
  std::memcpy(p, &bytes, kBpp == 2 ? 2 : 4);
}

Lanes4 Abs(Lanes4 v) { return v < 0 ? -v : v; }

template <int kBpp>
bool UnfilterPixels(uint8_t type, const uint8_t* line, const uint8_t* above, uint8_t* out, size_t n) {
  Lanes4 left = {};       // the decoded pixel to the left
  Lanes4 upperLeft = {};  // the pixel above that one
  for (size_t i = 0; i + kBpp <= n; i += kBpp) {
    const Lanes4 filtered = LoadPixel(line + i);
    Lanes4 predicted;
    if (type == 1) {
      predicted = left;
    } else if (type == 3) {
      predicted = (left + LoadPixel(above + i)) >> 1;
    } else {
      // Left, above or upper left, whichever is nearest to
      // left + above - upper left.
      const Lanes4 up = LoadPixel(above + i);
      const Lanes4 pa = Abs(up - upperLeft);
      const Lanes4 pb = Abs(left - upperLeft);
      const Lanes4 pc = Abs(left + up - 2 * upperLeft);
      predicted = ((pa <= pb) & (pa <= pc)) ? left : (pb <= pc ? up : upperLeft);
      upperLeft = up;
    }
    left = (filtered + predicted) & 0xFF;
    StorePixel<kBpp>(out + i, left);
  }
  return true;
}

// The byte-wise filters, for any pixel size.
template <int kBpp>
bool Unfilter(uint8_t type, const uint8_t* line, const uint8_t* above, uint8_t* out, size_t n) {
  switch (type) {
    case 0:
      std::memmove(out, line, n);
      return true;
    case 1:
      for (size_t i = 0; i < n && i < size_t(kBpp); ++i) out[i] = line[i];
      for (size_t i = kBpp; i < n; ++i) out[i] = uint8_t(line[i] + out[i - kBpp]);
      return true;
    case 2:
      UnfilterUp(line, above, out, n);
      return true;
    case 3:
      for (size_t i = 0; i < n && i < size_t(kBpp); ++i) out[i] = uint8_t(line[i] + (above[i] >> 1));
      for (size_t i = kBpp; i < n; ++i) out[i] = uint8_t(line[i] + ((out[i - kBpp] + above[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < n && i < size_t(kBpp); ++i) out[i] = uint8_t(line[i] + above[i]);
      for (size_t i = kBpp; i < n; ++i) {
        // Predict from left, above or upper left, whichever is nearest to
        // left + above - upper left.
        const int a = out[i - kBpp], b = above[i], c = above[i - kBpp];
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

bool UnfilterRow(int bpp, uint8_t type, const uint8_t* line, const uint8_t* above, uint8_t* out, size_t n) {
  const bool pixelWise = type == 1 || type == 3 || type == 4;
  switch (bpp) {
    case 1: return Unfilter<1>(type, line, above, out, n);
    case 2: return pixelWise ? UnfilterPixels<2>(type, line, above, out, n) : Unfilter<2>(type, line, above, out, n);
    case 3: return pixelWise ? UnfilterPixels<3>(type, line, above, out, n) : Unfilter<3>(type, line, above, out, n);
    default: return pixelWise ? UnfilterPixels<4>(type, line, above, out, n) : Unfilter<4>(type, line, above, out, n);
  }
}

#ifdef ORBISFOLD_HAVE_LIBDEFLATE
uint32_t ChunkCrc(const uint8_t* bytes, size_t size) { return libdeflate_crc32(0, bytes, size); }

// One call over the whole stream: several times faster than zlib.
[[maybe_unused]] bool Inflate(const uint8_t* compressed, size_t compressedSize, uint8_t* out, size_t size) {
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!decompressor) return false;
  size_t produced = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(
      decompressor.get(), compressed, compressedSize, out, size, &produced);
  return result == LIBDEFLATE_SUCCESS && produced == size;
}
#else
// Through zlib this path is no faster than the library's reader, but it
// spares the command from loading the library at all.
uint32_t ChunkCrc(const uint8_t* bytes, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt piece = size > (1u << 30) ? (1u << 30) : uInt(size);
    crc = crc32(crc, bytes, piece);
    bytes += piece;
    size -= piece;
  }
  return uint32_t(crc);
}

[[maybe_unused]] bool Inflate(const uint8_t* compressed, size_t compressedSize, uint8_t* out, size_t size) {
  constexpr size_t kPiece = size_t(1) << 30;  // zlib counts in 32 bits
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(compressed);
  stream.next_out = out;
  size_t inLeft = compressedSize, outLeft = size;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_in == 0 && inLeft > 0) {
      stream.avail_in = uInt(inLeft < kPiece ? inLeft : kPiece);
      inLeft -= stream.avail_in;
    }
    if (stream.avail_out == 0 && outLeft > 0) {
      stream.avail_out = uInt(outLeft < kPiece ? outLeft : kPiece);
      outLeft -= stream.avail_out;
    }
    status = inflate(&stream, Z_NO_FLUSH);
  }
  const bool whole = status == Z_STREAM_END && stream.avail_out == 0 && outLeft == 0;
  inflateEnd(&stream);
  return whole;
}
#endif

const char kDamagedData[] = "the compressed picture data is damaged or ends early";

// A stretch of the compressed stream: an IDAT chunk's data, or the whole
// stream gathered in one place.
struct CompressedPiece {
  const uint8_t* data;
  size_t size;
};

std::string DamagedChunk(const uint8_t* type) {
  return "chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "' is damaged";
}

std::string UnknownFilter(int32_t row) { return "row " + std::to_string(row) + " has an unknown filter"; }

#ifdef ORBISFOLD_HAVE_ISAL
// Inflating and unfiltering overlap: another thread inflates the stream
// (ISA-L, faster than libdeflate and able to stop and go on) piece by
// piece into the pixel buffer, and this one undoes the rows' filters in
// place behind it, as the whole-stream path does. A row is undone once the
// inflate is a window's length (32 KiB, as far back as the stream may
// refer) past it and the byte after it, so that nothing the inflate still
// reads is overwritten. The stream is read from the IDAT chunks where they
// are, and their checksums are checked here while the inflate runs. A
// damaged chunk is reported first, then a damaged stream, then an unknown
// filter, as when the whole stream is gathered and inflated first.
constexpr bool kPiecedInflate = true;

bool InflateAndUnfilter(const std::vector<CompressedPiece>& stream, int channels, size_t rowBytes, int32_t height,
                        PixelBytes* pixels, std::string* error) {
  constexpr size_t kPiece = size_t(1) << 20;
  constexpr size_t kWindow = size_t(32) << 10;
  const size_t filteredRow = rowBytes + 1;
  const size_t filteredSize = size_t(height) * filteredRow;
  PixelBytes buffer;
  buffer.resize(filteredSize + kPixelSlack);  // not zeroed: the inflate writes every byte
  std::memset(buffer.data() + filteredSize, 0, kPixelSlack);

  // How far the inflate is, published piece by piece.
  std::mutex mutex;
  std::condition_variable advanced;
  size_t produced = 0;
  bool finished = false;
  bool inflated = false;
  auto publish = [&](size_t done, bool last) {
    const std::lock_guard<std::mutex> hold(mutex);
    produced = std::min(done, filteredSize);
    finished = last;
    advanced.notify_one();
  };
  auto inflateAll = [&]() noexcept {
    inflate_state state;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_ZLIB;
    size_t nextPiece = 0, done = 0;
    int result = ISAL_DECOMP_OK;
    // More than the picture (into the slack) is a damaged stream: no more
    // is asked for.
    while (result == ISAL_DECOMP_OK && state.block_state != ISAL_BLOCK_FINISH && done <= filteredSize) {
      // (A chunk holds less than 2 GiB: ISA-L's 32-bit count takes it.)
      while (state.avail_in == 0 && nextPiece < stream.size()) {
        state.next_in = const_cast<uint8_t*>(stream[nextPiece].data);
        state.avail_in = uint32_t(stream[nextPiece].size);
        ++nextPiece;
      }
      // The last piece has room past the picture: a stream that goes on
      // longer is found out, not cut short.
      const size_t room = filteredSize - done;
      state.next_out = buffer.data() + done;
      state.avail_out = uint32_t(room > kPiece ? kPiece : room + kPixelSlack);
      const size_t before = done;
      result = isal_inflate(&state);
      done = size_t(state.next_out - buffer.data());
      publish(done, false);
      if (done == before && state.avail_in == 0 && nextPiece == stream.size() &&
          state.block_state != ISAL_BLOCK_FINISH)
        break;
    }
    inflated = result == ISAL_DECOMP_OK && state.block_state == ISAL_BLOCK_FINISH && done == filteredSize;
    publish(done, true);
  };
  std::thread inflater;
  try {
    inflater = std::thread(inflateAll);
  } catch (const std::system_error&) {
    inflateAll();  // no thread to be had: inflate first, then unfilter
  }

  const uint8_t* damaged = nullptr;  // the type of a chunk whose checksum is wrong
  for (const CompressedPiece& piece : stream)
    if (!damaged && ChunkCrc(piece.data - 4, piece.size + 4) != BE32(piece.data + piece.size)) damaged = piece.data - 4;

  const std::vector<uint8_t> zeros(rowBytes + kPixelSlack, 0);
  uint8_t* base = buffer.data();
  int32_t badRow = -1;
  size_t ready = 0;  // what this thread knows to be inflated
  bool over = false;
  for (int32_t y = 0; y < height && badRow < 0 && !damaged; ++y) {
    // The row, the two bytes after it that the loads reach, and the window
    // behind the inflate; the last rows wait for the whole stream, their
    // loads reaching the slack.
    const size_t needed = size_t(y + 1) * filteredRow + 2 + kWindow;
    if (ready < needed && !over) {
      std::unique_lock<std::mutex> hold(mutex);
      advanced.wait(hold, [&] { return finished || produced >= needed; });
      ready = finished ? produced : std::min(produced, filteredSize);
      over = finished;
    }
    if (ready < needed && !(over && ready == filteredSize)) break;  // the stream ended early
    const uint8_t* line = base + size_t(y) * filteredRow;
    const uint8_t* above = y == 0 ? zeros.data() : base + size_t(y - 1) * rowBytes;
    if (!UnfilterRow(channels, line[0], line + 1, above, base + size_t(y) * rowBytes, rowBytes)) badRow = y;
  }
  if (inflater.joinable()) inflater.join();
  if (damaged) {
    *error = DamagedChunk(damaged);
    return false;
  }
  if (!inflated) {
    *error = kDamagedData;
    return false;
  }
  if (badRow >= 0) {
    *error = UnknownFilter(badRow);
    return false;
  }
  buffer.resize(size_t(height) * rowBytes);
  pixels->swap(buffer);
  return true;
}
#else
// Inflates the whole stream into the pixel buffer itself and undoes the
// filters in place: row y's output starts before its filtered bytes and
// the work runs forward, so nothing is overwritten before it is read. The
// stream comes gathered in one piece, its chunks' checksums checked.
constexpr bool kPiecedInflate = false;

bool InflateAndUnfilter(const std::vector<CompressedPiece>& stream, int channels, size_t rowBytes, int32_t height,
                        PixelBytes* pixels, std::string* error) {
  const size_t filteredSize = size_t(height) * (rowBytes + 1);
  PixelBytes buffer;
  buffer.resize(filteredSize + kPixelSlack);  // not zeroed: the inflate writes every byte
  std::memset(buffer.data() + filteredSize, 0, kPixelSlack);
  if (stream.size() != 1 || !Inflate(stream[0].data, stream[0].size, buffer.data(), filteredSize)) {
    *error = kDamagedData;
    return false;
  }
  const std::vector<uint8_t> zeros(rowBytes + kPixelSlack, 0);
  uint8_t* base = buffer.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* line = base + size_t(y) * (rowBytes + 1);
    const uint8_t* above = y == 0 ? zeros.data() : base + size_t(y - 1) * rowBytes;
    if (!UnfilterRow(channels, line[0], line + 1, above, base + size_t(y) * rowBytes, rowBytes)) {
      *error = UnknownFilter(y);
      return false;
    }
  }
  buffer.resize(size_t(height) * rowBytes);
  pixels->swap(buffer);
  return true;
}
#endif

}  // namespace

namespace {

bool IsType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// A compressed text or profile is refused past this size (the library's
// reader refuses large ones too, at a limit of its own).
constexpr size_t kMaxChunkText = size_t(1) << 20;
// More text chunks than this are left to the library to judge.
constexpr size_t kMaxTexts = 256;

// A small zlib stream of unknown size; false when it is damaged, does not
// end, or inflates past `limit`.
bool InflateSmall(const uint8_t* data, size_t size, size_t limit, std::string* out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = uInt(size);
  out->clear();
  int status = Z_OK;
  uint8_t piece[16384];
  while (status == Z_OK) {
    stream.next_out = piece;
    stream.avail_out = sizeof piece;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out->append(reinterpret_cast<const char*>(piece), sizeof piece - stream.avail_out);
    if (out->size() > limit) status = Z_MEM_ERROR;
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

// A keyword as the library takes it without a word: 1 to 79 printable
// Latin-1 characters, no space at either end, no two spaces together.
bool PlainKeyword(const uint8_t* key, size_t size) {
  if (size == 0 || size > 79 || key[0] == ' ' || key[size - 1] == ' ') return false;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = key[i];
    if (!((c >= 32 && c <= 126) || c >= 161) || (c == ' ' && key[i + 1] == ' ')) return false;
  }
  return true;
}

std::string Text(const uint8_t* bytes, size_t size) {
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, size));
  return std::string(reinterpret_cast<const char*>(bytes), end ? size_t(end - bytes) : size);
}

// A text chunk into `png->texts`; false when the library may read it
// otherwise (then `png->libraryMetadata` says so).
bool ReadTextChunk(const uint8_t* type, const uint8_t* data, size_t length, PlainPng* png) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, length));
  const size_t keySize = zero ? size_t(zero - data) : length;
  if (!PlainKeyword(data, keySize) || png->texts.size() >= kMaxTexts) return false;
  PngText text;
  text.keyword.assign(reinterpret_cast<const char*>(data), keySize);
  const uint8_t* rest = zero ? zero + 1 : data + length;
  size_t restSize = size_t(data + length - rest);
  std::string inflated;
  if (IsType(type, "tEXt")) {
    text.text = Text(rest, restSize);
  } else if (IsType(type, "zTXt")) {
    if (restSize < 1 || rest[0] != 0 || !InflateSmall(rest + 1, restSize - 1, kMaxChunkText, &inflated)) return false;
    text.text = Text(reinterpret_cast<const uint8_t*>(inflated.data()), inflated.size());
  } else {
    // iTXt: compressed flag, method, language tag and translated keyword
    // (both ended by a zero byte), then the text.
    if (restSize < 2 || rest[0] > 1 || rest[1] != 0) return false;
    const bool compressed = rest[0] == 1;
    const uint8_t* p = rest + 2;
    const uint8_t* end = data + length;
    for (int field = 0; field < 2; ++field) {
      const uint8_t* fieldEnd = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p)));
      if (!fieldEnd) return false;
      p = fieldEnd + 1;
    }
    if (compressed) {
      if (!InflateSmall(p, size_t(end - p), kMaxChunkText, &inflated)) return false;
      text.text = Text(reinterpret_cast<const uint8_t*>(inflated.data()), inflated.size());
    } else {
      text.text = Text(p, size_t(end - p));
    }
  }
  png->texts.push_back(std::move(text));
  return true;
}

uint32_t BE32Of(const std::string& bytes, size_t at) {
  return BE32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// An iCCP chunk's profile, decompressed, when it passes the format's
// checks of an embedded profile (its length, signature, colour space for
// the picture's colour type, connection space, tag table inside the
// profile).
bool ReadProfileChunk(const uint8_t* data, size_t length, int channels, std::vector<uint8_t>* profile) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, length));
  if (!zero || !PlainKeyword(data, size_t(zero - data))) return false;
  const uint8_t* rest = zero + 1;
  const size_t restSize = size_t(data + length - rest);
  std::string bytes;
  if (restSize < 1 || rest[0] != 0 || !InflateSmall(rest + 1, restSize - 1, kMaxChunkText, &bytes)) return false;
  const size_t size = bytes.size();
  if (size < 132 || BE32Of(bytes, 0) != size) return false;
  const uint32_t tags = BE32Of(bytes, 128);
  if (tags > (size - 132) / 12 || BE32Of(bytes, 64) >= 4 || bytes.compare(36, 4, "acsp") != 0) return false;
  const bool color = channels >= 3;
  if (bytes.compare(16, 4, color ? "RGB " : "GRAY") != 0) return false;
  if (bytes.compare(20, 4, "XYZ ") != 0 && bytes.compare(20, 4, "Lab ") != 0) return false;
  bool knownClass = false;
  for (const char* deviceClass : {"scnr", "mntr", "prtr", "spac"}) knownClass = knownClass || bytes.compare(12, 4, deviceClass) == 0;
  if (!knownClass) return false;
  for (uint32_t t = 0; t < tags; ++t) {
    const uint32_t start = BE32Of(bytes, 132 + 12 * size_t(t) + 4);
    const uint32_t tagLength = BE32Of(bytes, 132 + 12 * size_t(t) + 8);
    if (start > size || tagLength > size - start) return false;
  }
  profile->assign(bytes.begin(), bytes.end());
  return true;
}

// The sRGB primaries and white point as a cHRM chunk gives them (x and y
// times 100000): a cHRM chunk with these beside an sRGB or gAMA chunk
// changes nothing the library reports.
bool ChromaticitiesOfSrgb(const uint8_t* data, size_t length) {
  static const uint32_t kSrgb[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  if (length != 32) return false;
  for (int i = 0; i < 8; ++i) {
    const int64_t difference = int64_t(BE32(data + 4 * i)) - int64_t(kSrgb[i]);
    if (difference > 100 || difference < -100) return false;
  }
  return true;
}

// The pixels of `channels` samples with a transparency plane after them:
// clear where every sample equals `transparent`'s, opaque elsewhere. Of a
// value past 255 only the low byte counts, as for the library's reader.
bool AddTransparency(int channels, const uint16_t* transparent, PixelBytes* pixels) {
  const size_t count = pixels->size() / size_t(channels);
  PixelBytes out;
  try {
    out.resize(count * size_t(channels + 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint8_t* from = pixels->data();
  uint8_t* to = out.data();
  for (size_t i = 0; i < count; ++i, from += channels, to += channels + 1) {
    bool same = true;
    for (int c = 0; c < channels; ++c) {
      to[c] = from[c];
      same = same && from[c] == uint8_t(transparent[c]);
    }
    to[channels] = same ? 0 : 255;
  }
  pixels->swap(out);
  return true;
}

// What the caller of ReadFastPng expects the file to hold.
struct Expected {
  int32_t width, height;
  int channels;
};

// The chunk walk, the inflate and the filters, for both entry points.
FastPngResult ReadPng(const std::string& path, const Expected* expected, PlainPng* png, std::string* error) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  FileBytes read;
  if (!ReadWholeFile(path, &read)) return FastPngResult::NotHandled;
  uint8_t* file = read.data.get();
  const size_t fileSize = read.size;
  if (fileSize < 8 + 25 || std::memcmp(file, kSignature, 8) != 0) return FastPngResult::NotHandled;

  // The IDAT chunks' data: read where it is by the pieced inflate, which
  // also checks their checksums; otherwise gathered at the front of the
  // file's own buffer (each chunk's data moves down over headers already
  // read, so the compressed stream needs no buffer of its own).
  std::vector<CompressedPiece> stream;
  size_t compressedSize = 0;
  bool sawHeader = false, sawEnd = false, sawData = false;
  bool otherChromaticities = false;
  bool transparentColor = false;
  uint16_t transparent[3] = {};
  std::set<std::string> seen;  // the colour and resolution chunks met
  int32_t width = 0, height = 0;
  int channels = 0;
  PlainPng facts;
  size_t position = 8;
  while (position + 12 <= fileSize && !sawEnd) {
    const uint32_t length = BE32(file + position);
    uint8_t* type = file + position + 4;
    uint8_t* data = type + 4;
    if (length > fileSize - position - 12) {
      *error = "the file ends inside a chunk";
      return FastPngResult::Failed;
    }
    const bool pieceOfStream = kPiecedInflate && IsType(type, "IDAT");
    if (!pieceOfStream && ChunkCrc(type, size_t(length) + 4) != BE32(data + length)) {
      *error = DamagedChunk(type);
      return FastPngResult::Failed;
    }
    if (IsType(type, "IHDR")) {
      if (length != 13) return FastPngResult::NotHandled;
      width = int32_t(BE32(data));
      height = int32_t(BE32(data + 4));
      channels = ChannelsOfColorType(data[9]);
      // Sides beyond what the filter takes go to the general reader,
      // which refuses them with the command's message before allocating.
      const bool plain = width > 0 && height > 0 && width <= kMaxPlainSide && height <= kMaxPlainSide &&
                         data[8] == 8 && channels > 0 && data[10] == 0 && data[11] == 0 && data[12] == 0;
      if (!plain) return FastPngResult::NotHandled;
      if (expected && (expected->width != width || expected->height != height || expected->channels != channels))
        return FastPngResult::NotHandled;
      sawHeader = true;
    } else if (!sawHeader) {
      return FastPngResult::NotHandled;
    } else if (IsType(type, "tRNS") && !sawData && (channels == 1 || channels == 3)) {
      // A transparent colour (gray or RGB, 16 bits a sample): the picture
      // gets a transparency plane, clear where a pixel has that colour.
      // Pictures with a plane of their own ignore the chunk, as the
      // library does.
      if (length != size_t(channels) * 2 || transparentColor || expected) return FastPngResult::NotHandled;
      transparentColor = true;
      for (int c = 0; c < channels; ++c) transparent[c] = uint16_t(data[2 * c] << 8 | data[2 * c + 1]);
    } else if (IsType(type, "IDAT")) {
      if (pieceOfStream) {
        stream.push_back({data, length});
      } else {
        std::memmove(file + compressedSize, data, length);
      }
      compressedSize += length;
      sawData = true;
    } else if (IsType(type, "IEND")) {
      sawEnd = true;
    } else if (!sawData) {
      // The chunks before the data describe the picture.
      auto needsLibrary = [&facts](const char* why) {
        if (facts.libraryMetadata.empty()) facts.libraryMetadata = why;
      };
      const bool known = IsType(type, "gAMA") || IsType(type, "sRGB") || IsType(type, "pHYs") ||
                         IsType(type, "tIME") || IsType(type, "iCCP") || IsType(type, "cHRM");
      if (known && !seen.insert(std::string(reinterpret_cast<const char*>(type), 4)).second) {
        needsLibrary("a repeated chunk");
      } else if (IsType(type, "gAMA")) {
        // The library ignores a gamma out of the format's range.
        facts.gamma = length == 4 ? BE32(data) : 0;
        if (facts.gamma < 16 || facts.gamma > 625000000) needsLibrary("an unusual gamma");
      } else if (IsType(type, "sRGB")) {
        facts.hasSrgb = true;
        if (length != 1 || data[0] > 3) needsLibrary("an unusual sRGB chunk");
      } else if (IsType(type, "cHRM")) {
        otherChromaticities = !ChromaticitiesOfSrgb(data, length);
      } else if (IsType(type, "pHYs")) {
        if (length != 9) {
          needsLibrary("an unusual resolution");
        } else {
          facts.hasResolution = true;
          facts.xPixelsPerUnit = BE32(data);
          facts.yPixelsPerUnit = BE32(data + 4);
          facts.resolutionUnit = data[8];
        }
      } else if (IsType(type, "tIME")) {
        if (length != 7) {
          needsLibrary("an unusual time");
        } else {
          facts.hasTime = true;
          facts.year = uint16_t(data[0] << 8 | data[1]);
          facts.month = data[2];
          facts.day = data[3];
          facts.hour = data[4];
          facts.minute = data[5];
          facts.second = data[6];
        }
      } else if (IsType(type, "tEXt") || IsType(type, "zTXt") || IsType(type, "iTXt")) {
        if (!ReadTextChunk(type, data, length, &facts)) needsLibrary("an unusual text chunk");
      } else if (IsType(type, "iCCP")) {
        // The library checks and decodes a profile in ways of its own, and
        // leaves out one it finds wrong; a build without it keeps one that
        // passes the format's own checks.
        ReadProfileChunk(data, length, channels, &facts.iccProfile);
        needsLibrary("a colour profile");
      } else if (IsType(type, "eXIf")) {
        needsLibrary("Exif data");
      }
    }
    position += size_t(length) + 12;
  }
  if (!sawHeader) return FastPngResult::NotHandled;
  // Chromaticities other than sRGB's beside a gamma: the library weighs
  // them against each other.
  if (otherChromaticities && (facts.hasSrgb || facts.gamma != 0)) facts.libraryMetadata = "chromaticities";
  // An XMP packet is decoded into attributes of its own.
  for (const PngText& text : facts.texts)
    if (text.keyword == "XML:com.adobe.xmp") facts.libraryMetadata = "XMP data";

  const size_t rowBytes = size_t(width) * size_t(channels);
  if (!kPiecedInflate) stream.assign(1, CompressedPiece{file, compressedSize});
  if (compressedSize == 0 || !InflateAndUnfilter(stream, channels, rowBytes, height, &facts.pixels, error))
    return FastPngResult::Failed;
  if (transparentColor && !AddTransparency(channels, transparent, &facts.pixels)) {
    *error = "not enough memory for the transparency plane";
    return FastPngResult::Failed;
  }
  if (transparentColor) ++channels;
  facts.width = width;
  facts.height = height;
  facts.channels = channels;
  *png = std::move(facts);
  return FastPngResult::Read;
}

}  // namespace

FastPngResult ReadFastPng(const std::string& path, int32_t width, int32_t height, int channels,
                          std::vector<uint8_t>* pixels, std::string* error) {
  const Expected expected{width, height, channels};
  PlainPng png;
  const FastPngResult result = ReadPng(path, &expected, &png, error);
  if (result == FastPngResult::Read) pixels->assign(png.pixels.begin(), png.pixels.end());
  return result;
}

FastPngResult ReadPlainPng(const std::string& path, PlainPng* png, std::string* error) {
  return ReadPng(path, nullptr, png, error);
}
