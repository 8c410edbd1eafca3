// The photo mode on the photo-like samples (samples/photos/, rendered with
// known true textures by scripts/render_samples.sh): the estimate it
// prints, how close the texture comes to the truth, what the photo does
// not show, the refusals of pictures without one whole object and of
// options that cannot work with a photo; and a cup wider at the top
// without --photo, which is the bake of the picture upside down turned
// back. The Windows command has no photo mode (windows_refusals_win32_test).
#if !defined(_WIN32)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"
#include "scripts/texture_psnr.h"

namespace {

const std::string kSamples = std::string(ORBISFOLD_SOURCE_DIR) + "/samples/";

class PhotoTest : public CliTest {};

// The numbers of the estimate line: "seen from D radii, E degrees above".
bool ParseEstimate(const std::string& err, double* distance, double* elevation) {
  const size_t at = err.find("seen from ");
  if (at == std::string::npos) return false;
  char side[8] = {};
  if (std::sscanf(err.c_str() + at, "seen from %lf radii, %lf degrees %7s", distance, elevation, side) != 3)
    return false;
  if (std::string(side) == "below") *elevation = -*elevation;
  return true;
}

TEST_F(PhotoTest, SamplesBakeCloseToTheirTruthWithTheViewTheyWereTakenFrom) {
  struct Case {
    const char* photo;
    std::vector<std::string> options;
    const char* truth;
    ScoredPart part;
    double distance, elevation;  // as rendered
    double atLeast;              // dB; each sample scores about 0.5 dB above
    const char* said;            // in the estimate line
    int taper = -1;              // as rendered, within 2
  };
  const Case cases[] = {
      {"can.jpg", {}, "label.png", ScoredPart::HalfRound, 7, 5, 23.4, "25 mm lens from EXIF"},
      {"can_floor.jpg", {"--even-light"}, "label.png", ScoredPart::HalfRound, 7, 5, 23.4, "lens from EXIF"},
      // Looking down onto the top: the near half of its rim is fitted too.
      {"can_above.jpg", {}, "label.png", ScoredPart::HalfRound, 6, 18, 23.4, "18.0 degrees above"},
      {"cup.jpg", {"--type", "cone"}, "label.png", ScoredPart::HalfRound, 6, 8, 23.1, "taper", 40},
      {"mug.jpg", {"--type", "cone"}, "label.png", ScoredPart::HalfRound, 8, -4, 22.6, "(wider at the top)", 33},
      // A ball's outline says nothing of where its poles are: the
      // elevation is given.
      {"ball.jpg", {"--type", "sphere", "--elevation", "5"}, "world.png", ScoredPart::Hemisphere, 6, 5, 23.3,
       "5.0 degrees above"},
      // Tiles whose edges crowd just inside the outline, where the edge
      // search can stop on them; fitted to them, the ball comes out too
      // far away and its rim smeared (22.2 dB).
      {"ball_print.jpg", {"--type", "sphere", "--elevation", "0"}, "tiles.png", ScoredPart::Hemisphere, 6, 0, 23.1,
       "0.0 degrees above"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake", kSamples + "photos/" + c.photo, "-o", "out.png", "--force",
                                          "--photo", "--resample", "bicubic"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.photo << "\n" << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << c.photo << ": " << result.err;
    double distance = 0, elevation = 0;
    ASSERT_TRUE(ParseEstimate(result.err, &distance, &elevation)) << c.photo << ": " << result.err;
    EXPECT_NEAR(distance, c.distance, 0.3) << c.photo;
    EXPECT_NEAR(elevation, c.elevation, 0.6) << c.photo;
    if (c.taper >= 0) {
      const size_t at = result.err.find("taper ");
      ASSERT_NE(at, std::string::npos) << result.err;
      EXPECT_NEAR(std::atoi(result.err.c_str() + at + 6), c.taper, 2) << c.photo;
    }
    std::string error;
    const TextureScore score = ScoreTexture(Path("out.png"), kSamples + "truth/" + c.truth, c.part, &error);
    EXPECT_GE(score.psnr, c.atLeast) << c.photo << " " << error;
  }
}

TEST_F(PhotoTest, ABallIsFittedToItsOutlineNotToAPieceOfFloorTouchingIt) {
  // The ball's sample with a dark floor tile against its lower right, as
  // the object finder keeps one beside a ball on a checkered floor. The
  // ball is 6 radii away, 121 pixels round its centre at (375, 500);
  // fitted from the box round both, it came out 9 pixels off and 5.5
  // radii away (12.8 dB).
  const uint8_t kTile[3] = {79, 64, 56};
  Picture photo = ReadPicture(kSamples + "photos/ball.jpg");
  ASSERT_EQ(photo.width, 750);
  for (int y = 580; y < 610; ++y)
    for (int x = 440; x < 520; ++x)
      for (int c = 0; c < 3; ++c) photo.pixels[(size_t(y) * photo.width + x) * 3 + c] = kTile[c];
  WritePicture(Path("ball_on_tile.png"), photo);
  const CliResult result = Run({"bake", "ball_on_tile.png", "-o", "out.png", "--photo", "--type", "sphere",
                                "--elevation", "5", "--focal-length", "25", "--resample", "bicubic"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  double distance = 0, elevation = 0;
  ASSERT_TRUE(ParseEstimate(result.err, &distance, &elevation)) << result.err;
  EXPECT_NEAR(distance, 6, 0.1) << result.err;
  std::string error;
  EXPECT_GE(ScoreTexture(Path("out.png"), kSamples + "truth/world.png", ScoredPart::Hemisphere, &error).psnr, 21.7)
      << error;
}

TEST_F(PhotoTest, WhatThePhotoDoesNotShowIsTransparentOrTheBackground) {
  // From 7 radii the camera sees the can to about 82 degrees either side
  // of the front: the texture's outer columns are not in the photo. In a
  // PNG they are transparent, padded with the colour of the nearest
  // column seen (-1: that colour).
  struct Case {
    const char* output;
    std::vector<std::string> options;
    int channels;
    std::vector<int> side;  // the first column's middle pixel
  };
  const Case cases[] = {
      {"out.png", {}, 4, {-1, -1, -1, 0}},
      {"out.jpg", {}, 3, {255, 255, 255}},
      {"red.png", {"--background", "#FF0000"}, 4, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake", kSamples + "photos/can.jpg", "-o", c.output, "-q", "--photo"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << c.output << "\n" << result.err;
    EXPECT_EQ(result.err.find("seen from"), std::string::npos) << "-q: " << result.err;
    const Picture texture = ReadPicture(Path(c.output));
    ASSERT_EQ(texture.channels, c.channels) << c.output;
    const size_t middle = size_t(texture.height / 2) * texture.width * texture.channels;
    // The first pixel of the middle row that is at least half opaque.
    size_t seen = middle;
    if (c.side[0] < 0) {
      while (seen < middle + size_t(texture.width) * 4 && texture.pixels[seen + 3] < 128) seen += 4;
      ASSERT_GT(seen, middle) << c.output << ": its first column is seen";
    }
    for (int k = 0; k < c.channels; ++k)
      EXPECT_NEAR(texture.pixels[middle + k], c.side[k] < 0 ? texture.pixels[seen + k] : c.side[k], 3)
          << c.output << ", plane " << k;
    // The front is the label's, opaque.
    const size_t front = middle + size_t(texture.width / 2) * texture.channels;
    if (c.channels == 4) {
      EXPECT_EQ(texture.pixels[front + 3], 255) << c.output;
    }
  }
}

TEST_F(PhotoTest, TheEdgeOfWhatThePhotoShowsIsNotDarkened) {
  // The ball's sample painted one colour (the ball is 121 pixels round
  // its centre at (375, 500)). Beyond the sides the camera sees, the
  // texture is transparent; up to there, what it shows is the paint, or
  // near the outline the paint mixed with the lighter backdrop, never
  // darker. The bicubic resampling used to pull in the black under the
  // front view's unseen pixels there, to half the paint's brightness.
  const int kPaint[3] = {200, 60, 60};
  Picture photo = ReadPicture(kSamples + "photos/ball.jpg");
  ASSERT_EQ(photo.width, 750);
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x)
      if (std::hypot(x + 0.5 - 375, y + 0.5 - 500) < 123)
        for (int c = 0; c < 3; ++c) photo.pixels[(size_t(y) * photo.width + x) * 3 + c] = uint8_t(kPaint[c]);
  WritePicture(Path("plain_ball.png"), photo);
  const CliResult result = Run({"bake", "plain_ball.png", "-o", "out.png", "-q", "--photo", "--type", "sphere",
                                "--elevation", "5", "--focal-length", "25", "--resample", "bicubic"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Picture texture = ReadPicture(Path("out.png"));
  ASSERT_EQ(texture.channels, 4);
  int unseen = 0, darkest = 3 * 255;
  for (size_t i = 0; i < texture.pixels.size(); i += 4) {
    if (texture.pixels[i + 3] < 128) {
      ++unseen;
      continue;
    }
    darkest = std::min(darkest, texture.pixels[i] + texture.pixels[i + 1] + texture.pixels[i + 2]);
  }
  ASSERT_GT(unseen, 0) << "the texture shows no edge of what is seen";
  const int paint = kPaint[0] + kPaint[1] + kPaint[2];
  EXPECT_GE(darkest, paint * 8 / 10) << "a pixel the photo shows is darker than its paint (" << paint << ")";
}

// Pictures made from the can's photo: the can is the box 230x320+255+345
// of its 750 x 1000 pixels, on a plain backdrop.
Picture CanPhoto() { return ReadPicture(kSamples + "photos/can.jpg"); }

Picture Canvas(int width, int height, const Picture& backdropOf) {
  Picture canvas{width, height, 3, std::vector<uint8_t>(size_t(width) * height * 3), {}, {}};
  for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = backdropOf.pixels[i % 3];
  return canvas;
}

void Paste(const Picture& from, int x0, int y0, int width, int height, Picture* to, int x, int y) {
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      for (int c = 0; c < 3; ++c)
        to->pixels[(size_t(y + row) * to->width + x + column) * 3 + c] =
            from.pixels[(size_t(y0 + row) * from.width + x0 + column) * 3 + c];
}

TEST_F(PhotoTest, PicturesWithoutOneWholeObjectAreRefusedWithWhatToTry) {
  const Picture can = CanPhoto();
  ASSERT_EQ(can.width, 750);
  WritePicture(Path("empty.png"), Canvas(600, 800, can));
  // A second can beside the one in the middle.
  Picture two = Canvas(1400, 1000, can);
  Paste(can, 0, 0, 750, 1000, &two, 325, 0);
  Paste(can, 250, 340, 240, 330, &two, 1120, 340);
  WritePicture(Path("two.png"), two);
  // Two cans with the middle between them.
  Picture apart = Canvas(1000, 1000, can);
  Paste(can, 250, 340, 240, 330, &apart, 120, 340);
  Paste(can, 250, 340, 240, 330, &apart, 640, 340);
  WritePicture(Path("apart.png"), apart);
  // The frame cuts the can's top.
  Picture cut = Canvas(750, 280, can);
  Paste(can, 0, 420, 750, 280, &cut, 0, 0);
  WritePicture(Path("cut.png"), cut);
  struct Case {
    const char* picture;
    std::vector<std::string> options;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"empty.png", {}, {"no object found", "--object"}},
      {"two.png", {}, {"several objects", "--object WxH+X+Y"}},
      {"apart.png", {}, {"several objects", "--object WxH+X+Y"}},
      {"cut.png", {}, {"touches the top edge", "whole object"}},
      {"two.png", {"--object", "200x700+1180+150"}, {"touches the left edge of the --object box"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake", c.picture, "-o", "out.png", "--photo"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const std::vector<std::string> before = FolderEntries(folder());
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 1) << c.picture << "\n" << result.err;
    for (const std::string& said : c.says) EXPECT_NE(result.err.find(said), std::string::npos) << c.picture << ": " << result.err;
    EXPECT_EQ(FolderEntries(folder()), before) << c.picture << ": nothing is written";
  }
  // A box around either can picks it (the pasted one was not seen where
  // it stands now, so only the one in the middle keeps its view).
  for (const char* box : {"420x500+530+260", "380x500+1000+260"}) {
    // The lens of the photo, as a 35 mm equivalent on the wider picture.
    const CliResult result = Run({"bake", "two.png", "-o", "one.png", "--force", "--photo", "--object", box,
                                  "--focal-length", "18.16"});
    EXPECT_EQ(result.exitCode, 0) << box << "\n" << result.err;
    double distance = 0, elevation = 0;
    ASSERT_TRUE(ParseEstimate(result.err, &distance, &elevation)) << result.err;
    if (std::string(box) == "420x500+530+260") {
      EXPECT_NEAR(distance, 7, 0.3) << box;
    }
  }
}

// A can rendered here: radius 1 and height 2.4 on a plain backdrop, seen
// by a pinhole camera `distance` radii from the axis and `elevation`
// degrees above the middle with `focal` pixels of lens. Its label has
// coloured stripes round it between two bands a little darker than the
// backdrop; its top and bottom are metal.
Picture BandedCanPhoto(int width, int height, double focal, double distance, double elevation) {
  const double kBackdrop[3] = {140, 148, 158}, kBand[3] = {120, 128, 138}, kMetal[3] = {184, 184, 189};
  const double kStripes[4][3] = {{200, 40, 40}, {240, 230, 200}, {40, 70, 160}, {240, 190, 50}};
  const double e = elevation * M_PI / 180;
  // The camera looks at the middle: its forward, right and up directions.
  const double eye[3] = {0, distance * std::tan(e), distance};
  const double range = std::hypot(eye[1], eye[2]);
  const double forward[3] = {0, -eye[1] / range, -eye[2] / range};
  const double up[3] = {0, eye[2] / range, -eye[1] / range};
  Picture picture{width, height, 3, std::vector<uint8_t>(size_t(width) * height * 3), {}, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        const double px = x + 0.25 + 0.5 * (s % 2) - width / 2.0, py = y + 0.25 + 0.5 * (s / 2) - height / 2.0;
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = focal * forward[k] + px * (k == 0) - py * up[k];
        const double* colour = kBackdrop;
        // The side, x^2 + z^2 = 1, then the top and the bottom.
        const double a = d[0] * d[0] + d[2] * d[2], b = 2 * eye[2] * d[2], c = eye[2] * eye[2] - 1;
        const double disc = b * b - 4 * a * c;
        double t = INFINITY;
        if (disc >= 0) {
          const double near = (-b - std::sqrt(disc)) / (2 * a), hy = eye[1] + near * d[1];
          if (std::fabs(hy) <= 1.2) {
            t = near;
            const double v = (1.2 - hy) / 2.4, u = std::atan2(eye[0] + near * d[0], eye[2] + near * d[2]);
            colour = v < 0.06 || v > 0.94 ? kBand : kStripes[int(std::floor(u / (M_PI / 12) + 0.5) + 24) % 4];
          }
        }
        for (const double plane : {1.2, -1.2}) {
          const double tp = (plane - eye[1]) / d[1];
          const double hx = tp * d[0], hz = eye[2] + tp * d[2];
          if (tp > 0 && tp < t && hx * hx + hz * hz <= 1) {
            t = tp;
            colour = kMetal;
          }
        }
        for (int k = 0; k < 3; ++k) sum[k] += colour[k] / 4;
      }
      for (int k = 0; k < 3; ++k) picture.pixels[(size_t(y) * width + x) * 3 + k] = uint8_t(std::lround(sum[k]));
    }
  return picture;
}

TEST_F(PhotoTest, ACansEndsReachBandsPrintedCloseToTheBackdropsColour) {
  // From 5 radii the camera sees neither end: the can's outline above and
  // below is the bands', 20 levels darker than the backdrop, which the
  // object finder takes for backdrop (or a shadow on it).
  // A 25 mm-equivalent lens (on the diagonal of a 36 x 24 mm frame).
  WritePicture(Path("banded.png"), BandedCanPhoto(500, 700, 25 * std::hypot(500, 700) / std::hypot(36, 24), 5, 5));
  const CliResult result = Run({"bake", "banded.png", "-o", "out.png", "--photo", "--focal-length", "25"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The texture's rows: the band at the top and at the bottom, the
  // stripes between. A can fitted short of the bands stretches the
  // stripes over them.
  const Picture texture = ReadPicture(Path("out.png"));
  ASSERT_EQ(texture.channels, 4);
  const int middle = texture.width / 2;
  auto red = [&](int row) { return int(texture.pixels[(size_t(row) * texture.width + middle) * 4]); };
  auto blue = [&](int row) { return int(texture.pixels[(size_t(row) * texture.width + middle) * 4 + 2]); };
  const int band = int(0.06 * texture.height);
  for (int row : {1, band / 2, texture.height - 1 - band / 2, texture.height - 2}) {
    EXPECT_NEAR(red(row), 120, 12) << "row " << row << " of " << texture.height;
    EXPECT_NEAR(blue(row), 138, 12) << "row " << row << " of " << texture.height;
  }
  // The stripe seen squarely (the texture's middle column) is the red one.
  for (int row : {texture.height / 2, band + 3, texture.height - 4 - band}) {
    EXPECT_NEAR(red(row), 200, 12) << "row " << row << ": the stripes begin where the bands end";
    EXPECT_NEAR(blue(row), 40, 12) << "row " << row << ": the stripes begin where the bands end";
  }
}

TEST_F(PhotoTest, OptionsThatCannotWorkWithAPhotoAreUsageErrors) {
  const std::string photo = kSamples + "photos/can.jpg";
  WritePicture(Path("mask.png"), Picture{750, 1000, 1, std::vector<uint8_t>(750 * 1000, 255), {}, {}});
  struct Case {
    std::vector<std::string> options;
    const char* says;
  };
  const Case cases[] = {
      {{"--photo", "--type", "globe"}, "--type globe"},
      {{"--photo", "--subdivide", "2"}, "--subdivide above 1"},
      {{"--photo", "--template"}, "--template"},
      {{"--photo", "--selection", "mask.png"}, "--selection"},
      {{"--photo", "--select", "10x10+0+0"}, "--select"},
      {{"--photo", "--crop", "10x10+0+0"}, "--crop"},
      {{"--photo", "--auto-crop"}, "--auto-crop"},
      {{"--photo", "--dialog"}, "the dialog"},
      {{"--photo", "--around", "--world-map", "--type", "sphere"}, "--world-map with --around"},
      {{"--photo", "--object", "10x10+745+0"}, "is not inside"},
      {{"--photo", "--object", "ten"}, "--object"},
      {{"--object", "10x10+0+0"}, "--object works on photos: give --photo"},
      {{"--elevation", "5"}, "--elevation works on photos"},
      {{"--around"}, "--around works on photos"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake", photo, "-o", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2) << c.says << "\n" << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_TRUE(FolderEntries(folder()) == std::vector<std::string>{"mask.png"}) << c.says;
  }
}

TEST_F(PhotoTest, AroundJoinsTurnedPhotosInAnyOrderIntoOneTextureAllTheWayRound) {
  const std::string photos = kSamples + "photos/";
  // Given out of order: the first photo is the texture's start, and the
  // others are found 120 degrees on either way round.
  const CliResult result = Run({"bake", photos + "turn_120.jpg", photos + "turn_0.jpg", photos + "turn_240.jpg", "-o",
                                "whole.png", "--photo", "--around", "--resample", "bicubic"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  double turns[3] = {};
  const size_t at = result.err.find("turns found: ");
  ASSERT_NE(at, std::string::npos) << result.err;
  const std::string line = result.err.substr(at);
  size_t from = 0;
  for (double& turn : turns) {
    from = line.find("' ", from);
    ASSERT_NE(from, std::string::npos) << line;
    turn = std::atof(line.c_str() + from + 2);
    from += 2;
  }
  EXPECT_EQ(turns[0], 0.0) << line;
  EXPECT_NEAR(turns[1], 240, 0.5) << line;
  EXPECT_NEAR(turns[2], 120, 0.5) << line;
  EXPECT_EQ(result.err.find("do not show"), std::string::npos) << "three turns show it all: " << result.err;
  const Picture whole = ReadPicture(Path("whole.png"));
  const Picture one = (Run({"bake", photos + "turn_0.jpg", "-o", "one.png", "--photo", "-q"}), ReadPicture(Path("one.png")));
  EXPECT_NEAR(whole.width, 2 * one.width, 2) << "360 degrees at the photos' resolution";
  // Each part of the label comes mostly from the photo that saw it most
  // squarely, each photo placed to a fraction of a column and the places
  // settled over all three seams: about 25.6 dB (the blend by the angle
  // alone, at whole columns, scored 24.4 on POV-Ray renders of these
  // turns).
  std::string error;
  EXPECT_GE(ScoreTexture(Path("whole.png"), kSamples + "truth/label.png", ScoredPart::AllRound, &error).psnr, 25.3)
      << error;
}

TEST_F(PhotoTest, AroundNamesAGapAcrossTheTexturesEdgeOnceAndLeavesItTransparent) {
  // Two photos 120 degrees apart show about 290 degrees: the gap runs from
  // near 300 degrees across the texture's edge to a few degrees past it.
  const std::string photos = kSamples + "photos/";
  const CliResult result =
      Run({"bake", photos + "turn_0.jpg", photos + "turn_120.jpg", "-o", "two.png", "--photo", "--around"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const size_t at = result.err.find("do not show ");
  ASSERT_NE(at, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("do not show", at + 1), std::string::npos) << "one gap, named once: " << result.err;
  const double from = std::atof(result.err.c_str() + at + 12);
  const double to = std::atof(result.err.c_str() + result.err.find(" to ", at) + 4);
  EXPECT_GT(from, 270) << result.err;
  EXPECT_LT(to, 30) << result.err;
  const Picture whole = ReadPicture(Path("two.png"));
  ASSERT_EQ(whole.channels, 4);
  auto alphaAt = [&](double degrees) {
    const int column = int(std::fmod(degrees, 360.0) / 360 * whole.width);
    return whole.pixels[(size_t(whole.height / 2) * whole.width + column) * 4 + 3];
  };
  EXPECT_EQ(alphaAt((from + to + 360) / 2), 0) << "the middle of the gap";
  EXPECT_EQ(alphaAt(150), 255) << "between the two photos";
}

TEST_F(PhotoTest, AroundRefusesPhotosThatDoNotOverlapAndWhatMakesNoOneTexture) {
  const std::string photos = kSamples + "photos/";
  const CliResult apart =
      Run({"bake", photos + "turn_0.jpg", photos + "turn_180.jpg", "-o", "whole.png", "--photo", "--around"});
  EXPECT_EQ(apart.exitCode, 1) << apart.err;
  EXPECT_NE(apart.err.find("do not overlap: photo 2"), std::string::npos) << apart.err;
  EXPECT_NE(apart.err.find("turn the object by less"), std::string::npos) << apart.err;
  EXPECT_TRUE(FolderEntries(folder()).empty()) << "nothing is written";
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  const Case cases[] = {
      {{photos + "turn_0.jpg", "-o", "whole.png"}, "from 2 to 8 photos"},
      {{photos + "turn_0.jpg", photos + "turn_120.jpg", "-o", "."}, "-o names the file"},
      {{photos + "turn_0.jpg", photos + "turn_120.jpg", "-o", "w.png", "--name", "{stem}.png"}, "--name"},
      {{photos + "turn_0.jpg", photos + "turn_120.jpg", "-o", "w.png", "-j", "2"}, "-j"},
      {{photos + "turn_0.jpg", photos + "turn_120.jpg", "-o", "w.png", "--record", "r.json"}, "--record"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"bake"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.end(), {"--photo", "--around"});
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2) << c.says << "\n" << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_TRUE(FolderEntries(folder()).empty()) << c.says;
  }
}

TEST_F(PhotoTest, SeveralPhotosAreBakedEachAsItsOwnPhoto) {
  // Each child process gets the photo options, and a cone stays a cone.
  const std::string photos = kSamples + "photos/";
  const CliResult result = Run({"bake", photos + "cup.jpg", photos + "mug.jpg", "-o", ".", "--photo", "--type", "cone"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("taper 40"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("(wider at the top)"), std::string::npos) << result.err;
  const std::vector<std::string> written = {"cup.jpg", "mug.jpg"};
  EXPECT_EQ(FolderEntries(folder()), written);
  EXPECT_EQ(ReadPicture(Path("cup.jpg")).channels, 3);
}

TEST_F(PhotoTest, AutoCropFallsBackOnTheObjectFinderWithoutABackdrop) {
  // A can on a checkered floor before a wall: the corners differ, and the
  // finder's box is the can's (about 210 x 290 at +270+355).
  const CliResult floor = Run({"bake", kSamples + "photos/can_floor.jpg", "-o", "can.png", "--auto-crop"});
  ASSERT_EQ(floor.exitCode, 0) << floor.err;
  const size_t at = floor.err.find("auto-crop: ");
  ASSERT_NE(at, std::string::npos) << floor.err;
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(std::sscanf(floor.err.c_str() + at, "auto-crop: %dx%d+%d+%d", &w, &h, &x, &y), 4) << floor.err;
  EXPECT_NE(floor.err.find("from the object's outline"), std::string::npos) << floor.err;
  EXPECT_NEAR(x + w / 2.0, 375, 12) << floor.err;
  EXPECT_NEAR(w, 210, 20) << floor.err;
  EXPECT_GT(h, 250) << floor.err;
  EXPECT_LT(h, 330) << floor.err;
  // A floor alone: no object, refused with what to give instead.
  Picture checkers{400, 400, 3, std::vector<uint8_t>(400 * 400 * 3), {}, {}};
  for (int row = 0; row < 400; ++row)
    for (int column = 0; column < 400; ++column)
      for (int c = 0; c < 3; ++c)
        checkers.pixels[(size_t(row) * 400 + column) * 3 + c] = ((row / 50 + column / 50) % 2) ? 200 : uint8_t(60 + 20 * c);
  WritePicture(Path("checkers.png"), checkers);
  const CliResult none = Run({"bake", "checkers.png", "-o", "out.png", "--auto-crop"});
  EXPECT_EQ(none.exitCode, 1) << none.err;
  for (const char* said : {"no object found", "--crop WxH+X+Y", "--photo", "--object"})
    EXPECT_NE(none.err.find(said), std::string::npos) << said << ": " << none.err;
  const std::vector<std::string> written = {"can.png", "checkers.png"};
  EXPECT_EQ(FolderEntries(folder()), written) << "nothing is written";
}

TEST_F(PhotoTest, ACupWiderAtTheTopIsTheUpsideDownBakeTurnedBack) {
  const Picture source = PatternPicture(40, 30, 3);
  WritePicture(Path("in.png"), source);
  Picture flipped = source;
  for (int y = 0; y < source.height; ++y)
    std::copy(source.pixels.begin() + size_t(source.height - 1 - y) * 40 * 3,
              source.pixels.begin() + size_t(source.height - y) * 40 * 3, flipped.pixels.begin() + size_t(y) * 40 * 3);
  WritePicture(Path("flipped.png"), flipped);
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--template"}}) {
    std::vector<std::string> wide = {"bake", "in.png", "-o", "wide.png", "--force", "--type", "cone", "--top-ratio", "1.667",
                                     "--resample", "bilinear"};
    std::vector<std::string> narrow = {"bake", "flipped.png", "-o", "narrow.png", "--force", "--type", "cone",
                                       "--taper", "40", "--resample", "bilinear"};
    wide.insert(wide.end(), extra.begin(), extra.end());
    narrow.insert(narrow.end(), extra.begin(), extra.end());
    ASSERT_EQ(Run(wide).exitCode, 0);
    ASSERT_EQ(Run(narrow).exitCode, 0);
    const Picture a = ReadPicture(Path("wide.png")), b = ReadPicture(Path("narrow.png"));
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    for (int y = 0; y < a.height; ++y)
      EXPECT_TRUE(std::equal(a.pixels.begin() + size_t(y) * 40 * 3, a.pixels.begin() + size_t(y + 1) * 40 * 3,
                             b.pixels.begin() + size_t(a.height - 1 - y) * 40 * 3))
          << "row " << y << (extra.empty() ? "" : " of the template");
  }
  // Several pictures: each child bakes as the single run does (the last
  // wide.png is the template's).
  std::filesystem::create_directory(Path("batch"));
  const CliResult batch = Run({"bake", "in.png", "flipped.png", "-o", "batch", "--type", "cone", "--top-ratio",
                               "1.667", "--resample", "bilinear", "--template"});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(ReadPicture(Path("batch/in.png")).pixels, ReadPicture(Path("wide.png")).pixels);
  const CliResult zero = Run({"bake", "in.png", "-o", "zero.png", "--type", "cone", "--top-ratio", "0"});
  EXPECT_EQ(zero.exitCode, 0) << zero.err;
  const CliResult far = Run({"bake", "in.png", "-o", "far.png", "--type", "cone", "--top-ratio", "101"});
  EXPECT_EQ(far.exitCode, 2) << far.err;
}

}  // namespace
#endif
