// Painting calls of the stand-in. A device context is the client area of a
// dialog, clipped to the area being painted; what is drawn lands in the
// dialog's framebuffer, from which its pictures are made.
#include <algorithm>
#include <cstring>

#include "platform/dialog_window.h"

// Drawing goes into the dialog's framebuffer, one 32-bit word a pixel, between BeginPaint and
// EndPaint. BeginPaint points the single shared context at a dialog and sets its clip to the
// invalid area cut to the client area. FillRect and FrameRect then write through Fill, which cuts
// to that clip, while SetDIBitsToDevice tests each pixel against it. EndPaint empties the context,
// and StandinDialogPixel reads the result back.
struct StandinDeviceContext {
  StandinWindow* dialog;
  RECT clip;  // client coordinates
};

struct StandinBrush {
  uint32_t color;  // 0x00RRGGBB
};

namespace {

StandinBrush gStockBrushes[] = {{0xFFFFFF}, {0xC0C0C0}, {0x808080}, {0x404040}, {0x000000}};

// Only one dialog paints at a time, as on one user-interface thread.
StandinDeviceContext gPaintContext = {};

// Areas that do not meet give an empty rectangle, not a reversed one: 0 to 10 against 20 to 30
// yields left 20 and right 10, and right is then raised to 20. Fill relies on this, as std::fill
// needs an end that is not before its start.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void Fill(StandinDeviceContext* dc, RECT area, uint32_t color) {
  area = Intersect(area, dc->clip);
  StandinWindow* dialog = dc->dialog;
  for (LONG y = area.top; y < area.bottom; ++y) {
    uint32_t* row = dialog->framebuffer.data() + size_t(y) * size_t(dialog->clientWidth);
    std::fill(row + area.left, row + area.right, color);
  }
}

// The handle is compared before it is dereferenced, so a foreign one is turned down unread. The
// dialog is looked up again on every drawing call.
bool Usable(HDC dc) { return dc == &gPaintContext && StandinLookUp(reinterpret_cast<HWND>(dc->dialog)); }

}  // namespace

STANDIN_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  StandinWindow* dialog = StandinLookUp(window);
  if (!dialog || !dialog->isDialog || !paint) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  const RECT client{0, 0, dialog->clientWidth, dialog->clientHeight};
  const RECT area = dialog->hasInvalid ? dialog->invalid : RECT{0, 0, 0, 0};
  // Must be set before the erase below, since Fill takes both target and clip from it. With
  // nothing invalid the clip is empty and later drawing changes no pixel.
  gPaintContext = StandinDeviceContext{dialog, Intersect(area, client)};
  if (dialog->hasInvalid && dialog->eraseInvalid) Fill(&gPaintContext, area, kStandinDialogFace);
  paint->hdc = &gPaintContext;
  paint->fErase = FALSE;  // erased already
  paint->rcPaint = gPaintContext.clip;
  dialog->hasInvalid = false;
  dialog->eraseInvalid = false;
  dialog->painting = true;
  return paint->hdc;
}

STANDIN_API BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
  StandinWindow* dialog = StandinLookUp(window);
  if (!dialog || !dialog->isDialog) return FALSE;
  dialog->painting = false;
  if (gPaintContext.dialog == dialog) gPaintContext = StandinDeviceContext{};
  return TRUE;
}

STANDIN_API HGDIOBJ GetStockObject(int object) {
  // The stock numbers 0 to 4, white to black, are the indexes of gStockBrushes, so its order must
  // follow them.
  if (object < WHITE_BRUSH || object > BLACK_BRUSH) return nullptr;
  return &gStockBrushes[object];
}

// A one-pixel outline just inside the rectangle.
STANDIN_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!Usable(dc) || !rect || !brush) return 0;
  const RECT r = *rect;
  // An empty rectangle counts as done. Without this return, one with left equal to right would
  // still get a column, from left to left + 1.
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush->color);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush->color);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, brush->color);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, brush->color);
  return 1;
}

// Copies a rectangle of a 24- or 32-bit uncompressed bitmap, top-down
// (negative height) or bottom-up, to the device context. The scan lines
// given must be the whole bitmap (startScan 0). Answers the number of scan
// lines copied, 0 for what it cannot read.
STANDIN_API int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height,
                                  int xSrc, int ySrc, UINT startScan, UINT scanLines,
                                  const void* bits, const BITMAPINFO* info, UINT colorUse) {
  if (!Usable(dc) || !bits || !info || colorUse != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biCompression != BI_RGB || (header.biBitCount != 24 && header.biBitCount != 32) ||
      header.biWidth <= 0 || header.biHeight == 0 || startScan != 0) {
    return 0;
  }
  const bool topDown = header.biHeight < 0;
  // Widened before the sign changes, as negating the lowest 32-bit value would overflow.
  const long long rows = topDown ? -static_cast<long long>(header.biHeight) : header.biHeight;
  if (scanLines < rows) return 0;
  const size_t bytesPerPixel = header.biBitCount / 8;
  // Scan lines are padded to four bytes: 5 pixels of 24 bits take 15 bytes, and 15 + 3 with its
  // low two bits cleared gives 16.
  const size_t stride = (size_t(header.biWidth) * bytesPerPixel + 3) & ~size_t{3};
  const auto* source = static_cast<const uint8_t*>(bits);
  StandinWindow* dialog = dc->dialog;
  for (DWORD y = 0; y < height; ++y) {
    // Bottom-up bitmaps store the lowest line first, so with 4 rows and ySrc 0 the first line
    // drawn is stored row 3.
    const long long sourceRow = topDown ? ySrc + y : rows - 1 - (ySrc + y);
    const long long destY = yDest + static_cast<long long>(y);
    if (sourceRow < 0 || sourceRow >= rows || destY < dc->clip.top || destY >= dc->clip.bottom) {
      continue;
    }
    const uint8_t* line = source + size_t(sourceRow) * stride;
    uint32_t* out = dialog->framebuffer.data() + size_t(destY) * size_t(dialog->clientWidth);
    for (DWORD x = 0; x < width; ++x) {
      const long long sourceX = xSrc + static_cast<long long>(x);
      const long long destX = xDest + static_cast<long long>(x);
      if (sourceX < 0 || sourceX >= header.biWidth || destX < dc->clip.left ||
          destX >= dc->clip.right) {
        continue;
      }
      const uint8_t* p = line + size_t(sourceX) * bytesPerPixel;  // blue, green, red
      out[destX] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  }
  return static_cast<int>(height);
}

STANDIN_API DWORD StandinDialogPixel(HWND window, int x, int y) {
  StandinWindow* dialog = StandinLookUp(window);
  if (!dialog || !dialog->isDialog || x < 0 || y < 0 || x >= dialog->clientWidth ||
      y >= dialog->clientHeight) {
    // White is 0x00FFFFFF, so this answer for a bad window or point differs from it.
    return 0xFFFFFFFFu;
  }
  return dialog->framebuffer[size_t(y) * size_t(dialog->clientWidth) + size_t(x)];
}
