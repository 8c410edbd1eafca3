// The command writes plain PNG files itself, with the metadata the picture
// carries; read back, its file must say what the picture library's own
// PNG file says of the same picture (the library's PNG writer leaves out
// attributes that are not strings, so the command's does too).
//
// Linux only: the picture library (OpenImageIO has no MinGW build) and the
// command's writer in one process.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/files/image_io.h"
#include "host/files/picture_library_loader.h"

namespace {

// A string attribute keeps its value in the text field and leaves the data bytes empty; the number
// helpers below do the reverse.
CarriedAttribute Text(const char* name, const std::string& text) { return {name, "string", text, {}}; }

// The value travels as the raw bytes of the float in the machine's own byte order, with the type
// name telling a reader how to take them; the text stays empty.
CarriedAttribute Float(const char* name, float value) {
  CarriedAttribute attribute{name, "float", "", std::vector<uint8_t>(sizeof value)};
  std::memcpy(attribute.data.data(), &value, sizeof value);
  return attribute;
}

// Same layout as Float. The parameter is int32_t so that the data is four bytes: on a
// little-endian machine 200 becomes C8 00 00 00.
CarriedAttribute Int(const char* name, int32_t value) {
  CarriedAttribute attribute{name, "int", "", std::vector<uint8_t>(sizeof value)};
  std::memcpy(attribute.data.data(), &value, sizeof value);
  return attribute;
}

// A small display profile: a valid header with an empty tag table.
CarriedAttribute Profile() {
  // An ICC header takes 128 bytes and the tag count the next four; the zero fill makes that count
  // 0.
  std::vector<uint8_t> profile(132, 0);
  // The profile's own size is a big-endian 32-bit number in bytes 0 to 3. 132 fits in the lowest
  // byte, so only the last one is set; it must change with the vector's length.
  profile[3] = 132;
  // Version 2.1: the major number in byte 8, the minor one in the high half of byte 9.
  profile[8] = 2;
  profile[9] = 0x10;
  // Three four-letter fields in one copy: device class, colour space and connection space. The
  // count of 12 drops the literal's terminating zero.
  std::memcpy(&profile[12], "mntrRGB XYZ ", 12);
  std::memcpy(&profile[36], "acsp", 4);
  // The D50 white point as big-endian 16.16 fixed-point X, Y and Z: 0xF6D6 / 65536 is about
  // 0.9642, then 1.0, then 0xD32D / 65536, about 0.8249.
  const uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::memcpy(&profile[68], d50, sizeof d50);
  // The count in the type name has to match the 132 bytes of data.
  return {"ICCProfile", "uint8[132]", "", profile};
}

struct Case {
  const char* reason;
  std::vector<CarriedAttribute> attributes;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"sRGB, the time and text under the names other formats use",
       {Text("oiio:ColorSpace", "sRGB"), Text("DateTime", "2024:05:06 07:08:09"), Text("Software", "a painter"),
        Text("Artist", "me"), Text("DocumentName", "can"), Text("ImageDescription", "the label")}},
      {"a gamma's colour space", {Text("oiio:ColorSpace", "Gamma2.2"), Float("oiio:Gamma", 2.2f)}},
      {"linear", {Text("oiio:ColorSpace", "linear"), Float("oiio:Gamma", 1.0f), Text("Comment", "flat")}},
      {"a colour profile beside camera fields",
       {Text("oiio:ColorSpace", "sRGB"), Profile(), Text("Make", "OrbisCam"), Text("IPTC:Headline", "Label")}},
      {"resolution and aspect",
       {Text("oiio:ColorSpace", "sRGB"), Float("XResolution", 300), Float("YResolution", 150),
        Text("ResolutionUnit", "inch"), Float("PixelAspectRatio", 0.5f)}},
      {"72 dots an inch", {Text("oiio:ColorSpace", "sRGB"), Float("XResolution", 72), Float("YResolution", 72),
                           Text("ResolutionUnit", "inch")}},
      {"a resolution per centimetre without a vertical one",
       {Text("oiio:ColorSpace", "sRGB"), Float("XResolution", 40), Text("ResolutionUnit", "cm")}},
      {"an aspect ratio alone", {Text("oiio:ColorSpace", "sRGB"), Float("PixelAspectRatio", 2.0f)}},
      {"numbers the format has no place for",
       {Text("oiio:ColorSpace", "sRGB"), Float("Exif:ExposureTime", 0.01f), Int("Exif:ISOSpeedRatings", 200)}},
      {"a time that is no time", {Text("oiio:ColorSpace", "sRGB"), Text("DateTime", "yesterday")}},
  };
  return cases;
}

// The process id keeps test processes running side by side apart, and the suffix separates the two
// files of one case.
std::string ScratchName(const char* what) {
  return "/tmp/orbisfold-png-writer-" + std::to_string(getpid()) + "-" + what + ".png";
}

// Each case goes through both writers with the same pixels and metadata, and the library's reader
// then reads both files, so a difference comes from the writing. A failed ASSERT ends the whole
// test, later cases included; a failed EXPECT lets it go on.
TEST(PngWriterMetadataTest, CommandAndLibraryWriteTheSameMetadata) {
  std::string error;
  const PictureLibrary* library = LoadPictureLibrary(&error);
  ASSERT_NE(library, nullptr) << error;
  Document document;
  document.width = 4;
  document.height = 3;
  document.pixels.resize(4 * 3 * 3);
  // The cast wraps modulo 256: index 28 gives 252 and index 29 gives 261 - 256 = 5.
  for (size_t i = 0; i < document.pixels.size(); ++i) document.pixels[i] = uint8_t(i * 9);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.reason);
    PictureMetadata metadata;
    metadata.formatName = "png";
    metadata.attributes = c.attributes;
    const std::string ours = ScratchName("ours"), theirs = ScratchName("theirs");
    ASSERT_TRUE(WritePicture(ours, ours, document, metadata, WriteSettings{}, &error)) << error;
    ASSERT_TRUE(library->writePicture(theirs, theirs, document, metadata, WriteSettings{}, &error)) << error;
    Document ourDocument, theirDocument;
    PictureMetadata ourRead, theirRead;
    std::vector<std::string> warnings;
    ASSERT_TRUE(library->readPicture(ours, &ourDocument, &ourRead, &warnings, &error)) << error;
    ASSERT_TRUE(library->readPicture(theirs, &theirDocument, &theirRead, &warnings, &error)) << error;
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    EXPECT_EQ(ourDocument.pixels, theirDocument.pixels);
    // The loop below indexes both lists by the length of ours, so unequal lengths have to stop the
    // test here.
    ASSERT_EQ(ourRead.attributes.size(), theirRead.attributes.size());
    // Attributes are paired by position, so their order has to agree as well.
    for (size_t i = 0; i < ourRead.attributes.size(); ++i) {
      SCOPED_TRACE(theirRead.attributes[i].name);
      EXPECT_EQ(ourRead.attributes[i].name, theirRead.attributes[i].name);
      EXPECT_EQ(ourRead.attributes[i].type, theirRead.attributes[i].type);
      EXPECT_EQ(ourRead.attributes[i].text, theirRead.attributes[i].text);
      // Numbers are compared byte for byte, with no tolerance for rounding.
      EXPECT_EQ(ourRead.attributes[i].data, theirRead.attributes[i].data);
    }
  }
}

}  // namespace
