// Picture files for the tests, through OpenImageIO (every format the
// picture library knows).
#include <OpenImageIO/imageio.h>

#include "cli_support.h"

// A Picture holds interleaved 8-bit samples, which the writers store as they are or widen to 16
// bits or float, and ReadPicture brings any depth back to 8 bits. Both directions ask the library
// to leave alpha unmultiplied, and reading also asks for raw colour, so tests compare stored
// values and not converted ones. The writers stop at a failed assertion; the reader, which returns
// a value, records a failure and gives back an empty picture.
bool HavePictureLibrary() { return true; }

// The library picks the file format from the path's extension. Bit depths other than 16 and 32 are
// written as 8.
void WritePicture(const std::string& path, const Picture& picture, bool cmyk, int bits) {
  const OIIO::TypeDesc format = bits == 16   ? OIIO::TypeDesc::UINT16
                               : bits == 32 ? OIIO::TypeDesc::FLOAT
                                            : OIIO::TypeDesc::UINT8;
  OIIO::ImageSpec spec(picture.width, picture.height, picture.channels, format);
  // Without this the library takes the samples as multiplied by alpha and divides them for formats
  // that store plain alpha.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  if (cmyk) {
    spec.channelnames = {"C", "M", "Y", "K"};
    // With four channels the spec takes the last as alpha by default, which here is black ink.
    spec.alpha_channel = -1;
    spec.attribute("tiff:ColorSpace", "CMYK");
    spec.attribute("oiio:RawColor", 1);
  } else if (picture.channels == 2 || picture.channels == 4) {
    spec.alpha_channel = picture.channels - 1;
  }
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output) << OIIO::geterror();
  ASSERT_TRUE(output->open(path, spec)) << output->geterror();
  if (bits == 32) {
    std::vector<float> real(picture.pixels.begin(), picture.pixels.end());
    // Full scale maps to full scale: 255 becomes 1.0.
    for (float& v : real) v /= 255.0f;
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, real.data()));
  } else if (bits == 16) {
    std::vector<uint16_t> wide(picture.pixels.begin(), picture.pixels.end());
    // 257 repeats the byte in both halves, so 0xAB becomes 0xABAB and 255 becomes 65535.
    for (uint16_t& v : wide) v = uint16_t(v * 257);
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT16, wide.data()));
  } else {
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, picture.pixels.data()));
  }
  ASSERT_TRUE(output->close());
}

// The filter is PNG's own number, 0 to 4; 3, the average filter, gives the flag 64.
void WritePngWithFilter(const std::string& path, const Picture& picture, int filter) {
  OIIO::ImageSpec spec(picture.width, picture.height, picture.channels, OIIO::TypeDesc::UINT8);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  spec.attribute("png:filter", 8 << filter);  // the library's flags: 8 none ... 128 Paeth
  if (picture.channels == 2 || picture.channels == 4) spec.alpha_channel = picture.channels - 1;
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output && output->open(path, spec));
  ASSERT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, picture.pixels.data()));
  ASSERT_TRUE(output->close());
}

Picture ReadPicture(const std::string& path) {
  Picture picture;
  OIIO::ImageSpec config;
  // Asks for the samples as stored; otherwise CMYK could arrive converted to RGB.
  config.attribute("oiio:RawColor", 1);
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    ADD_FAILURE() << "cannot read " << path << ": " << OIIO::geterror();
    return picture;
  }
  const OIIO::ImageSpec& spec = input->spec();
  picture.width = spec.width;
  picture.height = spec.height;
  picture.channels = spec.nchannels;
  picture.channelNames = spec.channelnames;
  picture.colorSpace = spec.get_string_attribute("oiio:ColorSpace");
  if (spec.get_string_attribute("tiff:ColorSpace") == "CMYK") picture.colorSpace = "CMYK";
  // The cast comes first so that the whole product is computed in size_t, not int.
  picture.pixels.resize(size_t(spec.width) * spec.height * spec.nchannels);
  EXPECT_TRUE(input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, picture.pixels.data()));
  return picture;
}

