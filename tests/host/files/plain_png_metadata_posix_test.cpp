// The command reads plain PNG files itself and leaves every other file to
// the picture library. Both must describe a file alike: the same document
// and the same carried attributes, byte for byte, or a texture written
// from a PNG would carry other metadata than one written from the same
// file read by the library. Each file below is read both ways.
//
// Linux only: the picture library (OpenImageIO has no MinGW build) and the
// command's readers in one process.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_file.h"
#include "host/files/image_io.h"
#include "host/files/picture_library_loader.h"
#include "host/files/png_reader.h"

namespace {

// Builds small PNG files in memory and checks that the command's reading and the picture library's
// agree on each. Chunk frames a payload, PngFile sets the extra chunks between header and pixel
// data, and ExpectAlike writes the bytes to a scratch file, reads it both ways and compares
// document, warnings and metadata. One test walks the table in Cases, the other a list of gAMA
// values. Numbers go through Append32, highest byte first, as PNG stores them.
void Append32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(value >> shift));
}

// The type must have four characters, since exactly four are copied from it.
std::string Chunk(const char* type, const std::string& data) {
  std::string chunk;
  Append32(&chunk, uint32_t(data.size()));
  chunk.append(type, 4);
  chunk += data;
  // The checksum covers type and data but not the length, hence the skip of 4 bytes. For an empty
  // chunk such as IEND it is taken over the four type bytes alone.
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

std::string Deflated(const std::string& text) {
  // compressBound gives the worst case, and compress then sets size to the bytes it really wrote.
  // Without the resize below, the chunk would end in stray zero bytes.
  uLongf size = compressBound(uLong(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
  out.resize(size);
  return out;
}

std::string Chromaticities(uint32_t wx, uint32_t wy, uint32_t rx, uint32_t ry, uint32_t gx, uint32_t gy, uint32_t bx,
                           uint32_t by) {
  // The order is that of cHRM: white point, red, green, blue, x before y. Values are stored times
  // 100000, so 31270 stands for 0.3127.
  return Be32(wx) + Be32(wy) + Be32(rx) + Be32(ry) + Be32(gx) + Be32(gy) + Be32(bx) + Be32(by);
}

// A colour profile of the class and colour space, with one tag.
std::string Profile(const char* deviceClass, const char* colorSpace) {
  // 132 bytes of header and tag count, one tag entry of 12, and 20 bytes of tag data make 164. The
  // data therefore starts at 132 + 12 = 144, the offset written into the entry below; change one
  // and the other must follow.
  std::string profile(132 + 12 + 20, '\0');
  // Overwrites as many bytes as it is given, so the profile keeps its length and all fields not
  // set stay zero.
  auto put = [&profile](size_t at, const std::string& bytes) { profile.replace(at, bytes.size(), bytes); };
  put(0, Be32(uint32_t(profile.size())));
  put(12, deviceClass);
  put(16, colorSpace);
  put(20, "XYZ ");
  put(36, "acsp");
  // Fixed point with 16 fraction bits: 63190 / 65536 is about 0.9642, and 65536 is 1.
  put(68, Be32(63190) + Be32(65536) + Be32(54061));  // the D50 white
  put(128, Be32(1));
  put(132, "desc" + Be32(144) + Be32(20));
  put(144, "desc");
  return profile;
}

std::string ProfileChunk(const std::string& profile) {
  // The 13 bytes are the 11 of the name, the zero that ends it, and the compression method 0. The
  // length is spelled out because a string made from the bare literal would stop at the first
  // zero.
  return std::string("ICC profile\0\0", 13) + Deflated(profile);
}

// Exif data (little-endian TIFF) with one entry: the orientation.
std::string ExifOrientation(uint16_t orientation) {
  // The 18 bytes are the 8-byte TIFF header, an entry count of 1, and the entry's tag 0x0112, type
  // 3 (16-bit) and value count 1, low byte first.
  std::string exif("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
  // Only the low byte is kept, enough for orientations 1 to 8. The seven zeros after it fill the
  // 4-byte value field and give a next-directory offset of 0, which ends the list.
  exif += char(orientation);
  exif += std::string(7, '\0');
  return exif;
}

struct ExtraChunk {
  const char* type;
  // A string with its own length, because many payloads hold zero bytes.
  std::string data;
};

// A 5 x 3 picture of the colour type, every sample telling where it is,
// with the given chunks between the header and the data.
std::string PngFile(uint8_t colorType, const std::vector<ExtraChunk>& extra) {
  // Meant for colour types 0, 2, 4 and 6; any other value would be laid out with four channels.
  const int channels = colorType == 0 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
  const int width = 5, height = 3;
  std::string rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(char(y % 5));  // each row a different filter type
    // These are the filtered bytes, so only the first row shows them as pixel values. In the
    // second row (type 1, difference to the left) an RGB file stores 40, 47, 54, 61, and the
    // second pixel's red becomes 61 + 40 = 101.
    for (int i = 0; i < width * channels; ++i) rows.push_back(char(y * 40 + i * 7));
  }
  std::vector<Bytef> compressed(compressBound(uLong(rows.size())));
  uLongf size = uLongf(compressed.size());
  compress(compressed.data(), &size, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
  std::string header = Be32(width) + Be32(height);
  // 8 bits per sample, the colour type, then zeros for compression, filter method and no
  // interlacing.
  header += {char(8), char(colorType), 0, 0, 0};
  std::string file = "\x89PNG\r\n\x1a\n";
  file += Chunk("IHDR", header);
  // The chunks keep the order of the table, which matters where one type comes twice, as with the
  // two gammas.
  for (const ExtraChunk& chunk : extra) file += Chunk(chunk.type, chunk.data);
  file += Chunk("IDAT", std::string(reinterpret_cast<const char*>(compressed.data()), size));
  file += Chunk("IEND", "");
  return file;
}

// Unit 1 means per metre, so 2835 is 2835 x 0.0254, about 72 per inch. Unit 0 gives a ratio only:
// 2 and 1 describe pixels of unequal sides.
std::string Phys(uint32_t x, uint32_t y, uint8_t unit) { return Be32(x) + Be32(y) + std::string(1, char(unit)); }

struct Case {
  const char* reason;
  uint8_t colorType;
  std::vector<ExtraChunk> chunks;
  bool plainReader;  // the plain reader takes it (the command may still pass it on)
};

const std::vector<Case>& Cases() {
  // Payloads with zero bytes need an explicit length that matches the literal; count again after
  // editing one. The RGBA file's transparent colour 40, 47, 54 is that of the first pixel in its
  // second row. Only the RGB file whose tRNS holds 2 bytes instead of 6 is expected to be turned
  // down by the plain reader.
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
      {"the keywords other formats name otherwise", 2,
       {{"tEXt", std::string("Description\0a can", 17)}, {"tEXt", std::string("author\0me", 9)},
        {"tEXt", std::string("Title\0label", 11)}, {"tEXt", std::string("Comment\0first", 13)},
        {"tEXt", std::string("Comment\0second", 14)}},
       true},
      {"compressed and international text", 0,
       {{"zTXt", std::string("Comment\0\0", 9) + Deflated("packed words")},
        {"iTXt", std::string("Legende\0\0\0de\0Legende\0Worte", 26)},
        {"iTXt", std::string("Packed\0\1\0\0\0", 11) + Deflated("more words")}},
       true},
      {"text that ends at a zero byte, and a keyword alone", 2,
       {{"tEXt", std::string("Note\0before\0after", 17)}, {"tEXt", "Keyword"}},
       true},
      {"a text time overrides the tIME chunk", 2,
       {{"tIME", std::string("\x07\xe4\x01\x02\x03\x04\x05", 7)}, {"tEXt", std::string("DateTime\0yesterday", 18)}},
       true},
      {"text named like a carried attribute", 2, {{"tEXt", std::string("XResolution\0 12", 15)}}, true},
      {"text named like a carried attribute in another case", 2,
       {{"tEXt", std::string("xresolution\0 12", 15)}, {"pHYs", Phys(2835, 2835, 1)}}, true},
      {"the colour space as text, as the library writes it", 2,
       {{"gAMA", Be32(45455)}, {"sRGB", std::string(1, '\0')},
        {"cHRM", Chromaticities(31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)},
        {"tEXt", std::string("oiio:ColorSpace\0sRGB", 20)}},
       true},
      {"a colour space as text overrides a gamma's", 2,
       {{"gAMA", Be32(45455)}, {"tEXt", std::string("oiio:ColorSpace\0Gamma1.8", 24)}}, true},
      {"a keyword with two spaces", 2, {{"tEXt", std::string("Two  spaces\0x", 13)}}, true},
      {"gamma of its own", 2, {{"gAMA", Be32(45455)}}, true},
      {"gamma of its own with text", 6, {{"gAMA", Be32(55555)}, {"tEXt", std::string("Software\0me", 11)}}, true},
      {"linear gamma", 2, {{"gAMA", Be32(100000)}}, true},
      {"gamma out of range", 2, {{"gAMA", Be32(10)}}, true},
      {"two gammas", 2, {{"gAMA", Be32(100000)}, {"gAMA", Be32(45455)}}, true},
      {"sRGB chromaticities beside a gamma", 2,
       {{"gAMA", Be32(45455)}, {"cHRM", Chromaticities(31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)}},
       true},
      {"other chromaticities beside sRGB", 2,
       {{"sRGB", std::string(1, '\0')}, {"cHRM", Chromaticities(31270, 32900, 70000, 30000, 20000, 70000, 15000, 6000)}},
       true},
      {"an RGB colour profile", 2, {{"iCCP", ProfileChunk(Profile("mntr", "RGB "))}}, true},
      {"a colour profile beside a gamma", 2, {{"gAMA", Be32(45455)}, {"iCCP", ProfileChunk(Profile("mntr", "RGB "))}}, true},
      {"Exif data", 6, {{"eXIf", ExifOrientation(6)}}, true},
      {"an XMP packet", 2,
       {{"iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) +
                     "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                     "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>image/png</dc:format>"
                     "</rdf:Description></rdf:RDF></x:xmpmeta>"}},
       true},
      // The first row is stored unfiltered: its second gray pixel is 7, its
      // first RGB pixel 0, 7, 14.
      {"a transparent gray", 0, {{"tRNS", std::string("\0\x07", 2)}}, true},
      {"a transparent RGB colour", 2, {{"tRNS", std::string("\0\0\0\x07\0\x0e", 6)}}, true},
      {"a transparent colour no pixel has", 2, {{"tRNS", std::string("\x01\0\0\x07\0\x0e", 6)}}, true},
      {"a transparent colour beside a transparency plane", 6, {{"tRNS", std::string("\0\x28\0\x2f\0\x36", 6)}}, true},
      {"a transparent colour of the wrong size", 2, {{"tRNS", std::string("\0\x28", 2)}}, false},
      {"chunks the library does not report", 2,
       {{"sBIT", "\5\6\5"}, {"bKGD", std::string("\0\1\0\2\0\3", 6)}, {"oFFs", Be32(10) + Be32(20) + std::string(1, '\0')}},
       true},
  };
  return cases;
}

std::string ScratchFile(const std::string& bytes) { return ScratchPngFile(bytes); }

// The command's reading of `bytes` against the library's.
void ExpectAlike(const PictureLibrary* library, const std::string& bytes, bool plainReader) {
  std::string error;
  const std::string path = ScratchFile(bytes);
  PlainPng plain;
  std::string plainError;
  // Checks the plain reader on its own. Since the command can fall back on the library, a file
  // wrongly turned down could still compare equal below and go unnoticed.
  EXPECT_EQ(ReadPlainPng(path, &plain, &plainError) == FastPngResult::Read, plainReader) << plainError;

  Document ours, theirs;
  PictureMetadata ourMetadata, theirMetadata;
  std::vector<std::string> ourWarnings, theirWarnings;
  // A failed ASSERT leaves only this function, so the callers' loops go on with the next file.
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
  EXPECT_EQ(ourMetadata.orientation, theirMetadata.orientation);
  // The loop below indexes both lists by the same position, so unequal lengths must stop here. It
  // also means that the order of the attributes has to agree, not just their content.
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

TEST(PlainPngMetadataTest, CommandAndLibraryDescribeEveryFileAlike) {
  std::string error;
  const PictureLibrary* library = LoadPictureLibrary(&error);
  // ExpectAlike calls through this pointer, so the test must not go on without a library.
  ASSERT_NE(library, nullptr) << error;
  for (const Case& c : Cases()) {
    // The comparisons fail on lines inside ExpectAlike; the trace tells which file was being read.
    SCOPED_TRACE(c.reason);
    ExpectAlike(library, PngFile(c.colorType, c.chunks), c.plainReader);
  }
}

// The colour space named after a gamma rounds it: values on either side
// of the roundings, the common ones, the ends of the range.
TEST(PlainPngMetadataTest, EveryGammaIsNamedAsTheLibraryNamesIt) {
  std::string error;
  const PictureLibrary* library = LoadPictureLibrary(&error);
  ASSERT_NE(library, nullptr) << error;
  // gAMA holds the exponent times 100000: 45455 is 0.45455, the inverse of about 2.2, and 100000
  // is linear. The values lie closest together around these two, where a rounding difference
  // between the readers would show.
  std::vector<uint32_t> values = {16,     17,     1000,   10000,  31831,  40000,  45000,  45454, 45455,
                                  45456,  55555,  99499,  99500,  99501,  99999,  100000, 100001, 100499,
                                  100500, 100501, 101000, 200000, 250000, 1234567, 625000000};
  // Adds 36 values from 20000 to 297165; the uneven step keeps them off round numbers.
  for (uint32_t v = 20000; v < 300000; v += 7919) values.push_back(v);
  for (uint32_t value : values) {
    SCOPED_TRACE("gAMA " + std::to_string(value));
    // The gamma is the sole extra chunk, so no sRGB, profile or text can decide the colour space
    // instead.
    ExpectAlike(library, PngFile(2, {{"gAMA", Be32(value)}}), true);
  }
}

}  // namespace
