/*
 * Reduces the filter area to the size of the dialog's preview item, asks the host for it and draws
 * the baked outcome. SetupFilterRecordForProxy needs gProxyRect filled by GetProxyItemRect
 * beforehand and leaves the rectangles, planes and rates in the filter record. Later paints take
 * their geometry and pixels from that record, so outRect and outData have to go on describing the
 * preview while the dialog is open.
 */
#include "ui/preview.h"

#include "bake/filter_rect.h"
#include "plugin/bake_parameters.h"
#include "plugin/host_rect.h"
#include "resources/dialog_template.h"

namespace {

bool IsGimpHost(const FilterRecord* record) { return record->hostSig == kGimpHostSignature; }

// The factor for one dimension: 1 when the image fits, else the integer
// part of the ratio plus 1.
int16_t DimensionFactor(int16_t image, int16_t preview) {
  // An image exactly as large as the preview does not count as fitting: 196 into 196 gives 392 /
  // 196 = 2.
  if (preview > image) return 1;
  if (preview <= 0) return 1;  // no room at all: nothing sensible to reduce to
  return static_cast<int16_t>((int32_t{image} + preview) / preview);
}

// Item 5's window rectangle on the screen.
RECT ProxyItemScreenRect(HWND dialog) {
  RECT rect = {};
  GetWindowRect(GetDlgItem(dialog, kDProxyItem), &rect);
  return rect;
}

}  // namespace

void GetProxyItemRect(HWND dialog, Rect* rect) {
  const RECT screen = ProxyItemScreenRect(dialog);
  POINT topLeft{screen.left, screen.top};
  POINT bottomRight{screen.right, screen.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  SetHostRect(rect, static_cast<int16_t>(topLeft.x), static_cast<int16_t>(topLeft.y),
              static_cast<int16_t>(bottomRight.x), static_cast<int16_t>(bottomRight.y));
}

// For an image of 1000 by 600 and an item of 200 by 200 the inset leaves 196 by 196; the factors
// are 1196 / 196 = 6 and 796 / 196 = 4, and the larger one makes both dimensions fit.
void ComputeScaleFactor(const Rect* image, Rect* preview, int16_t* factor) {
  InsetHostRect(preview, 2, 2);
  const int16_t imageWidth = static_cast<int16_t>(image->right - image->left);
  const int16_t imageHeight = static_cast<int16_t>(image->bottom - image->top);
  const int16_t previewWidth = static_cast<int16_t>(preview->right - preview->left);
  const int16_t previewHeight = static_cast<int16_t>(preview->bottom - preview->top);
  const int16_t horizontal = DimensionFactor(imageWidth, previewWidth);
  const int16_t vertical = DimensionFactor(imageHeight, previewHeight);
  *factor = horizontal > vertical ? horizontal : vertical;
  CopyHostRect(preview, image);
  ScaleHostRect(preview, 1, *factor);
}

void SetupFilterRecordForProxy(PluginGlobals* globals) {
  FilterRecord* record = globals->filterRecord;
  BakeParameters* params = Parameters(globals);
  const bool gimp = IsGimpHost(record);
  int16_t factor = 1;
  if (gimp) {
    SetHostRect(&record->filterRect, 0, 0, record->imageSize.h, record->imageSize.v);
  }
  // A filter rectangle without width or height has nothing to preview; the
  // dialog then switches the preview off as for a failed request.
  if (record->filterRect.right <= record->filterRect.left ||
      record->filterRect.bottom <= record->filterRect.top || params == nullptr) {
    gResult(globals) = filterBadParameters;
    return;
  }
  ComputeScaleFactor(&record->filterRect, &globals->gProxyRect, &factor);
  // Under GIMP the input rectangle stays at full size and the factor goes into ScaleFactor;
  // elsewhere the input rectangle is divided as well. At factor 3 an area 600 wide gives inRect
  // 600 and outRect 200 under GIMP, and 200 for both otherwise.
  if (gimp) {
    params->ScaleFactor = factor;
    CopyHostRect(&record->inRect, &record->filterRect);
    CopyHostRect(&record->maskRect, &record->inRect);
    CopyHostRect(&record->outRect, &record->inRect);
    ScaleHostRect(&record->outRect, 1, factor);
  } else {
    CopyHostRect(&record->inRect, &record->filterRect);
    ScaleHostRect(&record->inRect, 1, factor);
    CopyHostRect(&record->outRect, &record->inRect);
    CopyHostRect(&record->maskRect, &record->outRect);
  }
  record->outLoPlane = 0;
  record->inLoPlane = 0;
  record->outHiPlane = static_cast<int16_t>(record->planes - 1);
  record->inHiPlane = record->outHiPlane;
  // Fixed has 16 fraction bits: factor 3 becomes 196608.
  record->inputRate = static_cast<Fixed>(int32_t{factor} << 16);
  record->maskRate = record->inputRate;
  record->inputPadding = 255;
  record->outputPadding = record->inputPadding;
  record->maskPadding = record->inputPadding;
  // The request comes last because the host works from the fields set above; a host without the
  // callback counts as a failed request.
  gResult(globals) = record->advanceState ? record->advanceState() : OSErr{filterBadParameters};
}

void UpdateProxy(PluginGlobals* globals, uint8_t reportProgress) {
  BakeParameters* params = Parameters(globals);
  if (params == nullptr || params->gUseAdvanceState == 0) return;
  DoFilterRect(globals, reportProgress);
}

void PaintProxy(PluginGlobals* globals, HWND dialog) {
  FilterRecord* record = globals->filterRecord;
  const RECT item = ProxyItemScreenRect(dialog);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);

  const int32_t w = record->outRect.right - record->outRect.left;
  const int32_t h = record->outRect.bottom - record->outRect.top;
  Rect destination;
  // Centres in screen coordinates, then moves to client ones: an item from 300 to 500, a width of
  // 166 and a client origin at 250 give (800 - 166) / 2 - 250 = 67.
  destination.left = static_cast<int16_t>((item.left + item.right - w) / 2 - origin.x);
  destination.top = static_cast<int16_t>((item.top + item.bottom - h) / 2 - origin.y);
  destination.right = static_cast<int16_t>(destination.left + w);
  destination.bottom = static_cast<int16_t>(destination.top + h);

  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);

  // The frame lies in the 2 pixels ComputeScaleFactor took off each side; the second inset returns
  // the rectangle to the picture itself.
  InsetHostRect(&destination, -2, -2);
  const RECT frame{destination.left, destination.top, destination.right, destination.bottom};
  FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InsetHostRect(&destination, 2, 2);

  PSPixelMap map = {};
  map.version = 1;
  map.bounds = VRect{record->outRect.top, record->outRect.left, record->outRect.bottom,
                     record->outRect.right};
  map.imageMode = record->imageMode;
  map.rowBytes = record->outRowBytes;
  map.colBytes = record->outHiPlane - record->outLoPlane + 1;
  map.planeBytes = 1;
  map.baseAddr = record->outData;
  map.mat = nullptr;
  map.masks = nullptr;
  map.maskPhaseRow = 0;
  map.maskPhaseCol = 0;

  // Declared at this level because map.masks may hold its address until displayPixels has run.
  PSPixelMask mask = {};
  if (record->isFloating != 0) {
    mask.maskData = record->maskData;
    mask.rowBytes = record->maskRowBytes;
    mask.colBytes = 1;
    map.masks = &mask;
  } else if (record->inLayerPlanes != 0 && record->inTransparencyMask != 0) {
    // The last plane serves as the mask: with planes 0 to 3 it starts at byte 3 and moves on 4
    // bytes per pixel.
    const int32_t last = record->outHiPlane - record->outLoPlane;
    mask.maskData = record->outData ? static_cast<uint8_t*>(record->outData) + last : nullptr;
    mask.rowBytes = record->outRowBytes;
    mask.colBytes = last + 1;
    map.masks = &mask;
  }

  if (record->displayPixels != nullptr && record->outData != nullptr) {
    record->displayPixels(&map, &map.bounds, destination.top, destination.left, dc);
  }
  EndPaint(dialog, &paint);
}
