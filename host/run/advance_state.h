// Serving the module's requests: the areas named by inRect, outRect and
// maskRect and their plane ranges, copied from the document into packed
// host buffers, and the output written back afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "host/run/document.h"
#include "host/run/filter_run.h"
#include "plugin/host_api.h"

// Result of a request the host cannot serve (inverted rectangle, plane or
// pad value out of range, a rate of zero or below).
constexpr OSErr kBadRequestErr = paramErr;

// A picture's bytes as the delivery reads and writes them.
struct PlaneImage {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 0;  // bytes per pixel
};

// What a run serves from and keeps between deliveries.
struct DeliveryState {
  PlaneImage source;       // untouched input
  PlaneImage destination;  // starts as a copy of the source; output goes here
  PlaneImage selection;    // one plane; pixels null without a selection
  // The GIMP bridge hands over areas at full resolution whatever the rates
  // say; the module steps through them itself.
  bool ignoreRates = false;
  // Requests made while the module's dialog is open are for its preview:
  // their output is for showing and never lands in the picture.
  bool forShowing = false;

  std::vector<uint8_t> inBuffer;
  std::vector<uint8_t> outBuffer;
  std::vector<uint8_t> maskBuffer;
  HostRequest delivered;       // what the buffers hold
  bool outputPending = false;  // full-size output not yet committed
  // A band of whole rows inside the picture in all its planes is already
  // packed in the picture itself: it is handed out in place, with no copy
  // in and none back. An in-place output band is committed by marking its
  // rows and dropped by restoring them from the source, which is exact
  // because only rows that never held output are handed out in place.
  bool outputInPlace = false;
  std::vector<bool> rowsWritten;  // destination rows that hold committed output
};

// A view of the document's pixels and selection for a delivery state whose
// source is `source` (same layout as the document's pixels).
void InitDeliveryState(DeliveryState* state, Document* document, std::vector<uint8_t>* source,
                       bool ignoreRates);
// The same for a source held elsewhere: document->pixels.size() bytes.
void InitDeliveryState(DeliveryState* state, Document* document, uint8_t* source, bool ignoreRates);

// The request currently in the record.
HostRequest RequestOf(const FilterRecord& record);
bool RectIsEmpty(const Rect& rect);
// True when none of the three rectangles asks for anything.
bool RequestIsEmpty(const FilterRecord& record);

// Writes back the pending output, then checks the request and fills the
// buffers and the record's inData/outData/maskData and row byte counts.
// An empty rectangle gets a null buffer. Nonzero: the request could not be
// served and nothing new is delivered.
OSErr DeliverRequest(DeliveryState* state, FilterRecord* record);
// Checks a request against the picture without touching anything.
OSErr CheckRequest(const DeliveryState& state, const HostRequest& request);

// Commits the pending output (the part inside the picture) to the destination.
void WriteBackOutput(DeliveryState* state);
// Forgets the pending output.
void DiscardOutput(DeliveryState* state);

// Copies `rect` (in coordinates reduced by `rate`, 16.16) of `image`,
// planes lo..hi, into `out` with `rowBytes` per row; pixels outside the
// image take `padding` (0..255), or 0 for -1.
void CopyArea(const PlaneImage& image, const Rect& rect, Fixed rate, int32_t lo, int32_t hi,
              int16_t padding, uint8_t* out, size_t rowBytes);
// Writes `rect` of planes lo..hi from `in` back into `image`, clipped to it.
void StoreArea(const PlaneImage& image, const Rect& rect, int32_t lo, int32_t hi, const uint8_t* in,
               size_t rowBytes);
