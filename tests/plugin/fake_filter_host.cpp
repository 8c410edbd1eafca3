/*
 * Plays the host's side of the band protocol inside one test process. The constructor fills a
 * filter record and installs callbacks that carry no context argument, so they reach the object
 * through one file-wide pointer. An advance call logs the current rectangles and planes, then
 * sizes fresh buffers to match them. That log also drives cancelling and failure injection,
 * because both compare its length with a configured number.
 */
#include "fake_filter_host.h"

#include <algorithm>

namespace {

// The host built last receives the callbacks. A callback needs that host to be alive, since the
// pointer is dereferenced without a check.
FakeFilterHost* current = nullptr;

Boolean PI_CALL FakeAbort() {
  ++current->abortCalls;
  // With cancelAfterAdvances at 2, polls answer false while zero or one request is logged and true
  // from the second on. At 0 the first poll cancels; a negative value never does.
  const int served = static_cast<int>(current->requests.size());
  return current->cancelAfterAdvances >= 0 && served >= current->cancelAfterAdvances;
}

void PI_CALL FakeProgress(int32_t, int32_t) {
  ++current->progressCalls;
  current->bakedBandTops.insert(current->record.outRect.top);
}

OSErr PI_CALL FakeAdvanceState() { return current->Deliver(); }

OSErr PI_CALL FakeDisplayPixels(const PSPixelMap*, const VRect*, int32_t, int32_t, void*) {
  return noErr;
}

int32_t Height(const Rect& r) { return std::max(0, r.bottom - r.top); }
int32_t Width(const Rect& r) { return std::max(0, r.right - r.left); }

}  // namespace

FakeFilterHost::FakeFilterHost(int16_t rows, int16_t columns) {
  current = this;
  paramsBlock_ = reinterpret_cast<char*>(&params);
  record.parameters = &paramsBlock_;
  record.abortProc = FakeAbort;
  record.progressProc = FakeProgress;
  record.advanceState = FakeAdvanceState;
  record.displayPixels = FakeDisplayPixels;
  record.platformData = &platform_;
  record.imageSize = {rows, columns};
  record.planes = 3;
  record.imageMode = plugInModeRGBColor;
  record.filterRect = {0, 0, rows, columns};
  record.maxSpace = 1 << 30;
  record.backColor[0] = record.backColor[1] = record.backColor[2] = 255;

  params.gSubdivide = 1;
  params.gTaperRatio = 100;
  params.gPrimType = primtypeCylinder;
  params.gChunkRows = rows;

  globals.result = &resultWord;
  globals.filterRecord = &record;
}

FakeFilterHost::~FakeFilterHost() {
  // An older host destroyed late must not disconnect a newer one.
  if (current == this) current = nullptr;
}

OSErr FakeFilterHost::Deliver() {
  // Taken before the push, so the first call has index 0. A failing call is still logged and
  // counts towards cancelAfterAdvances.
  const int call = static_cast<int>(requests.size());
  requests.push_back({record.inRect, record.outRect, record.maskRect, record.inLoPlane,
                      record.inHiPlane, record.outLoPlane, record.outHiPlane});
  // Returning here leaves the buffers, row bytes and data pointers as the previous call set them.
  if (call == failAtAdvance) return advanceError;

  // Room for every plane the request names, whatever the engine reads.
  const int32_t inPlanes = std::max<int32_t>(record.planes, record.inHiPlane - record.inLoPlane + 1);
  // With 3 image planes and a request for planes 0 to 3, max(3, 4) gives 4 bytes per pixel, so a
  // 10-pixel row takes 40 bytes.
  const int32_t outPlanes =
      std::max<int32_t>(record.planes, record.outHiPlane - record.outLoPlane + 1);
  record.inRowBytes = Width(record.inRect) * inPlanes;
  record.outRowBytes = Width(record.outRect) * outPlanes;
  record.maskRowBytes = Width(record.maskRect);
  // The extra byte keeps the vector non-empty, and its pointer non-null, for an empty rectangle.
  // Reassigning may move the storage, so pointers from an earlier call must not be reused.
  in_.assign(static_cast<size_t>(record.inRowBytes) * Height(record.inRect) + 1, 0);
  out_.assign(static_cast<size_t>(record.outRowBytes) * Height(record.outRect) + 1, 0);
  mask_.assign(static_cast<size_t>(record.maskRowBytes) * Height(record.maskRect) + 1, 255);
  record.inData = in_.data();
  record.outData = out_.data();
  record.maskData = record.haveMask ? mask_.data() : nullptr;
  return noErr;
}

bool FakeFilterHost::RequestsEmpty() const {
  const Rect* rects[] = {&record.inRect, &record.outRect, &record.maskRect};
  for (const Rect* r : rects) {
    if (r->top != 0 || r->left != 0 || r->bottom != 0 || r->right != 0) return false;
  }
  return true;
}
