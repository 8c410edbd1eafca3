// The command reads plain PNG files itself and leaves every other file to
// the picture library. Both must describe a file alike: the same document
// and the same carried attributes, byte for byte, or a texture written
// from a PNG would carry other metadata than one written from the same
// file read by the library. Each file below is read both ways.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/app/image_io.h"
#include "host/app/picture_library_loader.h"
#include "host/app/png_reader.h"

namespace {

void Append32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(value >> shift));
}

std::string Chunk(const char* type, const std::string& data) {
  std::string chunk;
  Append32(&chunk, uint32_t(data.size()));
  chunk.append(type, 4);
  chunk += data;
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(chunk.data() + 4),
                          uInt(chunk.size() - 4));
  Append32(&chunk, uint32_t(crc));
  return chunk;
}

std::string Be32(uint32_t value) {
  std::string out;
  Append32(&out, value);
  return out;
}

struct ExtraChunk {
  const char* type;
  std::string data;
};

// A 5 x 3 picture of the colour type, every sample telling where it is,
// with the given chunks between the header and the data.
std::string PngFile(uint8_t colorType, const std::vector<ExtraChunk>& extra) {
  const int channels = colorType == 0 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
  const int width = 5, height = 3;
  std::string rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(char(y % 5));  // each row a different filter type
    for (int i = 0; i < width * channels; ++i) rows.push_back(char(y * 40 + i * 7));
  }
  std::vector<Bytef> compressed(compressBound(uLong(rows.size())));
  uLongf size = uLongf(compressed.size());
  compress(compressed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
  std::string header = Be32(width) + Be32(height);
  header += {char(8), char(colorType), 0, 0, 0};
  std::string file = "\x89PNG\r\n\x1a\n";
  file += Chunk("IHDR", header);
  for (const ExtraChunk& chunk : extra) file += Chunk(chunk.type, chunk.data);
  file += Chunk("IDAT", std::string(reinterpret_cast<const char*>(compressed.data()), size));
  file += Chunk("IEND", "");
  return file;
}

std::string Phys(uint32_t x, uint32_t y, uint8_t unit) { return Be32(x) + Be32(y) + std::string(1, char(unit)); }

struct Case {
  const char* reason;
  uint8_t colorType;
  std::vector<ExtraChunk> chunks;
  bool plainReader;  // the plain reader takes it (the command may still pass it on)
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"plain RGB", 2, {}, true},
      {"gray", 0, {}, true},
      {"gray and alpha", 4, {}, true},
      {"RGBA with sRGB", 6, {{"sRGB", std::string(1, '\0')}}, true},
      {"sRGB wins over a gamma", 2, {{"gAMA", Be32(45455)}, {"sRGB", std::string(1, '\0')}}, true},
      {"resolution per metre", 2, {{"pHYs", Phys(2835, 2835, 1)}}, true},
      {"resolution per metre, not square", 6, {{"pHYs", Phys(3000, 1500, 1)}}, true},
      {"aspect ratio only", 2, {{"pHYs", Phys(2, 1, 0)}}, true},
      {"zero resolution", 2, {{"pHYs", Phys(0, 0, 1)}}, true},
      {"harmless text and time", 2,
       {{"tEXt", std::string("Software\0me", 11)}, {"tIME", std::string("\x07\xe4\x01\x02\x03\x04\x05", 7)}},
       true},
      // Read, but the keyword makes the command hand the file to the library.
      {"text named like a carried attribute", 2, {{"tEXt", std::string("XResolution\0 12", 15)}}, true},
      {"gamma of its own", 2, {{"gAMA", Be32(45455)}}, false},
      {"linear gamma", 2, {{"gAMA", Be32(100000)}}, false},
  };
  return cases;
}

std::string ScratchFile(const std::string& bytes) {
  char name[] = "/tmp/orbisfold-png-metadata-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* file = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return name;
}

TEST(PlainPngMetadataTest, CommandAndLibraryDescribeEveryFileAlike) {
  std::string error;
  const PictureLibrary* library = LoadPictureLibrary(&error);
  ASSERT_NE(library, nullptr) << error;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.reason);
    const std::string path = ScratchFile(PngFile(c.colorType, c.chunks));
    PlainPng plain;
    std::string plainError;
    EXPECT_EQ(ReadPlainPng(path, &plain, &plainError) == FastPngResult::Read, c.plainReader) << plainError;

    Document ours, theirs;
    PictureMetadata ourMetadata, theirMetadata;
    std::vector<std::string> ourWarnings, theirWarnings;
    ASSERT_TRUE(ReadPicture(path, &ours, &ourMetadata, &ourWarnings, &error)) << error;
    ASSERT_TRUE(library->readPicture(path, &theirs, &theirMetadata, &theirWarnings, &error)) << error;
    std::remove(path.c_str());

    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.imageMode, theirs.imageMode);
    EXPECT_EQ(ours.colorPlanes, theirs.colorPlanes);
    EXPECT_EQ(ours.hasTransparency, theirs.hasTransparency);
    EXPECT_EQ(ours.pixels, theirs.pixels);
    EXPECT_EQ(ourWarnings, theirWarnings);
    EXPECT_EQ(ourMetadata.formatName, theirMetadata.formatName);
    ASSERT_EQ(ourMetadata.attributes.size(), theirMetadata.attributes.size());
    for (size_t i = 0; i < ourMetadata.attributes.size(); ++i) {
      const CarriedAttribute& a = ourMetadata.attributes[i];
      const CarriedAttribute& b = theirMetadata.attributes[i];
      SCOPED_TRACE(b.name);
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(a.type, b.type);
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(a.data, b.data);
    }
  }
}

}  // namespace
