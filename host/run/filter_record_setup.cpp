/*
 * Turns a document and the run's options into the parameter block that the filter module reads.
 * CheckDocument has to pass first, because the code after it narrows the sides to int16_t and
 * walks the selection bytes without testing them again. SetupFilterRecord then takes the filter
 * rectangle from SelectionBounds and, when the options name no budget, maxSpace from
 * OneBandBudget. The record keeps the bare pointers it is handed, so the structures behind them
 * must outlive its use.
 */
#include "host/run/filter_record_setup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

OSErr CheckDocument(const Document& document) {
  if (document.width < 1 || document.height < 1 || document.width > kMaxImageSide ||
      document.height > kMaxImageSide) {
    return paramErr;
  }
  // colorPlanes is tested by itself because planes() also counts transparency: zero colour planes
  // plus a transparency plane would pass as one.
  if (document.colorPlanes < 1 || document.planes() > 64) return paramErr;
  const size_t pixels = size_t(document.width) * size_t(document.height);
  // The match is exact, so a longer buffer is refused too: 10 x 10 RGB with transparency needs 10
  // * 10 * 4 = 400 bytes.
  if (document.pixels.size() != pixels * size_t(document.planes())) return paramErr;
  if (!document.selection.empty() && document.selection.size() != pixels) return paramErr;
  return noErr;
}

// Bottom and right are exclusive. If only columns 2 and 5 of row 3 are selected, the result is top
// 3, left 2, bottom 4, right 6.
Rect SelectionBounds(const Document& document) {
  const int32_t width = document.width;
  const int32_t height = document.height;
  if (document.selection.empty()) {
    return Rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  }
  // The start values are inside out, so the first selected row replaces all four.
  int32_t top = height, left = width, bottom = 0, right = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = document.selection.data() + size_t(y) * size_t(width);
    const uint8_t* first = std::find_if(row, row + width, [](uint8_t v) { return v != 0; });
    if (first == row + width) continue;
    // The backward scan needs no lower limit: the nonzero byte at `first` stops it.
    const uint8_t* last = row + width;
    while (*(last - 1) == 0) --last;
    top = std::min(top, y);
    // Rows are visited downwards, so the latest selected one is the lowest and needs no max.
    bottom = y + 1;
    left = std::min<int32_t>(left, int32_t(first - row));
    right = std::max<int32_t>(right, int32_t(last - row));
  }
  // bottom is still 0 only if no row had a selected byte; the inside-out start values must not get
  // out.
  if (bottom == 0) return Rect{0, 0, 0, 0};
  return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
              static_cast<int16_t>(right)};
}

int32_t OneBandBudget(const Document& document) {
  const int64_t pixels = int64_t{document.width} * document.height;
  // Computed in 64 bits because the product can pass int32: RGB at 1000 x 1000 gives 7,000,000
  // bytes, but at 20000 x 20000 it gives 2,800,000,000, which is cut to INT32_MAX.
  const int64_t bytes = pixels * (2 * int64_t{document.planes()} + 1);
  return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

namespace {

// Services of a real host that the module never calls, answered as a host
// without them would: nothing happens, nothing is found.
void PI_CALL NoHostProc(int16_t, intptr_t*) {}
void PI_CALL NoProcessEvent(void*) {}
OSErr PI_CALL NoProperty(OSType, OSType, int32_t, intptr_t*, Handle*) { return errPlugInHostInsufficient; }
OSErr PI_CALL NoColorServices(ColorServicesInfo*) { return errPlugInHostInsufficient; }

// 72 pixels per inch, the resolution of a picture that names none.
constexpr Fixed kDefaultResolution = 72 << 16;

Point PointOf(int32_t v, int32_t h) {
  return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
}

}  // namespace

void SetupFilterRecord(FilterRecord* record, const Document& document, const RunOptions& options,
                       PlatformData* platformData, HandleProcs* handleProcs,
                       PIDescriptorParameters* descriptorParameters) {
  record->imageSize =
      Point{static_cast<int16_t>(document.height), static_cast<int16_t>(document.width)};
  record->planes = document.planes();
  record->imageMode = document.imageMode;
  // With a mask that selects nothing, this is the empty rectangle while haveMask below is still 1.
  record->filterRect = SelectionBounds(document);

  std::memcpy(record->backColor, document.backColor, sizeof record->backColor);
  std::memset(record->foreColor, 0, sizeof record->foreColor);
  // The same colours at 16 bits per channel, as the host's colour pickers
  // hold them (a byte b is b * 257).
  record->background = RGBColor{uint16_t(document.backColor[0] * 257),
                                uint16_t(document.backColor[1] * 257),
                                uint16_t(document.backColor[2] * 257)};
  record->foreground = RGBColor{0, 0, 0};

  // Presence decides, not value: a given budget of 0 is passed on as 0.
  record->maxSpace = options.maxSpace ? *options.maxSpace : OneBandBudget(document);
  record->bufferSpace = 0;

  record->isFloating = document.floatingSelection ? 1 : 0;
  record->haveMask = document.selection.empty() ? 0 : 1;
  record->autoMask = 0;
  record->maskData = nullptr;
  record->maskRowBytes = 0;

  record->serialNumber = 0;
  // The Premiere personality keeps this host's own signature; it shows itself through the declared
  // version block instead.
  record->hostSig =
      options.personality == HostPersonality::Gimp ? kGimpHostSignature : kOrbisfoldHostSignature;
  record->hostProc = NoHostProc;
  record->processEvent = NoProcessEvent;
  record->getPropertyObsolete = NoProperty;
  record->colorServices = NoColorServices;
  record->imageHRes = record->imageVRes = kDefaultResolution;
  // Copied from imageSize, as the tile sizes are below, so imageSize has to be set before them.
  record->wholeSize = record->imageSize;
  record->floatCoord = PointOf(0, 0);
  record->depth = 8;
  record->wantLayout = 0;  // planes interleaved, as every request is served
  record->supportsAbsolute = 1;
  record->supportsPadding = 1;
  record->samplingSupport = 1;  // inputRate and maskRate are honoured
  record->dummyPlaneValue = -1;
  // Steps in bytes: with four planes, plane p of column c lies at c * 4 + p within its row.
  record->inColumnBytes = record->outColumnBytes = document.planes();
  record->inPlaneBytes = record->outPlaneBytes = 1;
  // One tile: the whole picture.
  record->inTileHeight = record->absTileHeight = record->outTileHeight = record->maskTileHeight =
      record->imageSize.v;
  record->inTileWidth = record->absTileWidth = record->outTileWidth = record->maskTileWidth =
      record->imageSize.h;
  record->inTileOrigin = record->absTileOrigin = record->outTileOrigin = record->maskTileOrigin =
      PointOf(0, 0);
  platformData->hwnd = options.ownerWindow;
  record->platformData = platformData;
  record->handleProcs = handleProcs;
  record->descriptorParameters = descriptorParameters;

  // Until the module asks otherwise: whole planes, full resolution, white pads.
  record->wantsAbsolute = 0;
  record->inLoPlane = record->outLoPlane = 0;
  // The high plane is inclusive: four planes are requested as 0 to 3.
  record->inHiPlane = record->outHiPlane = static_cast<int16_t>(document.planes() - 1);
  record->inputPadding = record->outputPadding = record->maskPadding = 255;
  record->inputRate = record->maskRate = 0x10000;

  // A document with a transparency plane is a layer: its colour planes and
  // the transparency mask, the same counted absolutely.
  const int16_t layerPlanes = document.hasTransparency ? document.colorPlanes : 0;
  const int16_t transparency = document.hasTransparency ? 1 : 0;
  // RGB with transparency reports 3 layer planes and 1 mask, together the 4 of `planes`; without
  // transparency both are 0 while `planes` stays 3.
  record->inLayerPlanes = record->outLayerPlanes = record->absLayerPlanes = layerPlanes;
  record->inTransparencyMask = record->outTransparencyMask = record->absTransparencyMask =
      transparency;
  record->inLayerMasks = record->outLayerMasks = record->absLayerMasks = 0;
  record->inInvertedLayerMasks = record->outInvertedLayerMasks = record->absInvertedLayerMasks = 0;
  record->inNonLayerPlanes = record->outNonLayerPlanes = record->absNonLayerPlanes = 0;
}
