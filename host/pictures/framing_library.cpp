// The picture library's side of framing_ops.h: OpenImageIO's region,
// reorient, resize, statistics and paste algorithms on the command's
// 8-bit interleaved pixels.
#include <algorithm>
#include <cmath>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include "host/files/framing_ops.h"

namespace {

// The leak checker cannot stop the library's worker threads at exit (its
// tracer faults on them), so builds with the sanitizers run the library's
// algorithms on the calling thread. Normal builds use every core.
#if defined(__SANITIZE_ADDRESS__)
const bool kOneThreadForTheLeakChecker = OIIO::attribute("threads", 1);
#endif

// The filter's rectangles are signed 16-bit, so no side may exceed this.
constexpr int32_t kMaxSide = 32767;

OIIO::ImageSpec SpecOf(const Document& document, int channels) {
  return OIIO::ImageSpec(document.width, document.height, channels, OIIO::TypeDesc::UINT8);
}

// The document's pixels as an image buffer, without a copy. The library
// only reads through it.
OIIO::ImageBuf WrapPixels(const Document& document) {
  return OIIO::ImageBuf(SpecOf(document, document.planes()), const_cast<uint8_t*>(document.pixels.data()));
}

OIIO::ImageBuf WrapSelection(const Document& document) {
  return OIIO::ImageBuf(SpecOf(document, 1), const_cast<uint8_t*>(document.selection.data()));
}

// Copies a result of the library into 8-bit interleaved bytes.
// Pixels or a mask, as bytes.
template <typename Bytes>
bool StoreBytes(const OIIO::ImageBuf& image, Bytes* bytes, std::string* error) {
  const OIIO::ImageSpec& spec = image.spec();
  Bytes stored(size_t(spec.width) * size_t(spec.height) * size_t(spec.nchannels));
  const OIIO::ROI whole(spec.x, spec.x + spec.width, spec.y, spec.y + spec.height, 0, 1, 0, spec.nchannels);
  if (image.has_error() || !image.initialized() || !image.get_pixels(whole, OIIO::TypeDesc::UINT8, stored.data())) {
    *error = image.geterror();
    if (error->empty()) *error = "the picture library could not transform the picture";
    return false;
  }
  *bytes = std::move(stored);
  return true;
}

// The mean colour of a small patch in each corner; false when the corners
// do not agree within the tolerance (no uniform background).
bool CornerColour(const OIIO::ImageBuf& image, int colourPlanes, float tolerance, std::vector<float>* colour) {
  const OIIO::ImageSpec& spec = image.spec();
  const int side = std::max(1, std::min(std::min(spec.width, spec.height) / 64, 8));
  const OIIO::ROI corners[] = {
      OIIO::ROI(0, side, 0, side, 0, 1, 0, colourPlanes),
      OIIO::ROI(spec.width - side, spec.width, 0, side, 0, 1, 0, colourPlanes),
      OIIO::ROI(0, side, spec.height - side, spec.height, 0, 1, 0, colourPlanes),
      OIIO::ROI(spec.width - side, spec.width, spec.height - side, spec.height, 0, 1, 0, colourPlanes)};
  std::vector<std::vector<float>> means;
  for (const OIIO::ROI& roi : corners) {
    const auto stats = OIIO::ImageBufAlgo::computePixelStats(image, roi);
    if (int(stats.avg.size()) < colourPlanes) return false;
    means.emplace_back(stats.avg.begin(), stats.avg.begin() + colourPlanes);
  }
  colour->assign(size_t(colourPlanes), 0.0f);
  for (int p = 0; p < colourPlanes; ++p)
    for (const auto& mean : means) (*colour)[p] += mean[p] / 4.0f;
  // Every corner within the tolerance of their mean colour.
  for (int p = 0; p < colourPlanes; ++p)
    for (const auto& mean : means)
      if (std::fabs(mean[p] - (*colour)[p]) > tolerance) return false;
  return true;
}

// EXIF orientation 5 is the transpose (stored row 0 is the visual left
// side, stored column 0 the visual top) and 7 the transverse. Some
// releases of the library turn 5 and 7 the other way; a 2 x 1 probe tells
// which kind is loaded, so every release gives the upright picture.
bool LibrarySwapsFiveAndSeven() {
  const uint8_t stored[] = {10, 20};
  OIIO::ImageBuf probe(OIIO::ImageSpec(2, 1, 1, OIIO::TypeDesc::UINT8), const_cast<uint8_t*>(stored));
  probe.specmod().attribute("Orientation", 5);
  const OIIO::ImageBuf turned = OIIO::ImageBufAlgo::reorient(probe);
  uint8_t top = 0;
  turned.get_pixels(OIIO::ROI(0, 1, 0, 1, 0, 1, 0, 1), OIIO::TypeDesc::UINT8, &top);
  // The transpose puts the stored first pixel at the visual top.
  return top != 10;
}

std::string PercentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%g%%", percent);
  return text;
}

}  // namespace

namespace library_pictures {

bool ReorientPixels(int orientation, Document* document, std::string* error) {
  if (orientation < 2 || orientation > 8) return true;
  static const bool swapsFiveAndSeven = LibrarySwapsFiveAndSeven();
  if (swapsFiveAndSeven && (orientation == 5 || orientation == 7)) orientation = 12 - orientation;
  OIIO::ImageBuf stored = WrapPixels(*document);
  stored.specmod().attribute("Orientation", orientation);
  const OIIO::ImageBuf upright = OIIO::ImageBufAlgo::reorient(stored);
  if (!StoreBytes(upright, &document->pixels, error)) return false;
  document->width = upright.spec().width;
  document->height = upright.spec().height;
  return true;
}

bool CutPixels(const PixelBox& box, Document* document, std::string* error) {
  const OIIO::ROI roi(box.x, box.x + box.width, box.y, box.y + box.height);
  PixelBytes pixels;
  std::vector<uint8_t> selection;
  if (!StoreBytes(OIIO::ImageBufAlgo::cut(WrapPixels(*document), roi), &pixels, error)) return false;
  if (!document->selection.empty() &&
      !StoreBytes(OIIO::ImageBufAlgo::cut(WrapSelection(*document), roi), &selection, error))
    return false;
  document->pixels = std::move(pixels);
  document->selection = std::move(selection);
  document->width = box.width;
  document->height = box.height;
  return true;
}

bool SelectPixelBox(const PixelBox& box, Document* document, std::string* error) {
  OIIO::ImageBuf boxMask(SpecOf(*document, 1));
  const float selected[] = {1.0f};
  if (!OIIO::ImageBufAlgo::zero(boxMask) ||
      !OIIO::ImageBufAlgo::fill(boxMask, selected,
                                OIIO::ROI(box.x, box.x + box.width, box.y, box.y + box.height, 0, 1, 0, 1))) {
    *error = boxMask.geterror();
    return false;
  }
  if (document->selection.empty()) return StoreBytes(boxMask, &document->selection, error);
  // A mask byte inside the box stays as it is; outside it becomes 0.
  return StoreBytes(OIIO::ImageBufAlgo::mul(WrapSelection(*document), boxMask), &document->selection, error);
}

bool ResizePixels(int32_t width, int32_t height, Document* document, std::string* error) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    *error = "resizing " + std::to_string(document->width) + " x " + std::to_string(document->height) +
             " pixels to " + std::to_string(width) + " x " + std::to_string(height) +
             " leaves the range the filter handles (1 to " + std::to_string(kMaxSide) + " pixels a side)";
    return false;
  }
  PixelBytes pixels;
  std::vector<uint8_t> selection;
  const OIIO::ROI roi(0, width, 0, height, 0, 1, 0, document->planes());
  if (!StoreBytes(OIIO::ImageBufAlgo::resize(WrapPixels(*document), "", 0.0f, roi), &pixels, error))
    return false;
  // The selection keeps hard edges.
  if (!document->selection.empty() &&
      !StoreBytes(OIIO::ImageBufAlgo::resample(WrapSelection(*document), false,
                                               OIIO::ROI(0, width, 0, height, 0, 1, 0, 1)),
                  &selection, error))
    return false;
  document->pixels = std::move(pixels);
  document->selection = std::move(selection);
  document->width = width;
  document->height = height;
  return true;
}

bool FindObjectPixelBox(const Document& document, double fuzzPercent, PixelBox* box, std::string* how,
                        std::string* error) {
  const OIIO::ImageBuf image = WrapPixels(document);
  const int colourPlanes = document.colorPlanes;
  const float tolerance = float(fuzzPercent / 100.0);
  OIIO::ROI found;
  if (document.hasTransparency) {
    const OIIO::ImageBuf alpha = OIIO::ImageBufAlgo::channels(image, 1, {colourPlanes});
    const auto stats = OIIO::ImageBufAlgo::computePixelStats(alpha);
    if (!stats.min.empty() && stats.min[0] < 1.0f) {
      *how = "the transparency plane";
      found = OIIO::ImageBufAlgo::nonzero_region(alpha);
      if (found.npixels() == 0) {
        *error = "the picture is transparent everywhere: there is no object to crop to";
        return false;
      }
    }
  }
  if (!found.defined()) {
    std::vector<float> background;
    if (!CornerColour(image, colourPlanes, tolerance, &background)) {
      // No backdrop around the object: the picture is taken as cropped.
      *how = "its corners differ by more than " + PercentText(fuzzPercent) + ", " + kNoBackdrop;
      *box = PixelBox{document.width, document.height, 0, 0};
      return true;
    }
    *how = "the background colour of the corners";
    // Each pixel's distance from the background in its most different
    // plane, less the tolerance: what stays above zero is the object.
    const OIIO::ROI colourRoi(0, document.width, 0, document.height, 0, 1, 0, colourPlanes);
    const OIIO::ImageBuf distance =
        OIIO::ImageBufAlgo::maxchan(OIIO::ImageBufAlgo::absdiff(image, background, colourRoi));
    const OIIO::ImageBuf beyond = OIIO::ImageBufAlgo::clamp(OIIO::ImageBufAlgo::sub(distance, tolerance), 0.0f, 1.0f);
    found = OIIO::ImageBufAlgo::nonzero_region(beyond);
    if (found.npixels() == 0) {
      *error = "every pixel is within " + PercentText(fuzzPercent) +
               " of the background colour: no object found (lower --fuzz)";
      return false;
    }
  }
  box->x = found.xbegin;
  box->y = found.ybegin;
  box->width = found.width();
  box->height = found.height();
  return true;
}

bool WidenToWorldMap(Document* document, std::string* error) {
  const int32_t width = document->width;
  if (int64_t(width) * 2 > kMaxSide) {
    *error = "a canvas twice as wide as " + std::to_string(width) + " pixels is beyond the " +
             std::to_string(kMaxSide) + " pixels a side the filter handles";
    return false;
  }
  const int planes = document->planes();
  OIIO::ImageBuf canvas(OIIO::ImageSpec(width * 2, document->height, planes, OIIO::TypeDesc::UINT8));
  std::vector<float> fill(size_t(planes), 1.0f);
  for (int p = 0; p < document->colorPlanes && p < 4; ++p) fill[size_t(p)] = document->backColor[p] / 255.0f;
  if (!OIIO::ImageBufAlgo::fill(canvas, fill) ||
      !OIIO::ImageBufAlgo::paste(canvas, width / 2, 0, 0, 0, WrapPixels(*document))) {
    *error = canvas.geterror();
    return false;
  }
  PixelBytes pixels;
  if (!StoreBytes(canvas, &pixels, error)) return false;
  document->pixels = std::move(pixels);
  document->width = width * 2;
  document->selection.clear();
  return true;
}

}  // namespace library_pictures
