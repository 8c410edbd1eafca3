#include "host/files/png_writer.h"

#include <strings.h>
#include <zlib.h>

#ifdef ORBISFOLD_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "host/processes/processor_count.h"

namespace {

// Below this many bytes of rows per band, threads cost more than they save.
constexpr size_t kMinBandBytes = 1 << 20;
constexpr int kMaxThreads = 16;
constexpr size_t kMaxBandBytes = size_t(512) << 20;

constexpr uint8_t kFilterSub = 1;

// The checksums of the format. libdeflate's are several times faster than
// zlib's, and the same functions.
constexpr uint32_t kAdlerOfNothing = 1;

uint32_t Adler32(uint32_t adler, const uint8_t* bytes, size_t size) {
#ifdef ORBISFOLD_HAVE_LIBDEFLATE
  return libdeflate_adler32(adler, bytes, size);
#else
  return uint32_t(adler32_z(adler, bytes, size));
#endif
}

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t size) {
#ifdef ORBISFOLD_HAVE_LIBDEFLATE
  return libdeflate_crc32(crc, bytes, size);
#else
  return uint32_t(crc32_z(crc, bytes, size));
#endif
}

void PutBE32(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v >> 24));
  out->push_back(uint8_t(v >> 16));
  out->push_back(uint8_t(v >> 8));
  out->push_back(uint8_t(v));
}

// One chunk: length, type, data, CRC of type and data.
void AppendChunk(std::vector<uint8_t>* out, const char type[4], const uint8_t* data, size_t size) {
  PutBE32(out, uint32_t(size));
  const size_t typeAt = out->size();
  out->insert(out->end(), type, type + 4);
  if (size) out->insert(out->end(), data, data + size);
  const uint32_t crc = Crc32(0, out->data() + typeAt, size + 4);
  PutBE32(out, crc);
}

void AppendChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  AppendChunk(out, type, data.data(), data.size());
}

// A band of rows, deflated on its own.
struct Band {
  int32_t firstRow = 0;
  int32_t endRow = 0;
  bool last = false;
  // A complete IDAT chunk with its CRC. Left uninitialised: deflate's
  // bound is about the size of the rows, and only the bytes it writes
  // should cost a page.
  std::unique_ptr<uint8_t[]> chunk;
  size_t chunkBytes = 0;
  uint32_t adler = 1;  // of the band's filtered bytes
  size_t filteredBytes = 0;
  bool ok = true;
};

// The IDAT chunk's length, type and CRC around `compressed` bytes that
// follow the first eight of the band's chunk buffer.
void CloseChunk(Band* band, size_t compressed) {
  uint8_t* c = band->chunk.get();
  c[0] = uint8_t(compressed >> 24);
  c[1] = uint8_t(compressed >> 16);
  c[2] = uint8_t(compressed >> 8);
  c[3] = uint8_t(compressed);
  std::memcpy(c + 4, "IDAT", 4);
  const uint32_t crc = Crc32(0, c + 4, compressed + 4);
  uint8_t* tail = c + 8 + compressed;
  tail[0] = uint8_t(crc >> 24);
  tail[1] = uint8_t(crc >> 16);
  tail[2] = uint8_t(crc >> 8);
  tail[3] = uint8_t(crc);
  band->chunkBytes = 12 + compressed;
}

// Fills `row` (a filter byte and the row's bytes) with picture row `y`
// filtered with Sub: each byte less the same sample of the pixel to its
// left, so rows need nothing from the rows above and the bands nothing
// from each other. Pixels with more planes than `channels` are packed
// into `packed` first.
void FilterRowSub(const uint8_t* pixels, int32_t width, int channels, int pixelStride, int32_t y,
                  std::vector<uint8_t>* packed, std::vector<uint8_t>* row) {
  const size_t rowBytes = size_t(width) * size_t(channels);
  const uint8_t* current = pixels + size_t(y) * size_t(width) * size_t(pixelStride);
  if (pixelStride != channels) {
    for (int32_t x = 0; x < width; ++x)
      std::memcpy(&(*packed)[size_t(x) * size_t(channels)], current + size_t(x) * size_t(pixelStride),
                  size_t(channels));
    current = packed->data();
  }
  (*row)[0] = kFilterSub;
  uint8_t* filtered = row->data() + 1;
  for (size_t i = 0; i < size_t(channels) && i < rowBytes; ++i) filtered[i] = current[i];
  for (size_t i = size_t(channels); i < rowBytes; ++i)
    filtered[i] = uint8_t(current[i] - current[i - channels]);
}

// Filters the band's rows and deflates them with zlib: a non-final band ends
// with a sync flush, so it stops on a byte boundary without a final block
// and the next band can follow it.
void DeflateBand(const uint8_t* pixels, int32_t width, int channels, int pixelStride, int level,
                 Band* band) {
  const size_t rowBytes = size_t(width) * size_t(channels);
  std::vector<uint8_t> row(rowBytes + 1), packed(pixelStride == channels ? 0 : rowBytes);

  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    band->ok = false;
    return;
  }
  const size_t rows = size_t(band->endRow - band->firstRow);
  band->filteredBytes = rows * (rowBytes + 1);
  // Room for the chunk's length and type in front, its CRC behind.
  const size_t capacity = 8 + deflateBound(&stream, uLong(band->filteredBytes)) + 64;
  band->chunk.reset(new (std::nothrow) uint8_t[capacity]);
  if (!band->chunk) {
    deflateEnd(&stream);
    band->ok = false;
    return;
  }
  stream.next_out = band->chunk.get() + 8;
  stream.avail_out = uInt(capacity - 8);

  uint32_t adler = kAdlerOfNothing;
  for (int32_t y = band->firstRow; y < band->endRow && band->ok; ++y) {
    FilterRowSub(pixels, width, channels, pixelStride, y, &packed, &row);
    adler = Adler32(adler, row.data(), row.size());
    stream.next_in = row.data();
    stream.avail_in = uInt(row.size());
    const bool lastRow = y + 1 == band->endRow;
    const int flush = !lastRow ? Z_NO_FLUSH : band->last ? Z_FINISH : Z_SYNC_FLUSH;
    const int status = deflate(&stream, flush);
    if (status == Z_STREAM_ERROR || stream.avail_in != 0 || (flush == Z_FINISH && status != Z_STREAM_END))
      band->ok = false;
  }
  const size_t compressed = capacity - 8 - stream.avail_out;
  deflateEnd(&stream);
  if (!band->ok || compressed + 12 > capacity) {
    band->ok = false;
    return;
  }
  band->adler = adler;
  CloseChunk(band, compressed);
}

#ifdef ORBISFOLD_HAVE_LIBDEFLATE

// With libdeflate, a band is deflated in pieces of at most this many
// filtered bytes, each on its own (no match reaches into the piece before).
// libdeflate compresses about twice as fast as zlib at the fastest level
// and gives smaller files, but it only writes whole streams, whose last
// block is marked final. A piece this small comes out as a single block,
// whose final mark is the very first bit and is cleared; the piece is then
// closed by an empty stored block, which ends on a byte boundary so the
// next piece can follow. Where the piece's last code ends inside its last
// byte is not told, so the stored block's header either fits in the
// zero bits after it or begins one byte further on: both forms are tried
// by decoding the piece, and the one that decodes back to exactly the
// piece's bytes is kept. A piece that neither form fits (more than one
// block) is stored as it is.
constexpr size_t kPieceBytes = 32 << 10;
constexpr size_t kStoredHeaderBytes = 5;  // header byte, LEN, NLEN

// An empty stored block: when the zero bits left in the last byte hold its
// three header bits (`kEmptyStoredInPadding`), or when they do not and the
// header takes a byte of its own (`kEmptyStoredNextByte`).
const uint8_t kEmptyStoredInPadding[] = {0x00, 0x00, 0xFF, 0xFF};
const uint8_t kEmptyStoredNextByte[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};
// The empty final stored block that closes the whole stream.
const uint8_t kFinalEmptyStored[] = {0x01, 0x00, 0x00, 0xFF, 0xFF};

struct PieceCoder {
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor{
      libdeflate_alloc_compressor(1), libdeflate_free_compressor};
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor{
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor};
  std::vector<uint8_t> check = std::vector<uint8_t>(kPieceBytes);

  // Writes `piece` at `out` as a non-final run of blocks ending on a byte
  // boundary; returns the bytes written (at most PieceBound(size)).
  size_t Encode(const uint8_t* piece, size_t size, uint8_t* out) {
    const size_t bound = libdeflate_deflate_compress_bound(compressor.get(), size);
    size_t written = libdeflate_deflate_compress(compressor.get(), piece, size, out, bound);
    if (written > 0 && written + kStoredHeaderBytes < size) {
      out[0] &= 0xFE;  // the single block is not the last
      for (const auto& [closing, closingSize] :
           {std::pair{kEmptyStoredInPadding, sizeof kEmptyStoredInPadding},
            std::pair{kEmptyStoredNextByte, sizeof kEmptyStoredNextByte}}) {
        std::memcpy(out + written, closing, closingSize);
        std::memcpy(out + written + closingSize, kFinalEmptyStored, sizeof kFinalEmptyStored);
        const size_t total = written + closingSize + sizeof kFinalEmptyStored;
        size_t consumed = 0, produced = 0;
        if (libdeflate_deflate_decompress_ex(decompressor.get(), out, total, check.data(), size,
                                             &consumed, &produced) == LIBDEFLATE_SUCCESS &&
            consumed == total && produced == size && std::memcmp(check.data(), piece, size) == 0) {
          return written + closingSize;
        }
      }
    }
    // Stored: a non-final stored block, which ends on a byte boundary.
    out[0] = 0x00;
    out[1] = uint8_t(size);
    out[2] = uint8_t(size >> 8);
    out[3] = uint8_t(~size);
    out[4] = uint8_t(~size >> 8);
    std::memcpy(out + kStoredHeaderBytes, piece, size);
    return kStoredHeaderBytes + size;
  }

  size_t PieceBound(size_t size) {
    return std::max(libdeflate_deflate_compress_bound(compressor.get(), size) + sizeof kEmptyStoredNextByte +
                        sizeof kFinalEmptyStored,
                    kStoredHeaderBytes + size);
  }
};

// The band's rows filtered as DeflateBand filters them, gathered into
// pieces and deflated piece by piece; the last band ends the stream with
// an empty final block.
void DeflateBandInPieces(const uint8_t* pixels, int32_t width, int channels, int pixelStride,
                         Band* band) {
  const size_t rowBytes = size_t(width) * size_t(channels);
  PieceCoder coder;
  if (!coder.compressor || !coder.decompressor) {
    band->ok = false;
    return;
  }
  const size_t rows = size_t(band->endRow - band->firstRow);
  band->filteredBytes = rows * (rowBytes + 1);
  const size_t pieces = (band->filteredBytes + kPieceBytes - 1) / kPieceBytes;
  const size_t capacity = 8 + pieces * coder.PieceBound(kPieceBytes) + sizeof kFinalEmptyStored + 4;
  band->chunk.reset(new (std::nothrow) uint8_t[capacity]);
  if (!band->chunk) {
    band->ok = false;
    return;
  }
  uint8_t* const start = band->chunk.get() + 8;
  uint8_t* out = start;

  std::vector<uint8_t> piece(kPieceBytes), packed(pixelStride == channels ? 0 : rowBytes);
  size_t filled = 0;
  uint32_t adler = kAdlerOfNothing;
  auto flushPiece = [&] {
    adler = Adler32(adler, piece.data(), filled);
    out += coder.Encode(piece.data(), filled, out);
    filled = 0;
  };
  auto append = [&](const uint8_t* bytes, size_t size) {
    while (size > 0) {
      const size_t take = std::min(size, kPieceBytes - filled);
      std::memcpy(piece.data() + filled, bytes, take);
      filled += take;
      bytes += take;
      size -= take;
      if (filled == kPieceBytes) flushPiece();
    }
  };
  std::vector<uint8_t> row(rowBytes + 1);
  for (int32_t y = band->firstRow; y < band->endRow; ++y) {
    FilterRowSub(pixels, width, channels, pixelStride, y, &packed, &row);
    append(row.data(), row.size());
  }
  if (filled > 0) flushPiece();
  if (band->last) {
    std::memcpy(out, kFinalEmptyStored, sizeof kFinalEmptyStored);
    out += sizeof kFinalEmptyStored;
  }
  band->adler = adler;
  CloseChunk(band, size_t(out - start));
}

#endif  // ORBISFOLD_HAVE_LIBDEFLATE

std::vector<uint8_t> HeaderChunks(int32_t width, int32_t height, int channels, const PngMetadata& m) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const uint8_t kColorType[5] = {0, 0, 4, 2, 6};
  std::vector<uint8_t> ihdr;
  PutBE32(&ihdr, uint32_t(width));
  PutBE32(&ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, kColorType[channels], 0, 0, 0});
  AppendChunk(&out, "IHDR", ihdr);

  if (!m.iccProfile.empty()) {
    // iCCP: a profile name, a zero, the compression method 0, then the
    // zlib-compressed profile. It replaces sRGB and gAMA.
    uLongf size = compressBound(uLong(m.iccProfile.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, m.iccProfile.data(), uLong(m.iccProfile.size()), 6) == Z_OK) {
      const char name[] = "ICC profile";
      std::vector<uint8_t> iccp(name, name + sizeof name);  // with its zero
      iccp.push_back(0);
      iccp.insert(iccp.end(), packed.begin(), packed.begin() + long(size));
      AppendChunk(&out, "iCCP", iccp);
    }
    // The gamma beside it, as the library's writer adds it.
    uint32_t gamma = 0;
    if (m.colorSpace == "sRGB") gamma = 45455;
    else if (m.colorSpace == "Linear" || m.gamma > 0)
      gamma = uint32_t(std::lround(100000.0 / (m.colorSpace == "Linear" ? 1.0 : double(m.gamma))));
    if (gamma != 0) {
      std::vector<uint8_t> gama;
      PutBE32(&gama, gamma);
      AppendChunk(&out, "gAMA", gama);
    }
  } else if (m.colorSpace == "sRGB") {
    const uint8_t intent = 0;  // perceptual
    AppendChunk(&out, "sRGB", &intent, 1);
    std::vector<uint8_t> gama;
    PutBE32(&gama, 45455);
    AppendChunk(&out, "gAMA", gama);
  } else if (m.colorSpace == "Linear" || m.gamma > 0) {
    const double gamma = m.colorSpace == "Linear" ? 1.0 : double(m.gamma);
    std::vector<uint8_t> gama;
    PutBE32(&gama, uint32_t(std::lround(100000.0 / gamma)));
    AppendChunk(&out, "gAMA", gama);
  }

  // Other colour space names are kept as text, under the key that
  // OpenImageIO reads them back from; so is sRGB beside a profile and its
  // gamma, which would otherwise be read back as a gamma's colour space.
  if (!m.colorSpace.empty() && (m.colorSpace != "sRGB" || !m.iccProfile.empty())) {
    const char key[] = "oiio:ColorSpace";
    std::vector<uint8_t> text(key, key + sizeof key);  // with its zero
    text.insert(text.end(), m.colorSpace.begin(), m.colorSpace.end());
    AppendChunk(&out, "tEXt", text);
  }

  if (m.xResolution != 0 || m.yResolution != 0 || m.pixelAspect != 0 || !m.resolutionUnit.empty()) {
    // pHYs holds pixels per metre, or only the aspect ratio without a
    // unit. As the library's writer fills it: a pixel aspect ratio, when
    // given, decides the vertical resolution (or the horizontal one, when
    // only that is missing), a missing resolution is 100, and the values
    // are cut to whole pixels in single precision.
    const std::string& unit = m.resolutionUnit;
    float scale = 1;
    uint8_t perMetre = 0;
    if (strcasecmp(unit.c_str(), "meter") == 0 || strcasecmp(unit.c_str(), "m") == 0) {
      perMetre = 1;
    } else if (strcasecmp(unit.c_str(), "cm") == 0) {
      perMetre = 1;
      scale = 100;
    } else if (strcasecmp(unit.c_str(), "inch") == 0 || strcasecmp(unit.c_str(), "in") == 0) {
      perMetre = 1;
      scale = float(100.0 / 2.54);
    }
    float x = m.xResolution, y = m.yResolution;
    const float aspect = m.pixelAspect != 0 ? m.pixelAspect : 1.0f;
    if (m.pixelAspect != 0) (x != 0 ? y : x) = 0;
    if (x == 0 && y == 0) {
      x = 100;
      y = x * aspect;
    } else if (x == 0) {
      x = y / aspect;
    } else if (y == 0) {
      y = x * aspect;
    }
    // (A value the field cannot hold, negative or not a number, is held
    // at its nearest end.)
    auto pixelsPerUnit = [scale](float value) {
      const float v = value * scale;
      return !(v > 0) ? 0u : v >= 4294967040.0f ? 4294967040u : uint32_t(v);
    };
    std::vector<uint8_t> phys;
    PutBE32(&phys, pixelsPerUnit(x));
    PutBE32(&phys, pixelsPerUnit(y));
    phys.push_back(perMetre);
    AppendChunk(&out, "pHYs", phys);
  }
  if (m.hasTime) {
    const uint8_t time[7] = {uint8_t(m.year >> 8), uint8_t(m.year), m.month, m.day, m.hour, m.minute, m.second};
    AppendChunk(&out, "tIME", time, sizeof time);
  }
  for (const auto& [keyword, text] : m.texts) {
    std::vector<uint8_t> chunk(keyword.begin(), keyword.end());
    chunk.push_back(0);
    chunk.insert(chunk.end(), text.begin(), text.end());
    AppendChunk(&out, "tEXt", chunk);
  }
  return out;
}

}  // namespace

bool WriteFastPng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int channels, int pixelStride, const PngMetadata& metadata, int level,
                  std::string* error) {
  if (channels < 1 || channels > 4 || pixelStride < channels || width <= 0 || height <= 0) {
    *error = "the fast PNG writer takes 1 to 4 channels";
    return false;
  }
  const size_t filteredRow = size_t(width) * size_t(channels) + 1;
  const unsigned cores = unsigned(ProcessorsOfProcess());
  const size_t byBytes = std::max<size_t>(1, filteredRow * size_t(height) / kMinBandBytes);
  // No band may pass zlib's 32-bit counts, whatever the core count.
  const size_t bySize = filteredRow * size_t(height) / kMaxBandBytes + 1;
  const int32_t bandCount = int32_t(std::min<size_t>(
      std::max(bySize, std::min<size_t>({size_t(cores), size_t(kMaxThreads), byBytes})), size_t(height)));

  std::vector<Band> bands(static_cast<size_t>(bandCount));
  for (int32_t b = 0; b < bandCount; ++b) {
    bands[size_t(b)].firstRow = int32_t(int64_t(height) * b / bandCount);
    bands[size_t(b)].endRow = int32_t(int64_t(height) * (b + 1) / bandCount);
    bands[size_t(b)].last = b + 1 == bandCount;
  }
  // No exception leaves a band's work: a worker thread that threw would
  // end the process with the temporary file left behind.
  std::atomic<bool> outOfMemory{false};
  auto deflateBand = [&](Band* band) noexcept {
    try {
#ifdef ORBISFOLD_HAVE_LIBDEFLATE
      // The pieces are deflated at the fastest level; other levels go
      // through zlib as they are asked for.
      if (level == 1) {
        DeflateBandInPieces(pixels, width, channels, pixelStride, band);
        return;
      }
#endif
      DeflateBand(pixels, width, channels, pixelStride, level, band);
    } catch (...) {
      band->ok = false;
      outOfMemory = true;
    }
  };
  // Bands whose thread cannot be had (a process limit, no address space
  // for its stack) are deflated here, after the first.
  std::vector<std::thread> workers;
  size_t started = 1;
  try {
    for (; started < bands.size(); ++started) workers.emplace_back(deflateBand, &bands[started]);
  } catch (...) {
  }
  deflateBand(&bands[0]);
  for (size_t b = started; b < bands.size(); ++b) deflateBand(&bands[b]);
  for (std::thread& worker : workers) worker.join();

  uint32_t adler = kAdlerOfNothing;
  for (const Band& band : bands) {
    if (!band.ok) {
      *error = outOfMemory ? "not enough memory to encode the PNG file" : "the PNG encoder failed";
      return false;
    }
    adler = uint32_t(adler32_combine(adler, band.adler, z_off_t(band.filteredBytes)));
  }

  std::vector<uint8_t> head = HeaderChunks(width, height, channels, metadata);
  // The zlib stream's two header bytes (deflate, 32K window, fastest
  // compression level class; the check bits make 0x7801 divisible by 31)
  // and its closing checksum get IDAT chunks of their own around the bands.
  const uint8_t zlibHeader[2] = {0x78, 0x01};
  AppendChunk(&head, "IDAT", zlibHeader, 2);
  std::vector<uint8_t> tail;
  std::vector<uint8_t> checksum;
  PutBE32(&checksum, adler);
  AppendChunk(&tail, "IDAT", checksum);
  AppendChunk(&tail, "IEND", nullptr, 0);

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
  for (const Band& band : bands)
    ok = ok && std::fwrite(band.chunk.get(), 1, band.chunkBytes, file.get()) == band.chunkBytes;
  ok = ok && std::fwrite(tail.data(), 1, tail.size(), file.get()) == tail.size();
  FILE* raw = file.release();
  ok = (std::fclose(raw) == 0) && ok;
  if (!ok) *error = std::strerror(errno);
  return ok;
}
