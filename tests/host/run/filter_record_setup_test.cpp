// The parameter block as the host fills it from a document.
#include "host/run/filter_record_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The buffer is sized by planes(), which counts the transparency plane too: 4 x 4 with 3 colours
// and transparency takes 4 * 4 * 4 = 64 bytes. The selection stays empty, which means that there
// is none.
Document Picture(int32_t width, int32_t height, int16_t colorPlanes, bool transparency) {
  Document d;
  d.width = width;
  d.height = height;
  d.colorPlanes = colorPlanes;
  d.hasTransparency = transparency;
  d.pixels.assign(size_t(width) * size_t(height) * size_t(d.planes()), 0);
  return d;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(FilterRecordSetup, FilterRectIsTheSelectionBounds) {
  Document d = Picture(10, 8, 3, false);
  EXPECT_TRUE(SameRect(SelectionBounds(d), Rect{0, 0, 8, 10}));  // no selection: everything

  // A selection that is present but all zero differs from an absent one: it gives an empty
  // rectangle, not the whole picture.
  d.selection.assign(80, 0);
  EXPECT_TRUE(SameRect(SelectionBounds(d), Rect{0, 0, 0, 0}));  // nothing selected
  d.selection[size_t(2 * 10 + 3)] = 1;
  d.selection[size_t(5 * 10 + 7)] = 255;
  d.selection[size_t(4 * 10 + 1)] = 9;
  // The set pixels are (row 2, column 3), (5, 7) and (4, 1). Top and left are the smallest, 2 and
  // 1; bottom and right lie one past the largest, 5 + 1 = 6 and 7 + 1 = 8. A value of 1 counts as
  // selected just as 255 does.
  EXPECT_TRUE(SameRect(SelectionBounds(d), Rect{2, 1, 6, 8}));
}

TEST(FilterRecordSetup, LayerCountsFollowTheTransparencyPlane) {
  struct Case {
    int16_t colorPlanes;
    bool transparency;
    int16_t layerPlanes, transparencyMask;
  } cases[] = {
      {3, true, 3, 1}, {4, true, 4, 1}, {1, true, 1, 1}, {3, false, 0, 0}, {4, false, 0, 0}};
  for (const Case& c : cases) {
    Document d = Picture(4, 4, c.colorPlanes, c.transparency);
    FilterRecord r = {};
    PlatformData platform = {};
    // Null procedure tables are accepted here, since the plane counts depend on the document
    // alone.
    SetupFilterRecord(&r, d, RunOptions{}, &platform, nullptr, nullptr);
    EXPECT_EQ(r.planes, c.colorPlanes + (c.transparency ? 1 : 0));
    for (int16_t v : {r.inLayerPlanes, r.outLayerPlanes, r.absLayerPlanes})
      EXPECT_EQ(v, c.layerPlanes);
    for (int16_t v : {r.inTransparencyMask, r.outTransparencyMask, r.absTransparencyMask})
      EXPECT_EQ(v, c.transparencyMask);
    for (int16_t v : {r.outLayerMasks, r.outInvertedLayerMasks, r.outNonLayerPlanes,
                      r.absLayerMasks, r.absInvertedLayerMasks, r.absNonLayerPlanes})
      EXPECT_EQ(v, 0);
  }
}

TEST(FilterRecordSetup, DescribesImageAndHost) {
  Document d = Picture(12, 7, 4, false);
  d.imageMode = plugInModeCMYKColor;
  // One byte for each of the 12 * 7 = 84 pixels; having a selection is what turns haveMask on
  // below.
  d.selection.assign(84, 1);
  d.floatingSelection = true;
  d.backColor[0] = 10, d.backColor[1] = 20, d.backColor[2] = 30, d.backColor[3] = 40;
  RunOptions options;
  options.personality = HostPersonality::Gimp;
  options.maxSpace = 12345;
  options.ownerWindow = 77;
  FilterRecord r = {};
  PlatformData platform = {};
  HandleProcs procs = {};
  SetupFilterRecord(&r, d, options, &platform, &procs, nullptr);
  EXPECT_EQ(r.imageSize.v, 7);
  EXPECT_EQ(r.imageSize.h, 12);
  EXPECT_EQ(r.imageMode, plugInModeCMYKColor);
  EXPECT_EQ(r.maxSpace, 12345);
  EXPECT_EQ(r.isFloating, 1);
  EXPECT_EQ(r.haveMask, 1);
  EXPECT_EQ(r.backColor[3], 40);
  EXPECT_EQ(r.hostSig, kGimpHostSignature);
  // The record keeps the caller's pointers instead of copies, so platform and procs must live as
  // long as the record is used.
  EXPECT_EQ(r.platformData, &platform);
  EXPECT_EQ(platform.hwnd, 77);
  EXPECT_EQ(r.handleProcs, &procs);
  // The GIMP value is the bytes G, I, M, P in memory order.
  EXPECT_EQ(std::memcmp(&r.hostSig, "GIMP", 4), 0);

  // The same record is filled again, so a signature left over from the GIMP run would show here.
  options.personality = HostPersonality::Full;
  SetupFilterRecord(&r, d, options, &platform, &procs, nullptr);
  EXPECT_NE(r.hostSig, kGimpHostSignature);
}

// The members the module never reads are filled as an image editor fills
// them, from a record whose bytes were anything before: a module that
// looks at them sees a real host's values, and every procedure is callable.
TEST(FilterRecordSetup, FillsTheRestAsARealHostDoes) {
  Document d = Picture(12, 7, 3, true);  // four planes
  d.backColor[0] = 255, d.backColor[1] = 128, d.backColor[2] = 0;
  FilterRecord r;
  // With a zeroed record, a member that the setup skips could pass for a deliberate 0. The pattern
  // makes such a member stand out.
  std::memset(&r, 0xAB, sizeof r);
  PlatformData platform = {};
  HandleProcs procs = {};
  SetupFilterRecord(&r, d, RunOptions{}, &platform, &procs, nullptr);
  EXPECT_EQ(r.serialNumber, 0);
  EXPECT_EQ(r.depth, 8);
  // Resolutions are 16.16 fixed point, so 72 pixels per inch is 72 * 65536 = 4718592.
  EXPECT_EQ(r.imageHRes, 72 << 16);
  EXPECT_EQ(r.imageVRes, 72 << 16);
  EXPECT_EQ(r.wholeSize.v, 7);
  EXPECT_EQ(r.wholeSize.h, 12);
  // An 8-bit value v becomes v * 257 in 16 bits, which maps 255 exactly to 65535 and 128 to 32896.
  EXPECT_EQ(r.background.red, 65535);
  EXPECT_EQ(r.background.green, 128 * 257);
  EXPECT_EQ(r.background.blue, 0);
  EXPECT_EQ(r.supportsAbsolute, 1);
  EXPECT_EQ(r.dummyPlaneValue, -1);
  // Pixels are interleaved with one byte per plane, so the step to the next column equals the four
  // planes. The tile sizes below are those of the whole picture, 7 rows by 12 columns.
  EXPECT_EQ(r.inColumnBytes, 4);
  EXPECT_EQ(r.outPlaneBytes, 1);
  EXPECT_EQ(r.inTileHeight, 7);
  EXPECT_EQ(r.maskTileWidth, 12);
  // Compared as values: some of these members are off their natural
  // boundary in the packed record, so no reference may bind to them.
  ASSERT_TRUE(r.hostProc != nullptr);
  ASSERT_TRUE(r.processEvent != nullptr);
  ASSERT_TRUE(r.getPropertyObsolete != nullptr);
  ASSERT_TRUE(r.colorServices != nullptr);
  intptr_t data = 5;
  // These two must return without touching their argument, while the two services after them
  // report that the host does not offer them.
  r.hostProc(1, &data);
  r.processEvent(nullptr);
  EXPECT_EQ(data, 5);
  EXPECT_EQ(r.getPropertyObsolete(0, 0, 0, nullptr, nullptr), errPlugInHostInsufficient);
  EXPECT_EQ(r.colorServices(nullptr), errPlugInHostInsufficient);
}

TEST(FilterRecordSetup, RefusesDocumentsItCannotPresent) {
  EXPECT_EQ(CheckDocument(Picture(4, 4, 3, true)), noErr);
  // 32767 is the largest coordinate that a 16-bit rectangle can hold, so this width is the last
  // one accepted.
  EXPECT_EQ(CheckDocument(Picture(32767, 1, 1, false)), noErr);
  EXPECT_EQ(CheckDocument(Picture(40000, 10, 1, false)), paramErr);  // past the 16-bit rectangles
  EXPECT_EQ(CheckDocument(Picture(0, 10, 3, false)), paramErr);
  EXPECT_EQ(CheckDocument(Picture(4, 4, 64, true)), paramErr);  // 65 planes
  Document shortPixels = Picture(4, 4, 3, false);
  // Leaves 47 of the 48 bytes that 4 * 4 * 3 needs. The selection below is likewise one byte short
  // of its 16.
  shortPixels.pixels.pop_back();
  EXPECT_EQ(CheckDocument(shortPixels), paramErr);
  Document badSelection = Picture(4, 4, 3, false);
  badSelection.selection.assign(15, 1);
  EXPECT_EQ(CheckDocument(badSelection), paramErr);
}

}  // namespace
