// The --background value as typed on the command line. Any text must end
// in 1 to 5 bytes or a message; the bytes written back as "B,B,B" read
// again to the same bytes; and a picture takes them only when their count
// fits its planes.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "host/params/color_option.h"

namespace {

constexpr size_t kMaxInputSize = 1024;

struct PictureKind {
  int16_t mode;
  int16_t colorPlanes;
  bool hasTransparency;
};

const PictureKind kPictureKinds[] = {
    {plugInModeGrayScale, 1, false}, {plugInModeGrayScale, 1, true},
    {plugInModeRGBColor, 3, false},  {plugInModeRGBColor, 3, true},
    {plugInModeCMYKColor, 4, false}, {plugInModeCMYKColor, 4, true},
    {plugInModeMultichannel, 2, false}, {plugInModeMultichannel, 5, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ParseColorText(text, &bytes, &error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(bytes.size() >= 1 && bytes.size() <= 5);
  if (text[0] == '#') FUZZ_CHECK(bytes.size() == 3);

  std::string list;
  for (uint8_t b : bytes) list += (list.empty() ? "" : ",") + std::to_string(b);
  std::vector<uint8_t> again;
  FUZZ_CHECK(ParseColorText(list, &again, &error));
  FUZZ_CHECK(again == bytes);

  for (const PictureKind& kind : kPictureKinds) {
    Document document;
    document.imageMode = kind.mode;
    document.colorPlanes = kind.colorPlanes;
    document.hasTransparency = kind.hasTransparency;
    SetDefaultBackground(&document);
    const Document before = document;
    const size_t planes = size_t(document.planes());
    const bool fits = bytes.size() == size_t(kind.colorPlanes) || bytes.size() == planes;
    error.clear();
    const bool applied = ApplyBackground(bytes, &document, &error);
    if (fits && kind.colorPlanes <= 4) {
      FUZZ_CHECK(applied);
      for (size_t p = 0; p < bytes.size() && p < sizeof document.backColor; ++p) {
        FUZZ_CHECK(document.backColor[p] == bytes[p]);
      }
    } else {
      FUZZ_CHECK(!applied && !error.empty());
      for (size_t p = 0; p < sizeof document.backColor; ++p) {
        FUZZ_CHECK(document.backColor[p] == before.backColor[p]);
      }
    }
  }
  return 0;
}
