// The picture library's side of image_io.h: every format through
// OpenImageIO. Built into orbisfold_pictures.so, which the command opens
// when a file needs it (picture_library.h).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <OpenImageIO/imageio.h>

#include "host/files/image_io.h"
#include "host/files/input_checks.h"
#include "host/pictures/checked_output.h"
#include "host/pictures/decode_checks.h"
#include "host/pictures/picture_library.h"
#include "host/pictures/quiet_stderr.h"

namespace {

// The filter's rectangles are signed 16-bit, so no side may exceed this.
constexpr int kMaxSide = 32767;
// More planes than this do not fit the filter's per-pixel buffers.
constexpr int kMaxPlanes = 64;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool CheckFileExists(const std::string& path, const char* what, std::string* error) {
  return CheckRegularFile(path, what, error);
}

bool CheckSize(const std::string& path, const OIIO::ImageSpec& spec, std::string* error) {
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
    *error = Quoted(path) + " has no pixels (" + std::to_string(spec.width) + " x " +
             std::to_string(spec.height) + ", " + std::to_string(spec.nchannels) + " channels)";
    return false;
  }
  if (spec.width > kMaxSide || spec.height > kMaxSide) {
    *error = Quoted(path) + " is " + std::to_string(spec.width) + " x " +
             std::to_string(spec.height) + " pixels; the filter handles at most " +
             std::to_string(kMaxSide) + " pixels a side";
    return false;
  }
  if (spec.depth > 1) {
    *error = Quoted(path) + " is a volume of " + std::to_string(spec.depth) + " slices, not a picture";
    return false;
  }
  return true;
}

bool IsCmyk(const OIIO::ImageSpec& spec) {
  const std::string space = spec.get_string_attribute("oiio:ColorSpace");
  if (space == "CMYK" || spec.get_string_attribute("tiff:ColorSpace") == "CMYK" ||
      spec.get_string_attribute("jpeg:ColorSpace") == "CMYK")
    return true;
  // A separated TIFF (photometric 5) is CMYK unless its ink set says
  // otherwise; a fifth channel is its extra sample (alpha).
  if (spec.get_int_attribute("tiff:PhotometricInterpretation") == 5 && spec.get_int_attribute("tiff:InkSet", 1) != 2)
    return true;
  return spec.nchannels >= 4 && spec.channelnames.size() >= 4 && spec.channelnames[0] == "C" &&
         spec.channelnames[1] == "M" && spec.channelnames[2] == "Y" && spec.channelnames[3] == "K";
}

// Mode and planes of the document for the file's channels. A transparency
// plane is recognised only as the last channel after the colour planes.
void ChooseMode(const OIIO::ImageSpec& spec, Document* document) {
  const int channels = spec.nchannels;
  const bool lastIsAlpha =
      spec.alpha_channel == channels - 1 ||
      (!spec.channelnames.empty() && spec.channelnames.back() == "A");
  document->hasTransparency = false;
  if (IsCmyk(spec) && (channels == 4 || channels == 5)) {
    document->imageMode = plugInModeCMYKColor;
    document->colorPlanes = 4;
    // The reader marks the K plane as alpha in a four-channel CMYK file.
    document->hasTransparency = channels == 5;
  } else if (channels == 1 || (channels == 2 && lastIsAlpha)) {
    document->imageMode = plugInModeGrayScale;
    document->colorPlanes = 1;
    document->hasTransparency = channels == 2;
  } else if (channels == 3 || (channels == 4 && lastIsAlpha)) {
    document->imageMode = plugInModeRGBColor;
    document->colorPlanes = 3;
    document->hasTransparency = channels == 4;
  } else {
    document->imageMode = plugInModeMultichannel;
    document->colorPlanes = int16_t(channels);
  }
}

std::string ReaderError(OIIO::ImageInput* input) {
  std::string message = input ? input->geterror() : OIIO::geterror();
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  // The first line names the reason; the library's further lines repeat
  // it in general words ("PNG library error").
  const size_t line = message.find('\n');
  if (line != std::string::npos) message.resize(line);
  return message.empty() ? "unreadable data" : message;
}

std::unique_ptr<OIIO::ImageInput> OpenInput(const std::string& path, const char* what, std::string* error) {
  OIIO::ImageSpec config;
  // Keep CMYK as CMYK, and colour values as the file stores them (no
  // premultiplying by alpha), so the filter sees the file's own bytes.
  config.attribute("oiio:RawColor", 1);
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    *error = "cannot read " + std::string(what) + Quoted(path) + ": " + ReaderError(nullptr);
  } else if (std::string(input->format_name()) == "null") {
    // The library's stand-in format reads any name ending in .null as a
    // blank picture: that is no picture file.
    *error = "cannot read " + std::string(what) + Quoted(path) + ": it is not a picture file";
    input.reset();
  }
  return input;
}

std::string SampleKind(const OIIO::TypeDesc& format) {
  if (format.is_floating_point()) return std::to_string(format.size() * 8) + "-bit float";
  return std::to_string(format.size() * 8) + "-bit";
}

// A single value of an attribute, in the command's own form.
void CarryAttribute(const OIIO::ParamValue& value, std::vector<CarriedAttribute>* carried) {
  if (value.nvalues() != 1) return;
  CarriedAttribute attribute;
  attribute.name = value.name().string();
  attribute.type = value.type().c_str();
  if (value.type() == OIIO::TypeDesc::STRING) {
    attribute.text = value.get_string();
  } else {
    const uint8_t* bytes = static_cast<const uint8_t*>(value.data());
    attribute.data.assign(bytes, bytes + value.datasize());
  }
  carried->push_back(std::move(attribute));
}

// And back, onto the ImageSpec of a file to write.
void ApplyAttribute(const CarriedAttribute& attribute, OIIO::ImageSpec* spec) {
  const OIIO::TypeDesc type(attribute.type);
  if (type == OIIO::TypeDesc::STRING)
    spec->attribute(attribute.name, attribute.text);
  else if (type != OIIO::TypeDesc::UNKNOWN && type.size() == attribute.data.size())
    spec->attribute(attribute.name, type, attribute.data.data());
}

}  // namespace

namespace {

std::string ChannelList(const OIIO::ImageSpec& spec) {
  std::string list;
  for (const std::string& name : spec.channelnames) list += (list.empty() ? "" : ",") + name;
  return list;
}

// Every change between the file and what is baked gets a word: a colour
// model the library converted, channels that name no colour model, pages
// after the first.
void WarnOfChanges(const std::string& path, OIIO::ImageInput* input, const OIIO::ImageSpec& spec,
                   const Document& document, std::vector<std::string>* warnings) {
  if (IsCmyk(spec) && document.imageMode != plugInModeCMYKColor) {
    warnings->push_back(Quoted(path) + " is CMYK, and the picture library reads it as " +
                        std::to_string(spec.nchannels) + " channels (" + ChannelList(spec) +
                        "); those are baked");
  } else if (document.imageMode == plugInModeMultichannel) {
    warnings->push_back(Quoted(path) + " has " + std::to_string(spec.nchannels) + " channels (" +
                        ChannelList(spec) + ") of no colour model the filter knows; they are baked as " +
                        std::to_string(spec.nchannels) + " planes of a multichannel picture");
  }
  int pages = 1;
  while (pages < 1000 && input->seek_subimage(pages, 0)) ++pages;
  input->seek_subimage(0, 0);
  input->geterror();  // seeking past the last page is no error of the picture
  if (pages > 1) {
    warnings->push_back(Quoted(path) + " has " + std::string(pages >= 1000 ? "1000 or more" : std::to_string(pages)) +
                        " pages; the first is baked, the others are left out");
  }
}

// What the file says about the picture, as carried attributes: the usual
// ones first, in a fixed order (the command's own PNG reader reports them
// so), then the rest in the file's order.
void CarryAttributes(const char* formatName, const OIIO::ImageSpec& spec, bool cmyk, PictureMetadata* metadata) {
  metadata->formatName = formatName;
  metadata->orientation = spec.get_int_attribute("Orientation", 1);
  metadata->attributes.clear();
  std::vector<const OIIO::ParamValue*> values;
  for (const char* name : kCarriedAttributes)
    if (const OIIO::ParamValue* value = spec.find_attribute(name)) values.push_back(value);
  for (const OIIO::ParamValue& value : spec.extra_attribs) {
    bool listed = false;
    for (const char* name : kCarriedAttributes) listed = listed || value.name() == name;
    if (!listed) values.push_back(&value);
  }
  for (const OIIO::ParamValue* pointer : values) {
    const OIIO::ParamValue& value = *pointer;
    const std::string name = value.name().string();
    if (!DescribesThePicture(name)) continue;
    // The raw-colour reader calls CMYK a colour space; the writer is told
    // about CMYK separately.
    if (cmyk && name == "oiio:ColorSpace") continue;
    CarryAttribute(value, &metadata->attributes);
  }
}

}  // namespace

namespace library_pictures {

bool ReadPicture(const std::string& path, Document* document, PictureMetadata* metadata,
                 std::vector<std::string>* warnings, std::string* error) {
  if (!CheckFileExists(path, "the picture", error)) return false;
  const QuietStderr quiet;
  auto input = OpenInput(path, "", error);
  if (!input) return false;
  const OIIO::ImageSpec spec = input->spec();
  if (!CheckSize(path, spec, error)) return false;
  if (!CheckDecodedSize(path, input->format_name(), spec.width, spec.height, spec.nchannels, error))
    return false;
  if (spec.nchannels > kMaxPlanes) {
    *error = Quoted(path) + " has " + std::to_string(spec.nchannels) +
             " channels; the filter handles at most " + std::to_string(kMaxPlanes);
    return false;
  }
  bool mixedFormats = false;
  for (const OIIO::TypeDesc& format : spec.channelformats)
    mixedFormats = mixedFormats || format != OIIO::TypeDesc::UINT8;
  if (spec.format != OIIO::TypeDesc::UINT8 || mixedFormats) {
    warnings->push_back(Quoted(path) + " has " + SampleKind(spec.format) +
                        " samples; they are converted to 8 bits");
  }

  ChooseMode(spec, document);
  WarnOfChanges(path, input.get(), spec, *document, warnings);
  document->width = spec.width;
  document->height = spec.height;
  document->selection.clear();
  document->floatingSelection = false;
  document->pixels.resize(size_t(spec.width) * size_t(spec.height) * size_t(spec.nchannels));
  if (!input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, document->pixels.data())) {
    *error = "cannot read " + Quoted(path) + ": " + ReaderError(input.get());
    document->pixels.clear();
    return false;
  }
  if (!CheckDecodeComplete(path, input->format_name(), input.get(), error)) {
    document->pixels.clear();
    return false;
  }
  input->close();

  CarryAttributes(input->format_name(), spec, document->imageMode == plugInModeCMYKColor, metadata);
  return true;
}

bool ReadPictureMetadata(const std::string& path, PictureMetadata* metadata, std::string* error) {
  if (!CheckFileExists(path, "the picture", error)) return false;
  const QuietStderr quiet;
  auto input = OpenInput(path, "", error);
  if (!input) return false;
  CarryAttributes(input->format_name(), input->spec(), IsCmyk(input->spec()), metadata);
  return true;
}

bool ReadSelectionMask(const std::string& path, int32_t width, int32_t height,
                       std::vector<uint8_t>* mask, std::string* error) {
  if (!CheckFileExists(path, "the selection", error)) return false;
  const QuietStderr quiet;
  auto input = OpenInput(path, "the selection ", error);
  if (!input) return false;
  const OIIO::ImageSpec& spec = input->spec();
  if (spec.width != width || spec.height != height) {
    *error = "the selection " + Quoted(path) + " is " + std::to_string(spec.width) + " x " +
             std::to_string(spec.height) + " pixels, the picture " + std::to_string(width) +
             " x " + std::to_string(height);
    return false;
  }
  if (!CheckDecodedSize(path, input->format_name(), width, height, 1, error)) return false;
  mask->resize(size_t(width) * size_t(height));
  if (!input->read_image(0, 0, 0, 1, OIIO::TypeDesc::UINT8, mask->data())) {
    *error = "cannot read the selection " + Quoted(path) + ": " + ReaderError(input.get());
    return false;
  }
  return CheckDecodeComplete(path, input->format_name(), input.get(), error);
}

bool OutputFormatKnown(const std::string& path, std::string* error) {
  auto output = OIIO::ImageOutput::create(path);
  // The library's stand-in format writes nothing at all.
  if (output && std::string(output->format_name()) == "null") output.reset();
  if (!output) {
    *error = "cannot write " + Quoted(path) + ": no known picture format has its extension";
    OIIO::geterror();  // drop the library's own message
    return false;
  }
  return true;
}

bool CheckOutputFormat(const std::string& path, const Document& document,
                       std::vector<std::string>* warnings, std::string* error) {
  auto output = OIIO::ImageOutput::create(path);
  if (!output) return OutputFormatKnown(path, error);
  const std::string format = output->format_name();
  if (document.imageMode == plugInModeCMYKColor && format != "tiff") {
    *error = "the picture is CMYK and " + format + " cannot hold CMYK: write a .tif file";
    return false;
  }
  if (document.planes() > 4 && format != "tiff" && format != "openexr" && format != "psd") {
    *error = "the picture has " + std::to_string(document.planes()) + " planes and " + format +
             " cannot hold them: write a .tif file";
    return false;
  }
  if (document.hasTransparency && !output->supports("alpha")) {
    warnings->push_back(format + " cannot hold transparency; the transparency plane is left out of " +
                        Quoted(path));
  }
  return true;
}

}  // namespace library_pictures

namespace {

std::vector<std::string> ChannelNames(const Document& document) {
  std::vector<std::string> names;
  switch (document.imageMode) {
    case plugInModeGrayScale: names = {"Y"}; break;
    case plugInModeRGBColor: names = {"R", "G", "B"}; break;
    case plugInModeCMYKColor: names = {"C", "M", "Y", "K"}; break;
    default:
      for (int p = 0; p < document.colorPlanes; ++p) names.push_back("channel" + std::to_string(p));
  }
  if (document.hasTransparency) names.push_back("A");
  return names;
}


}  // namespace

namespace library_pictures {

bool WritePicture(const std::string& filePath, const std::string& formatPath,
                  const Document& document, const PictureMetadata& metadata,
                  const WriteSettings& settings, std::string* error) {
  auto output = OIIO::ImageOutput::create(formatPath);
  if (!output) return OutputFormatKnown(formatPath, error);
  const std::string format = output->format_name();

  // Formats without alpha get the colour planes only.
  const bool keepAlpha = document.hasTransparency && output->supports("alpha");
  const int channels = document.colorPlanes + (keepAlpha ? 1 : 0);

  OIIO::ImageSpec spec(document.width, document.height, channels, OIIO::TypeDesc::UINT8);
  std::vector<std::string> names = ChannelNames(document);
  names.resize(size_t(channels));
  spec.channelnames = names;
  spec.alpha_channel = keepAlpha ? channels - 1 : -1;
  for (const CarriedAttribute& attribute : metadata.attributes) ApplyAttribute(attribute, &spec);
  // The colour values are the file's own, not premultiplied: write them as
  // they are.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  if (document.imageMode == plugInModeCMYKColor) {
    spec.attribute("tiff:ColorSpace", "CMYK");
    spec.attribute("oiio:RawColor", 1);
  }
  if (format == "png") {
    // Deflate level 1 without row filters is several times faster than the
    // library's default and still shrinks flat texture areas well.
    const int level = settings.compression >= 0 ? settings.compression : 1;
    spec.attribute("png:compressionLevel", level);
    // Filters cost time; they pay off only when asked for small files.
    spec.attribute("png:filter", settings.compression >= 0 ? 0 : 8);
  } else if ((format == "jpeg" || format == "webp") && settings.quality > 0) {
    spec.attribute("Compression", format + ":" + std::to_string(settings.quality));
  } else if (format == "tiff") {
    const int level = settings.compression >= 0 ? settings.compression : 1;
    spec.attribute("compression", level == 0 ? std::string("none") : "zip");
    if (level > 0) spec.attribute("tiff:zipquality", level);
  }

  // Every write is checked: through a checked file where the format takes
  // one, else by reading the finished file back.
  std::string why;
  std::unique_ptr<CheckedOutputFile> checked;
  // The TIFF writer of this library release leaves out the directory's
  // required fields when it writes through a proxy: TIFF files are read
  // back instead.
  if (output->supports("ioproxy") && format != "tiff") {
    checked = CheckedOutputFile::Open(filePath, &why);
    if (!checked || !output->set_ioproxy(checked.get())) {
      *error = "cannot write " + Quoted(formatPath) + ": " + (why.empty() ? output->geterror() : why);
      return false;
    }
  }
  if (!output->open(filePath, spec)) {
    *error = "cannot write " + Quoted(formatPath) + ": " + output->geterror();
    return false;
  }
  const OIIO::stride_t pixelStride = OIIO::stride_t(document.planes());
  if (!output->write_image(OIIO::TypeDesc::UINT8, document.pixels.data(), pixelStride)) {
    *error = "cannot write " + Quoted(formatPath) + ": " + output->geterror();
    output->close();
    return false;
  }
  if (!output->close()) {
    *error = "cannot write " + Quoted(formatPath) + ": " + output->geterror();
    return false;
  }
  const bool whole = checked ? checked->Finish(&why)
                             : VerifyWrittenPicture(filePath, format, document.width, document.height, &why);
  if (!whole) {
    *error = "cannot write " + Quoted(formatPath) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace library_pictures

// Framing, in framing_library.cpp.
namespace library_pictures {
bool ReorientPixels(int orientation, Document* document, std::string* error);
bool CutPixels(const PixelBox& box, Document* document, std::string* error);
bool SelectPixelBox(const PixelBox& box, Document* document, std::string* error);
bool ResizePixels(int32_t width, int32_t height, Document* document, std::string* error);
bool FindObjectPixelBox(const Document& document, double fuzzPercent, PixelBox* box, std::string* how,
                        std::string* error);
bool WidenToWorldMap(Document* document, std::string* error);
}  // namespace library_pictures

extern "C" __attribute__((visibility("default"))) const PictureLibrary* OrbisfoldPictureLibrary() {
  static const PictureLibrary library = {
      kPictureLibraryVersion,
      library_pictures::ReadPicture,
      library_pictures::ReadSelectionMask,
      library_pictures::OutputFormatKnown,
      library_pictures::CheckOutputFormat,
      library_pictures::WritePicture,
      library_pictures::ReorientPixels,
      library_pictures::CutPixels,
      library_pictures::SelectPixelBox,
      library_pictures::ResizePixels,
      library_pictures::FindObjectPixelBox,
      library_pictures::WidenToWorldMap,
      SetMaxPixels,
      SetMemoryShare,
      library_pictures::ReadPictureMetadata,
  };
  return &library;
}
