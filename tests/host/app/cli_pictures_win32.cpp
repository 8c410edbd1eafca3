// Picture files for the tests in the Windows build, which has no picture
// library: PNG only (gray, gray and alpha, RGB, RGBA; 8 or 16 bits), coded
// here over zlib, apart from the command's own PNG code it checks.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "cli_support.h"

namespace {

// PNG files are written and read here byte by byte, with zlib doing the packing and the checksums.
// WritePng widens and filters each row, packs them all together and wraps the result in chunks;
// ReadPicture goes the same way back. Both keep the unfiltered row above in a second buffer, so
// rows must be handled from top to bottom. Samples widened to 16 bits come back as the same 8-bit
// values. A picture or file outside the handled kinds is reported as a test failure.
const char kSignature[] = "\x89PNG\r\n\x1a\n";

// Highest byte first, as PNG stores its numbers: 258 becomes 0, 0, 1, 2.
void PutBig32(std::string* bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes->push_back(char(value >> shift));
}

// Each char goes through uint8_t first, because a signed char of 0x80 or more would spread its
// sign over the higher bytes. The caller makes sure that four bytes follow the offset.
uint32_t Big32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

void PutChunk(std::string* file, const char* type, const std::string& data) {
  PutBig32(file, uint32_t(data.size()));
  const std::string typed = std::string(type, 4) + data;
  *file += typed;
  PutBig32(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// PNG's codes do not follow the channel count: gray is 0, gray with alpha 4, RGB 2, RGBA 6. Other
// counts would also give 6, so WritePng checks the range first.
int ColourType(int channels) { return channels == 1 ? 0 : channels == 2 ? 4 : channels == 3 ? 2 : 6; }

// Picks the neighbour closest to left + above - corner. With 10, 20 and 12 the estimate is 18, the
// distances are 8, 2 and 6, and the result is 20. Ties go to left, then above; writer and reader
// must break them alike or the rows decode wrongly.
int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool HavePictureLibrary() { return false; }

namespace {

// The one filter number, 0 to 4, is used for each row of the file.
void WritePng(const std::string& path, const Picture& picture, int bits, int filter) {
  ASSERT_TRUE(picture.channels >= 1 && picture.channels <= 4) << path;
  const size_t sampleBytes = bits == 16 ? 2 : 1;
  const size_t pixelBytes = sampleBytes * size_t(picture.channels);
  const size_t rowBytes = size_t(picture.width) * pixelBytes;
  std::string raw;
  raw.reserve((rowBytes + 1) * picture.height);
  // The row above the first one counts as zeros, which the filters rely on.
  std::vector<uint8_t> previous(rowBytes, 0), row(rowBytes);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* source = picture.pixels.data() + size_t(y) * picture.width * picture.channels;
    for (size_t i = 0; i < size_t(picture.width) * picture.channels; ++i) {
      // 16 bits: the 8-bit value scaled, as the library's writer does.
      if (bits == 16) row[2 * i] = row[2 * i + 1] = source[i];
      else row[i] = source[i];
    }
    raw.push_back(char(filter));
    for (size_t i = 0; i < rowBytes; ++i) {
      // Left, above and corner neighbours, taken a whole pixel back so that a byte is compared
      // with the same byte of the same channel. Left of the first pixel they are zero.
      const int a = i >= pixelBytes ? row[i - pixelBytes] : 0, b = previous[i],
                c = i >= pixelBytes ? previous[i - pixelBytes] : 0;
      const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                            : filter == 4 ? PaethPredictor(a, b, c) : 0;
      // The difference wraps modulo 256: 3 with a prediction of 250 is stored as 9, and the
      // reader's 9 + 250 = 259 gives 3 again.
      raw.push_back(char(row[i] - predicted));
    }
    // Keeps the unfiltered row for the next turn; the old buffer that comes back is overwritten in
    // full.
    previous.swap(row);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6),
            Z_OK);
  // compress2 took packedSize as the room available and set it to the bytes used, so the spare end
  // is cut off here.
  packed.resize(packedSize);
  std::string header;
  PutBig32(&header, uint32_t(picture.width));
  PutBig32(&header, uint32_t(picture.height));
  header += char(bits == 16 ? 16 : 8);
  header += char(ColourType(picture.channels));
  header += std::string(3, '\0');  // deflate, adaptive filters, no interlacing
  std::string file(kSignature, 8);
  PutChunk(&file, "IHDR", header);
  PutChunk(&file, "IDAT", packed);
  PutChunk(&file, "IEND", "");
  WriteFileBytes(path, file);
}

}  // namespace

void WritePicture(const std::string& path, const Picture& picture, bool cmyk, int bits) {
  // A fatal assertion returns from this function, so nothing is written for a kind of file that is
  // refused.
  ASSERT_FALSE(NeedsPictureLibrary(path) || cmyk || bits == 32)
      << path << ": only 8- and 16-bit PNG files can be made without the picture library";
  WritePng(path, picture, bits == 16 ? 16 : 8, 0);
}

void WritePngWithFilter(const std::string& path, const Picture& picture, int filter) {
  WritePng(path, picture, 8, filter);
}

Picture ReadPicture(const std::string& path) {
  Picture picture;
  const std::string file = ReadFileBytes(path);
  if (file.size() < 8 || file.compare(0, 8, kSignature, 8) != 0) {
    ADD_FAILURE() << "cannot read " << path << ": not a PNG file (the Windows build reads PNG only)";
    return picture;
  }
  int depth = 0, colourType = -1, interlace = 0;
  std::string packed;
  // A chunk has 12 bytes besides its data: length, type and checksum. The condition makes sure
  // they are there before the length is read.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = Big32(file, at);
    // A chunk that claims more than the file holds ends the walk; what was gathered so far is
    // judged below.
    if (at + 12 + length > file.size()) break;
    const std::string type = file.substr(at + 4, 4), data = file.substr(at + 8, length);
    if (type == "IHDR" && length >= 13) {
      picture.width = int(Big32(data, 0));
      picture.height = int(Big32(data, 4));
      depth = uint8_t(data[8]);
      colourType = uint8_t(data[9]);
      interlace = uint8_t(data[12]);
    } else if (type == "IDAT") {
      // The data may be split over several chunks, which together form one zlib stream, so they
      // are joined before unpacking.
      packed += data;
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  static const std::vector<std::string> kNames[] = {{"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
  // The reverse of ColourType. A palette picture, or a file without a header chunk (still -1),
  // gives 0 and is refused before the count is used as an index.
  picture.channels = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
  if (picture.channels == 0 || (depth != 8 && depth != 16) || interlace != 0) {
    ADD_FAILURE() << "cannot read " << path << ": colour type " << colourType << ", " << depth
                  << " bits, interlacing " << interlace << " (only plain gray, RGB and alpha here)";
    return Picture{};
  }
  picture.channelNames = kNames[picture.channels - 1];
  picture.colorSpace = "sRGB";
  const size_t pixelBytes = size_t(picture.channels) * (depth / 8);
  const size_t rowBytes = size_t(picture.width) * pixelBytes;
  // Each row has one more byte in front for its filter number: 40 x 30 in 8-bit RGB unpacks to 121
  // x 30 = 3630 bytes.
  std::string raw((rowBytes + 1) * size_t(picture.height), '\0');
  uLongf rawSize = uLongf(raw.size());
  // The size is checked as well, since a stream that is sound but too short unpacks without an
  // error.
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                 uLong(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    ADD_FAILURE() << "cannot read " << path << ": damaged picture data";
    // A fresh picture, because width, height and channels are already filled in at this point.
    return Picture{};
  }
  // Undo the row filters in place.
  std::vector<uint8_t> previous(rowBytes, 0), row(rowBytes);
  picture.pixels.resize(size_t(picture.width) * picture.height * picture.channels);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* line = reinterpret_cast<const uint8_t*>(raw.data()) + size_t(y) * (rowBytes + 1);
    const int filter = line[0];
    // Bytes must be restored from left to right: the prediction uses bytes of this row that are
    // already restored, not the filtered ones.
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= pixelBytes ? row[i - pixelBytes] : 0, b = previous[i],
                c = i >= pixelBytes ? previous[i - pixelBytes] : 0;
      const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                            : filter == 4 ? PaethPredictor(a, b, c) : 0;
      row[i] = uint8_t(line[1 + i] + predicted);
    }
    uint8_t* out = picture.pixels.data() + size_t(y) * picture.width * picture.channels;
    // Adding 32767, half the divisor, rounds to the nearest value: 128 of 65535 becomes 0 and 129
    // becomes 1. A doubled byte such as 0xABAB comes back as exactly 0xAB.
    for (size_t i = 0; i < size_t(picture.width) * picture.channels; ++i) {
      // 16 bits to 8, rounded as the library converts them.
      out[i] = depth == 8 ? row[i] : uint8_t((uint32_t(row[2 * i] << 8 | row[2 * i + 1]) * 255 + 32767) / 65535);
    }
    previous.swap(row);
  }
  return picture;
}
