/*
 * Hands areas of the picture to the module as packed rows and brings its output back, one request
 * at a time. InitDeliveryState sets up the three images; DeliverRequest then commits the band
 * before it, checks the new request, and either copies areas into the state's buffers or points
 * the record at the image's own rows. The last band has no request after it, so it stays pending
 * until WriteBackOutput or DiscardOutput is called. The delivered request and the flags
 * outputPending and outputInPlace tell those two what to do with the band.
 */
#include "host/run/advance_state.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr Fixed kFullRate = 0x10000;  // 1.0 in 16.16 fixed point

int32_t RectWidth(const Rect& rect) { return int32_t{rect.right} - rect.left; }
int32_t RectHeight(const Rect& rect) { return int32_t{rect.bottom} - rect.top; }

// A rectangle of zero width or height is not inverted: it asks for nothing and is accepted, while
// reversed edges make the whole request fail.
bool RectIsInverted(const Rect& rect) { return rect.bottom < rect.top || rect.right < rect.left; }

bool PaddingIsValid(int16_t padding) { return padding >= -1 && padding <= 255; }

uint8_t PadByte(int16_t padding) {
  return padding >= 0 && padding <= 255 ? static_cast<uint8_t>(padding) : 0;
}

// Source coordinate of a delivered coordinate: floor(c * rate). The shift
// of a negative product rounds toward minus infinity as floor does.
int64_t Reduce(int64_t coordinate, Fixed rate) {
  // The product is taken in 64 bits. At a rate of 1.5 (0x18000), coordinate 3 gives 4.5 and so 4,
  // and coordinate -3 gives -4.5 and so -5.
  return rate == kFullRate ? coordinate : (coordinate * rate) >> 16;
}

// Bytes of a packed area, or -1 when it would not fit the int32 row and
// size arithmetic of the record.
int64_t AreaBytes(const Rect& rect, int32_t planes) {
  // For example, 30000 by 30000 pixels of 3 planes are 2,700,000,000 bytes, above the limit of
  // 2,147,483,647, so the result is -1 and CheckRequest answers memFullErr.
  const int64_t rowBytes = int64_t{RectWidth(rect)} * planes;
  const int64_t bytes = rowBytes * RectHeight(rect);
  if (rowBytes > std::numeric_limits<int32_t>::max() ||
      bytes > std::numeric_limits<int32_t>::max()) {
    return -1;
  }
  return bytes;
}

// True when `rect` of planes lo..hi at `rate` is whole rows of `image`
// inside it, in all its planes: then the image's own rows are the packed
// buffer.
bool ServedInPlace(const PlaneImage& image, const Rect& rect, Fixed rate, int32_t lo, int32_t hi) {
  // The full width and all planes are needed because the image's row length must equal the packed
  // one. Rows beyond the top or bottom need padding, which the image itself cannot supply.
  return rate == kFullRate && lo == 0 && hi == image.planes - 1 && rect.left == 0 &&
         rect.right == image.width && rect.top >= 0 && rect.bottom <= image.height &&
         !RectIsEmpty(rect);
}

uint8_t* RowsOf(const PlaneImage& image, int32_t top) {
  return image.pixels + size_t(top) * size_t(image.width) * size_t(image.planes);
}

// The rectangle must lie within the destination's rows, since the index is not checked.
// DeliverRequest ensures this by testing ServedInPlace first in the same condition.
bool AnyRowWritten(const DeliveryState& state, const Rect& rect) {
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    if (state.rowsWritten[size_t(y)]) return true;
  }
  return false;
}

// Buffered output may reach beyond the picture, so the rows are clipped here before they index the
// flags.
void MarkRowsWritten(DeliveryState* state, const Rect& rect) {
  const int32_t top = std::max<int32_t>(rect.top, 0);
  const int32_t bottom = std::min<int32_t>(rect.bottom, state->destination.height);
  for (int32_t y = top; y < bottom; ++y) state->rowsWritten[size_t(y)] = true;
}

// Fills one delivered buffer (null for an empty rectangle).
// Where a delivered area is and how long its rows are.
struct DeliveredArea {
  void* data = nullptr;
  int32_t rowBytes = 0;
};

// Returns null data and zero row bytes for an empty rectangle or an image without pixels, such as
// a missing selection. A pointer into the buffer holds until a later delivery resizes it.
DeliveredArea Fill(std::vector<uint8_t>* buffer, const PlaneImage& image, const Rect& rect,
                   Fixed rate, int32_t lo, int32_t hi, int16_t padding, bool mayServeInPlace) {
  if (RectIsEmpty(rect) || image.pixels == nullptr) return {};
  if (mayServeInPlace && ServedInPlace(image, rect, rate, lo, hi)) {
    return {RowsOf(image, rect.top), image.width * image.planes};
  }
  const int32_t planes = hi - lo + 1;
  const size_t packedRow = size_t(RectWidth(rect)) * size_t(planes);
  buffer->resize(packedRow * size_t(RectHeight(rect)));
  CopyArea(image, rect, rate, lo, hi, padding, buffer->data(), packedRow);
  return {buffer->data(), static_cast<int32_t>(packedRow)};
}

// The upper plane is inclusive: with 3 planes, 0..2 passes and 0..3 is refused.
OSErr CheckPlanes(int16_t lo, int16_t hi, int32_t planes) {
  if (lo < 0 || hi < lo || hi >= planes) return kBadRequestErr;
  return noErr;
}

}  // namespace

// Keeps a pointer to the vector's bytes, not the vector, so the source must not be resized while
// the state is in use.
void InitDeliveryState(DeliveryState* state, Document* document, std::vector<uint8_t>* source,
                       bool ignoreRates) {
  InitDeliveryState(state, document, source->data(), ignoreRates);
}

// The state borrows the document's pixels and selection by pointer; reallocating either would
// leave it pointing at freed memory. Pending output is forgotten here, not committed.
void InitDeliveryState(DeliveryState* state, Document* document, uint8_t* source, bool ignoreRates) {
  state->source = {source, document->width, document->height, document->planes()};
  state->destination = {document->pixels.data(), document->width, document->height,
                        document->planes()};
  state->selection = {document->selection.empty() ? nullptr : document->selection.data(),
                      document->width, document->height, 1};
  state->ignoreRates = ignoreRates;
  state->outputPending = false;
  state->outputInPlace = false;
  // With no row marked, a first full-width band over any rows can be served in place.
  state->rowsWritten.assign(size_t(document->height), false);
}

// Taken by value because the module reuses the record: by the time a band is written back, the
// record already names the next area, and the copy still describes the old one.
HostRequest RequestOf(const FilterRecord& record) {
  HostRequest request;
  request.inRect = record.inRect;
  request.outRect = record.outRect;
  request.maskRect = record.maskRect;
  request.inLoPlane = record.inLoPlane;
  request.inHiPlane = record.inHiPlane;
  request.outLoPlane = record.outLoPlane;
  request.outHiPlane = record.outHiPlane;
  request.inputRate = record.inputRate;
  request.maskRate = record.maskRate;
  request.inputPadding = record.inputPadding;
  request.outputPadding = record.outputPadding;
  request.maskPadding = record.maskPadding;
  request.wantsAbsolute = record.wantsAbsolute;
  return request;
}

bool RectIsEmpty(const Rect& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

bool RequestIsEmpty(const FilterRecord& record) {
  return RectIsEmpty(record.inRect) && RectIsEmpty(record.outRect) && RectIsEmpty(record.maskRect);
}

OSErr CheckRequest(const DeliveryState& state, const HostRequest& request) {
  // Inversion is tested before anything else because RectIsEmpty also holds for inverted
  // rectangles, so the checks below would skip them as if nothing were asked.
  if (RectIsInverted(request.inRect) || RectIsInverted(request.outRect) ||
      RectIsInverted(request.maskRect)) {
    return kBadRequestErr;
  }
  // When rates are ignored, even a rate of zero passes, as delivery then uses 1.0 instead.
  const bool rated = !state.ignoreRates;
  if (!RectIsEmpty(request.inRect)) {
    if (CheckPlanes(request.inLoPlane, request.inHiPlane, state.source.planes) != noErr ||
        !PaddingIsValid(request.inputPadding) || (rated && request.inputRate <= 0)) {
      return kBadRequestErr;
    }
    if (AreaBytes(request.inRect, request.inHiPlane - request.inLoPlane + 1) < 0) {
      return memFullErr;
    }
  }
  if (!RectIsEmpty(request.outRect)) {
    // Output has no rate of its own; it follows the input rate, which is therefore checked here
    // even when the input rectangle is empty.
    if (CheckPlanes(request.outLoPlane, request.outHiPlane, state.destination.planes) != noErr ||
        !PaddingIsValid(request.outputPadding) || (rated && request.inputRate <= 0)) {
      return kBadRequestErr;
    }
    if (AreaBytes(request.outRect, request.outHiPlane - request.outLoPlane + 1) < 0) {
      return memFullErr;
    }
  }
  // The selection has a single plane, so there is no plane range to check.
  if (!RectIsEmpty(request.maskRect)) {
    if (!PaddingIsValid(request.maskPadding) || (rated && request.maskRate <= 0)) {
      return kBadRequestErr;
    }
    if (AreaBytes(request.maskRect, 1) < 0) return memFullErr;
  }
  return noErr;
}

OSErr DeliverRequest(DeliveryState* state, FilterRecord* record) {
  // The previous band is finished work: commit it before anything else.
  WriteBackOutput(state);

  const HostRequest request = RequestOf(*record);
  const OSErr err = CheckRequest(*state, request);
  // On this path the record's pointers stay as they were. The previous band is already committed
  // and no longer pending, so it cannot be stored twice.
  if (err != noErr) return err;

  const Fixed inputRate = state->ignoreRates ? kFullRate : request.inputRate;
  const Fixed maskRate = state->ignoreRates ? kFullRate : request.maskRate;
  try {
    // The record is packed as hosts pass it: its pointers may sit off their
    // natural boundary, so they are set as values, never through pointers.
    const DeliveredArea in = Fill(&state->inBuffer, state->source, request.inRect, inputRate,
                                  request.inLoPlane, request.inHiPlane, request.inputPadding, true);
    // The output of a reduced request (a preview) is reduced like its input;
    // it is for showing and must never land in the picture, so it always
    // gets a buffer of its own, as does a band over rows that already hold
    // output.
    const bool outputInPlace = !state->forShowing && request.inputRate == kFullRate &&
                               ServedInPlace(state->destination, request.outRect, kFullRate,
                                             request.outLoPlane, request.outHiPlane) &&
                               !AnyRowWritten(*state, request.outRect);
    // The output area is filled from the destination, so the module finds there what earlier bands
    // have committed, not the untouched source.
    const DeliveredArea out =
        Fill(&state->outBuffer, state->destination, request.outRect, inputRate, request.outLoPlane,
             request.outHiPlane, request.outputPadding, outputInPlace);
    state->outputInPlace = outputInPlace;
    const DeliveredArea mask = Fill(&state->maskBuffer, state->selection, request.maskRect,
                                    maskRate, 0, 0, request.maskPadding, true);
    record->inData = in.data;
    record->inRowBytes = in.rowBytes;
    record->outData = out.data;
    record->outRowBytes = out.rowBytes;
    record->maskData = mask.data;
    record->maskRowBytes = mask.rowBytes;
  } catch (const std::bad_alloc&) {
    // Called from inside the module: report, never throw.
    record->inData = record->outData = record->maskData = nullptr;
    // Buffers filled before the failure are not handed out. No output is pending at this point, so
    // the older request still held in the state does no harm.
    record->inRowBytes = record->outRowBytes = record->maskRowBytes = 0;
    return memFullErr;
  }

  // Recorded after all three areas are ready, since WriteBackOutput and DiscardOutput take the
  // rectangle and planes from here.
  state->delivered = request;
  // Only full-size output goes back into the picture; a preview's output is
  // for showing.
  state->outputPending =
      !state->forShowing && record->outData != nullptr && request.inputRate == kFullRate;
  return noErr;
}

// The flag is cleared first, which makes a second call do nothing. For a band served in place the
// module has already written into the picture, so marking the rows completes the commit.
void WriteBackOutput(DeliveryState* state) {
  if (!state->outputPending) return;
  state->outputPending = false;
  const HostRequest& request = state->delivered;
  if (!state->outputInPlace) {
    // The row length must match the packed one Fill used: a width of 50 and 3 planes make 150
    // bytes.
    const int32_t planes = request.outHiPlane - request.outLoPlane + 1;
    StoreArea(state->destination, request.outRect, request.outLoPlane, request.outHiPlane,
              state->outBuffer.data(), size_t(RectWidth(request.outRect)) * size_t(planes));
  }
  MarkRowsWritten(state, request.outRect);
}

// Output in a separate buffer never reached the picture, so dropping the flag is enough; a band in
// place has to be undone.
void DiscardOutput(DeliveryState* state) {
  if (!state->outputPending) return;
  state->outputPending = false;
  if (state->outputInPlace) {
    // These rows held no output before the band: the source is what they held.
    const Rect& rect = state->delivered.outRect;
    const size_t offset =
        size_t(rect.top) * size_t(state->source.width) * size_t(state->source.planes);
    const size_t bytes =
        size_t(RectHeight(rect)) * size_t(state->source.width) * size_t(state->source.planes);
    // One copy is enough because an in-place band covers whole rows in all planes, and source and
    // destination share one layout.
    std::memcpy(state->destination.pixels + offset, state->source.pixels + offset, bytes);
  }
}

// Works row by row in delivered coordinates and looks up the source position of each, so areas
// partly or wholly outside the image need no clipping by the caller.
void CopyArea(const PlaneImage& image, const Rect& rect, Fixed rate, int32_t lo, int32_t hi,
              int16_t padding, uint8_t* out, size_t rowBytes) {
  const int32_t width = RectWidth(rect);
  const int32_t height = RectHeight(rect);
  const int32_t count = hi - lo + 1;
  const uint8_t pad = PadByte(padding);
  const size_t imageRowBytes = size_t(image.width) * size_t(image.planes);

  for (int32_t r = 0; r < height; ++r) {
    uint8_t* row = out + size_t(r) * rowBytes;
    const int64_t sourceRow = Reduce(int64_t{rect.top} + r, rate);
    // Checked before the source pointer is formed, as the row may lie above or below the image.
    if (sourceRow < 0 || sourceRow >= image.height) {
      std::memset(row, pad, size_t(width) * size_t(count));
      continue;
    }
    const uint8_t* source = image.pixels + size_t(sourceRow) * imageRowBytes;

    if (rate == kFullRate) {
      // Columns before the image, inside it, and after it.
      const int32_t first = std::clamp<int32_t>(-rect.left, 0, width);
      // With an image 100 wide and a rectangle from -10 to 120, first is 10 and last is 110: 10
      // pixels of padding, 100 copied, 20 of padding. Using first as the lower bound keeps last
      // from falling before it when the rectangle misses the image.
      const int32_t last = std::clamp<int32_t>(image.width - rect.left, first, width);
      std::memset(row, pad, size_t(first) * size_t(count));
      if (last > first) {
        const uint8_t* from = source + size_t(rect.left + first) * size_t(image.planes) + lo;
        uint8_t* to = row + size_t(first) * size_t(count);
        // When all planes are wanted the pixels lie next to each other, so the run is copied at
        // once; otherwise the unwanted planes must be stepped over.
        if (count == image.planes) {
          std::memcpy(to, from, size_t(last - first) * size_t(count));
        } else {
          for (int32_t c = first; c < last; ++c) {
            std::memcpy(to, from, size_t(count));
            to += count;
            from += image.planes;
          }
        }
      }
      std::memset(row + size_t(last) * size_t(count), pad, size_t(width - last) * size_t(count));
      continue;
    }

    uint8_t* to = row;
    // Reduced rows take one source pixel per delivered pixel, without averaging: at a rate of 2.0,
    // columns 0, 1 and 2 read source columns 0, 2 and 4.
    for (int32_t c = 0; c < width; ++c, to += count) {
      const int64_t sourceColumn = Reduce(int64_t{rect.left} + c, rate);
      if (sourceColumn < 0 || sourceColumn >= image.width) {
        std::memset(to, pad, size_t(count));
      } else {
        std::memcpy(to, source + size_t(sourceColumn) * size_t(image.planes) + lo, size_t(count));
      }
    }
  }
}

// The counterpart of CopyArea at full size. Padding that lies outside the image is left out by the
// clipping, and planes outside lo..hi keep their values.
void StoreArea(const PlaneImage& image, const Rect& rect, int32_t lo, int32_t hi, const uint8_t* in,
               size_t rowBytes) {
  const int32_t count = hi - lo + 1;
  const int32_t top = std::max<int32_t>(rect.top, 0);
  const int32_t bottom = std::min<int32_t>(rect.bottom, image.height);
  const int32_t left = std::max<int32_t>(rect.left, 0);
  const int32_t right = std::min<int32_t>(rect.right, image.width);
  if (top >= bottom || left >= right) return;
  const size_t imageRowBytes = size_t(image.width) * size_t(image.planes);

  for (int32_t y = top; y < bottom; ++y) {
    // The buffer starts at the unclipped corner, so clipped rows and columns are skipped: with
    // rect.left at -10, reading starts 10 pixels into the row.
    const uint8_t* from = in + size_t(y - rect.top) * rowBytes + size_t(left - rect.left) * count;
    uint8_t* to = image.pixels + size_t(y) * imageRowBytes + size_t(left) * image.planes + lo;
    if (count == image.planes) {
      std::memcpy(to, from, size_t(right - left) * size_t(count));
      continue;
    }
    for (int32_t x = left; x < right; ++x) {
      std::memcpy(to, from, size_t(count));
      to += image.planes;
      from += count;
    }
  }
}
