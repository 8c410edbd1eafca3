// The same inputs give the same output bytes on every platform: a table of
// whole runs through the built module (every bake type and resampling
// mode, both band paths, the GIMP bridge, several bands, a cancel, the
// template, a selection), each pinned by a digest of its output. The Linux
// suite and the Windows suite under wine check the same table, so a byte
// that differs between the platforms fails one of them.
//
// After a deliberate change of the engine's output, run the suite with
// ORBISFOLD_PRINT_DIGESTS=1 and copy the printed rows into
// platform_digests.inc.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/run_fixture.h"

namespace {

using namespace e2e;

struct Digest {
  const char* name;
  unsigned long long value;
};

const Digest kDigests[] = {
#include "platform_digests.inc"
};

// FNV-1a over the result code and the picture's planes.
unsigned long long DigestOf(const Document& document, OSErr result) {
  unsigned long long hash = 0xcbf29ce484222325ull;
  auto add = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  };
  add(uint8_t(result & 0xFF));
  add(uint8_t((result >> 8) & 0xFF));
  for (uint8_t byte : document.pixels) add(byte);
  return hash;
}

struct RunCase {
  std::string name;
  Params params;
  HostPersonality personality = HostPersonality::Full;
  int32_t width = 512, height = 512;
  int16_t colorPlanes = 3;
  bool transparency = false;
  int32_t bandRows = 0;    // 0: one band
  int cancelAtPoll = 0;    // 0: no cancel
  bool selection = false;  // an elliptical selection
};

std::vector<RunCase> Cases() {
  std::vector<RunCase> cases;
  struct Shape {
    const char* name;
    DescriptorEnumID prim;
    int32_t subdivide, taper;
  };
  const Shape shapes[] = {{"cylinder", kCylinder, 1, 0},
                          {"cone", kCylinder, 3, 40},
                          {"sphere", kSphere, 1, 100},
                          {"globe", kGlobe, 2, 100}};
  struct Mode {
    const char* name;
    DescriptorEnumID interpolation;
    bool wrap;
  };
  const Mode modes[] = {{"none", kNoResampling, false},
                        {"bilinear", kBilinear, false},
                        {"bicubic wrap", kBicubic, true}};
  for (const Shape& s : shapes) {
    for (const Mode& m : modes) {
      RunCase c;
      c.name = std::string(s.name) + ", " + m.name;
      c.params.prim = s.prim;
      c.params.subdivide = s.subdivide;
      c.params.taper = s.taper;
      c.params.interpolation = m.interpolation;
      c.params.wrap = m.wrap;
      cases.push_back(c);
    }
  }
  auto variant = [&cases](const std::string& name, const RunCase& from) {
    RunCase c = from;
    c.name = name;
    cases.push_back(c);
    return &cases.back();
  };
  const RunCase sphere = cases[7];  // sphere, bilinear
  const RunCase cone = cases[5];    // cone, bicubic wrap
  variant("sphere, bilinear, continue path", sphere)->personality = HostPersonality::Basic;
  variant("sphere, bilinear, GIMP", sphere)->personality = HostPersonality::Gimp;
  variant("cone, bicubic wrap, GIMP", cone)->personality = HostPersonality::Gimp;
  variant("sphere, bilinear, bands of 50 rows", sphere)->bandRows = 50;
  variant("cone, bicubic wrap, bands of 64 rows, continue path", cone)->bandRows = 64;
  cases.back().personality = HostPersonality::Basic;
  variant("globe, bilinear, cancel at poll 100000", cases[10])->cancelAtPoll = 100000;
  RunCase* t = variant("sphere, bicubic wrap, template", cases[8]);
  t->params.makeTemplate = true;
  RunCase* odd = variant("sphere, bicubic wrap, 37x29 with transparency", cases[8]);
  odd->width = 37;
  odd->height = 29;
  odd->transparency = true;
  RunCase* selected = variant("cone, bilinear, selection", cases[4]);
  selected->selection = true;
  RunCase* cmyk = variant("globe, bicubic wrap, CMYK 301x203", cases[11]);
  cmyk->colorPlanes = 4;
  cmyk->width = 301;
  cmyk->height = 203;
  return cases;
}

Document PictureFor(const RunCase& c) {
  Document d = Picture(c.width, c.height, c.colorPlanes, c.transparency);
  if (c.selection) {
    d.selection.assign(size_t(c.width) * size_t(c.height), 0);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const double dx = (x - c.width / 2.0) / (c.width / 2.5), dy = (y - c.height / 2.0) / (c.height / 3.0);
        if (dx * dx + dy * dy <= 1.0) d.selection[size_t(y) * size_t(c.width) + size_t(x)] = 255;
      }
    }
  }
  return d;
}

TEST(PlatformBytes, EveryRunGivesTheBytesPinnedForAllPlatforms) {
  std::map<std::string, unsigned long long> expected;
  for (const Digest& d : kDigests) expected[d.name] = d.value;
  const bool print = std::getenv("ORBISFOLD_PRINT_DIGESTS") != nullptr;

  for (const RunCase& c : Cases()) {
    Document document = PictureFor(c);
    RunOptions options;
    if (c.bandRows) {
      options.maxSpace = (document.width * document.planes() * 2 + document.width) * c.bandRows;
    }
    options.faults.cancelAtAbortPoll = c.cancelAtPoll;
    const RunResult run = Bake(document, c.params, c.personality, options);
    EXPECT_EQ(run.result, c.cancelAtPoll ? userCanceledErr : noErr) << c.name;
    const unsigned long long digest = DigestOf(document, run.result);
    if (print) std::printf("    {\"%s\", 0x%016llxull},\n", c.name.c_str(), digest);
    const auto found = expected.find(c.name);
    if (found == expected.end()) {
      ADD_FAILURE() << "no digest pinned for '" << c.name << "'";
      continue;
    }
    char text[40];
    std::snprintf(text, sizeof text, "0x%016llx", digest);
    EXPECT_EQ(digest, found->second) << c.name << ": the bytes changed (digest " << text << ")";
  }
}

}  // namespace
