// What the module finds out about its host through the platform: the
// Premiere personality's version block makes it take the continue path
// and copy pixels with the colour planes reversed; the profile folder the host declares is
// where its settings file would go, and a run without the dialog leaves
// it untouched under every personality.
//
// Linux only: the Premiere host and the profile folder option go through the
// stand-in (on Windows DeclareProgramVersion refuses, and the profile folder
// is the process's USERPROFILE); tests/host/version runs both cases with
// test hosts that carry version resources, against the same pinned digests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/premiere_case.h"
#include "support/run_fixture.h"

namespace {

using namespace e2e;

// Pixel i of `d`.
std::vector<uint8_t> PixelOf(const Document& d, size_t i) {
  return std::vector<uint8_t>(d.pixels.begin() + ptrdiff_t(i * size_t(d.planes())),
                              d.pixels.begin() + ptrdiff_t((i + 1) * size_t(d.planes())));
}

TEST(PremiereHost, TakesTheContinuePathAndKeepsEveryPlaneInPlace) {
  const Params params = PremiereCaseParams();
  for (bool transparency : {false, true}) {
    const Document source = PremiereCaseSource(transparency);

    Document full = source;
    const RunResult plain = Bake(full, params, HostPersonality::Full);
    ASSERT_EQ(plain.result, noErr);
    EXPECT_GT(plain.advanceStateCalls, 0);

    Document premiere = source;
    const RunResult run = Bake(premiere, params, HostPersonality::Premiere);
    ASSERT_EQ(run.result, noErr);
    EXPECT_EQ(run.advanceStateCalls, 0) << "offered, but not used under Premiere";
    EXPECT_EQ(run.displayPixelsCalls, 0);
    EXPECT_GE(run.continueCalls, 1);

    // The host's input and output share one plane order: resampled pixels
    // keep it, and protected ones come back as they went in.
    for (size_t i = 0; i < source.selection.size(); ++i) {
      if (source.selection[i] == 0) {
        ASSERT_EQ(PixelOf(premiere, i), PixelOf(source, i)) << "pixel " << i;
      }
      ASSERT_EQ(PixelOf(premiere, i), PixelOf(full, i)) << "pixel " << i;
    }
    // The same bytes on every platform (the Windows suite checks them with
    // test hosts that carry a real version resource).
    if (std::getenv("ORBISFOLD_PRINT_DIGESTS")) {
      std::printf("    {0x%016llxull, 0x%016llxull},\n", PixelsDigest(full), PixelsDigest(premiere));
    }
    EXPECT_EQ(PixelsDigest(full), kPremiereCaseDigests[transparency][0]);
    EXPECT_EQ(PixelsDigest(premiere), kPremiereCaseDigests[transparency][1]);

    // The next load of the module under another host is no Premiere.
    Document again = source;
    const RunResult after = Bake(again, params, HostPersonality::Full);
    ASSERT_EQ(after.result, noErr);
    EXPECT_GT(after.advanceStateCalls, 0);
    EXPECT_EQ(again.pixels, full.pixels);
  }
}

TEST(ProfileFolder, ARunWithoutTheDialogWritesNoSettingsUnderAnyHost) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/orbisfold-profile-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path profile = pattern;
  for (HostPersonality host : {HostPersonality::Full, HostPersonality::Basic, HostPersonality::Gimp,
                               HostPersonality::Premiere}) {
    Document document = Picture(40, 30);
    RunOptions options;
    options.userProfileFolder = profile.string();
    options.askParameters = true;  // the dialog is asked for, and cannot open without a driver
    const RunResult run = Bake(document, Params{}, host, options);
    EXPECT_EQ(run.result, noErr) << int(host);
    EXPECT_TRUE(fs::is_empty(profile)) << int(host);
  }
  fs::remove_all(profile);
}

}  // namespace
