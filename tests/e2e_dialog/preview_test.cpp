// The dialog's live preview through the host: the input asked for once at
// preview scale, baked by the same engine, drawn centred and framed in the
// preview area; a preview that cannot be set up is switched off.
#include "e2e_dialog/dialog_fixture.h"
#include "resources/dialog_template.h"

namespace e2e {
namespace {

constexpr DWORD kBlack = 0x000000;

// The dialog's background: the stand-in's face colour, or the system's.
DWORD FaceColour() {
#ifdef _WIN32
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return (DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face);
#else
  return 0xD4D0C8;
#endif
}

// The preview area, item 5 (3, 3, 240 x 240 dialog units), in client
// pixels: with the stand-in's base units of 6 x 13, (5, 5) - (365, 395).
RECT PreviewArea(HWND dialog) {
  RECT rect = {};
  GetWindowRect(GetDlgItem(dialog, kDProxyItem), &rect);
  POINT topLeft{rect.left, rect.top};
  POINT bottomRight{rect.right, rect.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Every `factor`-th pixel of every `factor`-th row: what a host delivers
// at that input rate.
Document Reduced(const Document& d, int factor) {
  Document r = d;
  r.width = d.width / factor;
  r.height = d.height / factor;
  r.pixels.clear();
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x)
      for (int32_t p = 0; p < d.planes(); ++p)
        r.pixels.push_back(d.pixels[(size_t(y) * factor * d.width + size_t(x) * factor) * d.planes() + p]);
  return r;
}

struct Framing {
  int width = 0, height = 0;
  DWORD outside = 0, gap = 0, corner = 0, rightFrame = 0, rightGap = 0, belowFrame = 0;
  DWORD firstPixel = 0;
};

// Reads the frame and the image's corner as the dialog closes.
class FrameReader : public WatchingDriver {
 public:
  explicit FrameReader(int w, int h) { framing.width = w, framing.height = h; }
  void PressKey(HWND d, DialogKey key) override {
    const RECT area = PreviewArea(d);
    const int left = (area.left + area.right - framing.width) / 2;
    const int top = (area.top + area.bottom - framing.height) / 2;
    framing.corner = DialogPixel(d, left - 2, top - 2);
    framing.gap = DialogPixel(d, left - 1, top - 1);
    framing.outside = DialogPixel(d, left - 3, top - 3);
    framing.rightFrame = DialogPixel(d, left + framing.width + 1, top);
    framing.rightGap = DialogPixel(d, left + framing.width, top);
    framing.belowFrame = DialogPixel(d, left, top + framing.height + 1);
    framing.firstPixel = DialogPixel(d, left, top);
    WatchingDriver::PressKey(d, key);
  }
  Framing framing;
};

class DialogPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadModule();
    ASSERT_NE(module, nullptr);
  }
  std::unique_ptr<LoadedModule> module;
};

// A picture made of 3 x 3 blocks of one colour: under GIMP the engine
// reads the full-size input at three times the preview's positions, which
// always falls in the block of the reduced picture's pixel.
Document Blocks(int32_t width, int32_t height) {
  Document d = Picture((width + 2) / 3, (height + 2) / 3);
  Document big = Picture(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t p = 0; p < 3; ++p) *(big.pixel(y, x) + p) = *(d.pixel(y / 3, x / 3) + p);
  return big;
}

::testing::AssertionResult SamePixels(const std::vector<uint8_t>& shown, const Document& expected) {
  if (shown.size() != expected.pixels.size())
    return ::testing::AssertionFailure() << shown.size() << " bytes vs " << expected.pixels.size();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != expected.pixels[i]) {
      const size_t pixel = i / 3;
      return ::testing::AssertionFailure()
             << "pixel " << pixel % size_t(expected.width) << ", " << pixel / size_t(expected.width)
             << " plane " << i % 3 << ": " << int(shown[i]) << " vs " << int(expected.pixels[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DialogPreview, ShowsABakeOfTheReducedInput) {
  // 900 x 700 in a shrunken area of 356 x 386: factor 3, 300 x 233.
  struct Case {
    const char* why;
    HostPersonality host;
    Document (*picture)(int32_t, int32_t);
    DescriptorEnumID resampling;
  };
  const Case cases[] = {
      {"full host: the host reduces the input", HostPersonality::Full,
       [](int32_t w, int32_t h) { return Picture(w, h); }, kBilinear},
      {"GIMP host: the engine steps through the whole input", HostPersonality::Gimp, Blocks,
       kNoResampling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Params params;
    params.prim = kSphere;
    params.interpolation = c.resampling;
    Document picture = c.picture(900, 700);
    RunOptions options;
    options.personality = c.host;
    options.play = ParamsDescriptor(params);
    const DialogOutcome outcome = RunWithDialog(*module, picture, "key ENTER\n", options);
    ASSERT_EQ(outcome.scriptError, "");
    ASSERT_EQ(outcome.result.result, noErr);
    ASSERT_EQ(outcome.result.preview.width, 300);
    ASSERT_EQ(outcome.result.preview.height, 233);

    // One request for the preview, at a third of the resolution; under
    // GIMP the whole picture at full size.
    ASSERT_FALSE(outcome.result.requests.empty());
    const HostRequest& first = outcome.result.requests.front();
    EXPECT_TRUE(first.forShowing);
    EXPECT_EQ(first.inputRate, 3 << 16);
    EXPECT_EQ(first.outRect.right - first.outRect.left, 300);
    EXPECT_EQ(first.inRect.right - first.inRect.left, c.host == HostPersonality::Gimp ? 900 : 300);

    Document reduced = Reduced(c.picture(900, 700), 3);
    ASSERT_EQ(Bake(reduced, params).result, noErr);
    EXPECT_TRUE(SamePixels(outcome.result.preview.rgb, reduced));
    // The preview never lands in the picture: the run baked it whole.
    Document whole = c.picture(900, 700);
    ASSERT_EQ(Bake(whole, params, c.host).result, noErr);
    EXPECT_EQ(picture.pixels, whole.pixels);
  }
}

TEST_F(DialogPreview, IsCentredInTheAreaWithAFrameTwoPixelsOutside) {
  struct Case {
    const char* why;
    int width, height;  // picture
    int shownWidth, shownHeight;
  };
  const Case cases[] = {
      {"smaller than the area: factor 1, full size", 100, 80, 100, 80},
      {"exactly as wide as the shrunken area: factor 2", 356, 100, 178, 50},
      {"the worked example: factor 3", 900, 700, 300, 233},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Document picture = Picture(c.width, c.height);
    FrameReader reader(c.shownWidth, c.shownHeight);
    const DialogOutcome outcome = RunWithDialog(*module, picture, "key ENTER\n", RunOptions{}, &reader);
    ASSERT_EQ(outcome.scriptError, "");
    EXPECT_EQ(outcome.result.preview.width, c.shownWidth);
    EXPECT_EQ(outcome.result.preview.height, c.shownHeight);
    EXPECT_EQ(reader.framing.corner, kBlack);
    EXPECT_EQ(reader.framing.rightFrame, kBlack);
    EXPECT_EQ(reader.framing.belowFrame, kBlack);
    EXPECT_EQ(reader.framing.gap, FaceColour());
    EXPECT_EQ(reader.framing.rightGap, FaceColour());
    EXPECT_EQ(reader.framing.outside, FaceColour());
    const auto& rgb = outcome.result.preview.rgb;
    ASSERT_GE(rgb.size(), 3u);
    EXPECT_EQ(reader.framing.firstPixel, (DWORD(rgb[0]) << 16) | (DWORD(rgb[1]) << 8) | rgb[2]);
  }
}

TEST_F(DialogPreview, FollowsEveryAcceptedChange) {
  Document picture = Picture(120, 90);
  const DialogOutcome outcome = RunWithDialog(*module, picture, "click 8\nclick 21\nkey ENTER\n");
  ASSERT_EQ(outcome.scriptError, "");
  Params last;
  last.prim = kSphere;
  last.interpolation = kBicubic;
  Document expected = Picture(120, 90);
  ASSERT_EQ(Bake(expected, last).result, noErr);
  EXPECT_EQ(outcome.result.preview.rgb, std::vector<uint8_t>(expected.pixels.begin(), expected.pixels.end()));
  EXPECT_GE(outcome.result.displayPixelsCalls, 3);  // the opening and each change
}

// A cancel the host reports while the preview is computed stays: OK then
// ends the run as cancelled, and nothing is written.
TEST_F(DialogPreview, ACancelDuringThePreviewEndsTheRunAsCancelledEvenAfterOk) {
  Document picture = Picture(64, 48);
  RunOptions options;
  options.cancelRequested = [] { return true; };
  const DialogOutcome outcome = RunWithDialog(*module, picture, "key ENTER\n", options);
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, userCanceledErr);
  EXPECT_GT(outcome.result.abortPolls, 0);
  for (const HostRequest& request : outcome.result.requests)
    EXPECT_TRUE(request.forShowing) << "a band was requested after the cancel";
  EXPECT_EQ(picture.pixels, Picture(64, 48).pixels);
}

TEST_F(DialogPreview, AFailedSetUpSwitchesThePreviewOffAndTheRunTakesTheContinuePath) {
  Document picture = Picture(64, 48);
  RunOptions options;
  options.faults.failAdvanceStateAtCall = 1;  // the preview's request
  const DialogOutcome outcome = RunWithDialog(*module, picture, "click 9\nkey ENTER\n", options);
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.result, noErr);
  EXPECT_EQ(outcome.result.displayPixelsCalls, 0);
  EXPECT_TRUE(outcome.result.preview.rgb.empty());
  EXPECT_GT(outcome.result.continueCalls, 0);
  Params globe;
  globe.prim = kGlobe;
  Document expected = Picture(64, 48);
  ASSERT_EQ(Bake(expected, globe, HostPersonality::Basic).result, noErr);
  EXPECT_EQ(picture.pixels, expected.pixels);
}

TEST_F(DialogPreview, TransparencyShowsOverACheckerboard) {
  // A straight cylinder copies every pixel, so the output's opacity is the
  // input's; under a floating selection the host's mask is the opacity.
  Params straight;
  straight.taper = 0;
  struct Case {
    const char* why;
    bool layer;
    bool floating;
  };
  for (const Case& c : {Case{"a layer's transparency plane", true, false},
                        Case{"a floating selection's mask", false, true}}) {
    SCOPED_TRACE(c.why);
    Document picture = Picture(64, 48, 3, c.layer);
    if (c.layer) {
      for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) picture.pixel(y, x)[3] = x < 32 ? 0 : 255;
    }
    if (c.floating) {
      picture.floatingSelection = true;
      // Barely selected on the left (a selection of nothing would shrink
      // the filter rectangle), fully on the right.
      picture.selection.assign(size_t(picture.width) * size_t(picture.height), 1);
      for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 32; x < picture.width; ++x) picture.selection[size_t(y) * 64 + size_t(x)] = 255;
    }
    RunOptions options;
    options.play = ParamsDescriptor(straight);
    const DialogOutcome outcome = RunWithDialog(*module, picture, "key ENTER\n", options);
    ASSERT_EQ(outcome.scriptError, "");
    const auto& rgb = outcome.result.preview.rgb;
    ASSERT_EQ(rgb.size(), size_t(64 * 48 * 3));
    auto at = [&](int x, int y) {
      const size_t i = (size_t(y) * 64 + size_t(x)) * 3;
      return std::vector<uint8_t>(rgb.begin() + ptrdiff_t(i), rgb.begin() + ptrdiff_t(i) + 3);
    };
    // Clear: the light square, and the darker one beside it.
    for (int plane = 0; plane < 3; ++plane) {
      EXPECT_NEAR(at(0, 0)[size_t(plane)], 255, c.floating ? 1 : 0);
      EXPECT_NEAR(at(8, 0)[size_t(plane)], 204, c.floating ? 1 : 0);
    }
    const uint8_t* seen = rgb.data() + (size_t(5) * 64 + 40) * 3;
    EXPECT_NE(std::vector<uint8_t>(seen, seen + 3), (std::vector<uint8_t>{255, 255, 255}));
  }
}

TEST_F(DialogPreview, AHostWithoutTheServicesShowsNoPreview) {
  Document picture = Picture(64, 48);
  RunOptions options;
  options.personality = HostPersonality::Basic;
  const DialogOutcome outcome = RunWithDialog(*module, picture, "click 8\nkey ENTER\n", options);
  EXPECT_EQ(outcome.scriptError, "");
  EXPECT_EQ(outcome.result.displayPixelsCalls, 0);
  EXPECT_EQ(outcome.result.result, noErr);
}

}  // namespace
}  // namespace e2e
