// Delivery of the module's requests: exactly the requested rectangles and
// planes, padding outside the picture, rate reduction, and write-back.
#include "host/run/advance_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 8;
constexpr int32_t kHeight = 6;
constexpr int16_t kPlanes = 3;

// Byte (x, y, p) holds y*32 + x*4 + p: every delivered byte says where it
// came from, and none reaches the pad values used below (250, 255).
uint8_t Value(int32_t x, int32_t y, int32_t p) { return uint8_t(y * 32 + x * 4 + p); }

Document Fixture(bool withSelection = false) {
  Document d;
  d.width = kWidth;
  d.height = kHeight;
  d.colorPlanes = kPlanes;
  d.pixels.resize(size_t(kWidth * kHeight * kPlanes));
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t p = 0; p < kPlanes; ++p) *(d.pixel(y, x) + p) = Value(x, y, p);
  if (withSelection) {
    d.selection.resize(size_t(kWidth * kHeight));
    for (int32_t i = 0; i < kWidth * kHeight; ++i) d.selection[size_t(i)] = uint8_t(i + 1);
  }
  return d;
}

struct Served {
  Document document;
  std::vector<uint8_t> source;
  DeliveryState state;
  FilterRecord record = {};

  explicit Served(bool withSelection = false, bool ignoreRates = false)
      : document(Fixture(withSelection)), source(document.pixels.begin(), document.pixels.end()) {
    InitDeliveryState(&state, &document, &source, ignoreRates);
    record.planes = kPlanes;
    record.inHiPlane = record.outHiPlane = kPlanes - 1;
    record.inputRate = record.maskRate = 0x10000;
    record.inputPadding = record.outputPadding = record.maskPadding = 255;
  }
  void Request(Rect rect) { record.inRect = record.outRect = record.maskRect = rect; }
};

// The delivered byte at (row, column, plane index) of a packed buffer.
uint8_t At(const void* data, int32_t rowBytes, int32_t planes, int32_t r, int32_t c, int32_t p) {
  return static_cast<const uint8_t*>(data)[r * rowBytes + c * planes + p];
}

TEST(AdvanceState, DeliversExactlyTheRequestedArea) {
  Served s;
  s.Request(Rect{1, 2, 4, 7});
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  ASSERT_EQ(s.record.inRowBytes, 5 * kPlanes);
  ASSERT_EQ(s.record.outRowBytes, 5 * kPlanes);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 5; ++c)
      for (int32_t p = 0; p < kPlanes; ++p) {
        EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, kPlanes, r, c, p),
                  Value(c + 2, r + 1, p))
            << "in row " << r << " column " << c << " plane " << p;
        EXPECT_EQ(At(s.record.outData, s.record.outRowBytes, kPlanes, r, c, p),
                  Value(c + 2, r + 1, p));
      }
  EXPECT_EQ(static_cast<void*>(s.record.maskData), nullptr);  // no selection, no mask
}

// Pixels outside the picture take the pad value of their buffer; -1 leaves
// them unpadded (zero).
TEST(AdvanceState, PadsWhatLiesOutsideThePicture) {
  Served s(/*withSelection=*/true);
  s.Request(Rect{4, -1, 8, 3});  // two rows below the bottom, one column left of the image
  s.record.inputPadding = 250;
  s.record.outputPadding = -1;
  s.record.maskPadding = 255;
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) {
      const int32_t y = r + 4, x = c - 1;
      const bool inside = y < kHeight && x >= 0;
      for (int32_t p = 0; p < kPlanes; ++p) {
        EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, kPlanes, r, c, p),
                  inside ? Value(x, y, p) : 250)
            << "row " << r << " column " << c;
        EXPECT_EQ(At(s.record.outData, s.record.outRowBytes, kPlanes, r, c, p),
                  inside ? Value(x, y, p) : 0);
      }
      EXPECT_EQ(At(s.record.maskData, s.record.maskRowBytes, 1, r, c, 0),
                inside ? uint8_t(y * kWidth + x + 1) : 255);
    }
}

TEST(AdvanceState, DeliversOnlyTheRequestedPlanes) {
  Served s;
  s.Request(Rect{0, 0, 2, 3});
  s.record.inLoPlane = 1;
  s.record.inHiPlane = 2;
  s.record.outLoPlane = 2;
  s.record.outHiPlane = 2;
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_EQ(s.record.inRowBytes, 3 * 2);
  EXPECT_EQ(s.record.outRowBytes, 3 * 1);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, 2, r, c, 0), Value(c, r, 1));
      EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, 2, r, c, 1), Value(c, r, 2));
      EXPECT_EQ(At(s.record.outData, s.record.outRowBytes, 1, r, c, 0), Value(c, r, 2));
    }
}

// A reduced request names its rectangle in reduced coordinates: delivered
// pixel (r, c) is source pixel floor(r * rate), floor(c * rate).
TEST(AdvanceState, ReducesByTheRates) {
  struct Case {
    Fixed rate;
    Rect rect;
  } cases[] = {
      {0x20000, Rect{0, 0, 3, 4}}, {0x18000, Rect{1, 1, 4, 5}}, {0x30000, Rect{0, 0, 2, 3}}};
  for (const Case& k : cases) {
    Served s(/*withSelection=*/true);
    s.Request(k.rect);
    s.record.inputRate = s.record.maskRate = k.rate;
    ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
    const double rate = k.rate / 65536.0;
    for (int32_t r = 0; r < k.rect.bottom - k.rect.top; ++r)
      for (int32_t c = 0; c < k.rect.right - k.rect.left; ++c) {
        const int32_t y = int32_t((k.rect.top + r) * rate), x = int32_t((k.rect.left + c) * rate);
        EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, kPlanes, r, c, 1), Value(x, y, 1))
            << "rate " << rate << " row " << r << " column " << c;
        EXPECT_EQ(At(s.record.maskData, s.record.maskRowBytes, 1, r, c, 0),
                  uint8_t(y * kWidth + x + 1));
      }
    // A reduced output is for showing: it never goes back into the picture.
    std::fill(static_cast<uint8_t*>(s.record.outData),
              static_cast<uint8_t*>(s.record.outData) + s.record.outRowBytes, 0);
    s.Request(Rect{0, 0, 0, 0});
    ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
    EXPECT_EQ(std::vector<uint8_t>(s.document.pixels.begin(), s.document.pixels.end()), s.source);
  }
}

// The GIMP bridge delivers at full resolution whatever the rates say.
TEST(AdvanceState, GimpBridgeIgnoresTheRates) {
  Served s(/*withSelection=*/false, /*ignoreRates=*/true);
  s.Request(Rect{0, 0, 6, 8});
  s.record.inputRate = s.record.maskRate = 0x30000;
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, kPlanes, 5, 7, 2), Value(7, 5, 2));
}

// The output goes back when the next request comes, inside the picture and
// in its own planes only; the source stays untouched.
TEST(AdvanceState, WritesBackThePreviousOutput) {
  Served s;
  s.Request(Rect{4, 6, 8, 10});  // reaches past the right and bottom edges
  s.record.outLoPlane = 1;
  s.record.outHiPlane = 1;
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  auto* out = static_cast<uint8_t*>(s.record.outData);
  for (int32_t i = 0; i < 4 * 4; ++i) out[i] = uint8_t(200 + i);

  s.Request(Rect{0, 0, 1, 1});
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t p = 0; p < kPlanes; ++p) {
        const bool written = y >= 4 && x >= 6 && p == 1;
        const uint8_t expected = written ? uint8_t(200 + (y - 4) * 4 + (x - 6)) : Value(x, y, p);
        EXPECT_EQ(*(s.document.pixel(y, x) + p), expected) << "x " << x << " y " << y << " p " << p;
      }
  const Document fresh = Fixture();
  EXPECT_EQ(s.source, std::vector<uint8_t>(fresh.pixels.begin(), fresh.pixels.end()));

  // The input of a later band still comes from the source.
  s.Request(Rect{4, 6, 5, 7});
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, kPlanes, 0, 0, 1), Value(6, 4, 1));
  EXPECT_EQ(At(s.record.outData, s.record.outRowBytes, 1, 0, 0, 0), 200);
}

// Whole rows in all planes are handed out in place; what the module writes
// there is committed, or taken back when the band is dropped.
TEST(AdvanceState, WholeRowsAreServedInPlace) {
  Served s;
  s.Request(Rect{2, 0, 4, kWidth});
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_EQ(s.record.inData, s.source.data() + 2 * kWidth * kPlanes) << "input from the source";
  EXPECT_EQ(static_cast<void*>(s.record.outData), s.document.pixels.data() + 2 * kWidth * kPlanes);
  EXPECT_EQ(s.record.inRowBytes, kWidth * kPlanes);
  std::fill_n(static_cast<uint8_t*>(s.record.outData), 2 * kWidth * kPlanes, uint8_t(9));

  // Dropped: the rows are the source again.
  DiscardOutput(&s.state);
  EXPECT_EQ(std::vector<uint8_t>(s.document.pixels.begin(), s.document.pixels.end()), s.source);

  // Committed, then a band over the same rows: that one gets a buffer of its
  // own, so dropping it cannot lose the committed output.
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  std::fill_n(static_cast<uint8_t*>(s.record.outData), 2 * kWidth * kPlanes, uint8_t(9));
  WriteBackOutput(&s.state);
  s.Request(Rect{3, 0, 5, kWidth});
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_NE(static_cast<void*>(s.record.outData), s.document.pixels.data() + 3 * kWidth * kPlanes);
  EXPECT_EQ(At(s.record.outData, s.record.outRowBytes, kPlanes, 0, 0, 0), 9)
      << "row 3 holds output";
  EXPECT_EQ(At(s.record.outData, s.record.outRowBytes, kPlanes, 1, 0, 0), Value(0, 4, 0));
  std::fill_n(static_cast<uint8_t*>(s.record.outData), 2 * kWidth * kPlanes, uint8_t(1));
  DiscardOutput(&s.state);
  for (int32_t y = 0; y < kHeight; ++y)
    EXPECT_EQ(*s.document.pixel(y, 5), y == 2 || y == 3 ? 9 : Value(5, y, 0)) << "row " << y;

  // A band reaching below the picture is copied and padded, not served in place.
  s.Request(Rect{4, 0, 7, kWidth});
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_NE(s.record.inData, s.source.data() + 4 * kWidth * kPlanes);
  EXPECT_EQ(At(s.record.inData, s.record.inRowBytes, kPlanes, 2, 0, 0), 255);
}

TEST(AdvanceState, RefusesRequestsItCannotServe) {
  struct Case {
    const char* what;
    void (*spoil)(FilterRecord*);
  } cases[] = {
      {"inverted inRect",
       [](FilterRecord* r) {
         r->inRect = Rect{3, 0, 1, 4};
       }},
      {"inverted outRect",
       [](FilterRecord* r) {
         r->outRect = Rect{0, 4, 2, 1};
       }},
      {"inverted maskRect",
       [](FilterRecord* r) {
         r->maskRect = Rect{5, 0, 4, 4};
       }},
      {"input plane past the last", [](FilterRecord* r) { r->inHiPlane = kPlanes; }},
      {"negative input plane", [](FilterRecord* r) { r->inLoPlane = -1; }},
      {"output planes reversed", [](FilterRecord* r) { r->outLoPlane = 2, r->outHiPlane = 1; }},
      {"input pad above 255", [](FilterRecord* r) { r->inputPadding = 256; }},
      {"output pad below -1", [](FilterRecord* r) { r->outputPadding = -2; }},
      {"mask pad below -1", [](FilterRecord* r) { r->maskPadding = -3; }},
      {"zero input rate", [](FilterRecord* r) { r->inputRate = 0; }},
      {"negative mask rate", [](FilterRecord* r) { r->maskRate = -0x10000; }},
  };
  for (const Case& c : cases) {
    Served s(/*withSelection=*/true);
    s.Request(Rect{0, 0, 2, 4});
    c.spoil(&s.record);
    s.record.inData = s.record.outData = s.record.maskData = &s;  // must stay as they are
    EXPECT_EQ(DeliverRequest(&s.state, &s.record), kBadRequestErr) << c.what;
    EXPECT_EQ(s.record.inData, &s) << c.what;
    EXPECT_EQ(static_cast<void*>(s.record.outData), &s) << c.what;
  }
}

TEST(AdvanceState, EmptyRectanglesGetNoBuffer) {
  Served s(/*withSelection=*/true);
  s.record.inRect = Rect{0, 0, 2, 2};
  s.record.outRect = Rect{2, 2, 2, 5};
  s.record.maskRect = Rect{1, 1, 3, 1};
  ASSERT_EQ(DeliverRequest(&s.state, &s.record), noErr);
  EXPECT_NE(s.record.inData, nullptr);
  EXPECT_EQ(static_cast<void*>(s.record.outData), nullptr);
  EXPECT_EQ(static_cast<void*>(s.record.maskData), nullptr);
  EXPECT_FALSE(RequestIsEmpty(s.record));
  s.record.inRect = Rect{0, 0, 0, 0};
  EXPECT_TRUE(RequestIsEmpty(s.record));
}

}  // namespace
