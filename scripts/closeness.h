// How close a baked texture is to the texture a sample was rendered from:
// the normalised cross-correlation of the two pictures' colour planes
// (1 is a perfect match up to brightness and contrast, 0 unrelated), after
// the result is resized to the truth's size; and, for the resampling modes,
// the PSNR against the truth and the best-aligning shift. Shared by the
// demo's closeness_score program and the test of the documented examples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

// The part of a picture to compare, in fractions of its width and height
// (the middle half of a world map is {0.25, 0, 0.5, 1}).
struct ComparedPart {
  double left = 0, top = 0, width = 1, height = 1;
};

// The compared parts of a result and its truth as float planes of the
// truth part's size (the result resized to it), interleaved; false with a
// message when a picture cannot be read.
struct ComparedPixels {
  int width = 0, height = 0, planes = 0;
  int resultWidth = 0;  // of the result's part, before resizing
  std::vector<float> result, truth;
};

inline bool LoadComparedPixels(const std::string& resultPath, const std::string& truthPath,
                               const ComparedPart& resultPart, const ComparedPart& truthPart,
                               ComparedPixels* pixels, std::string* error) {
  auto load = [&](const std::string& path, const ComparedPart& part, OIIO::ImageBuf* out) {
    OIIO::ImageBuf file(path);
    if (!file.read(0, 0, true, OIIO::TypeDesc::FLOAT)) {
      *error = "cannot read " + path + ": " + file.geterror();
      return false;
    }
    const OIIO::ImageSpec& spec = file.spec();
    const int x0 = int(std::lround(part.left * spec.width)), y0 = int(std::lround(part.top * spec.height));
    const int x1 = int(std::lround((part.left + part.width) * spec.width));
    const int y1 = int(std::lround((part.top + part.height) * spec.height));
    // Colour planes only: a transparency plane is no part of the texture.
    const int planes = std::min(spec.nchannels, 3);
    *out = OIIO::ImageBufAlgo::cut(file, OIIO::ROI(x0, x1, y0, y1, 0, 1, 0, planes));
    return true;
  };
  OIIO::ImageBuf result, truth;
  if (!load(resultPath, resultPart, &result) || !load(truthPath, truthPart, &truth)) return false;
  const OIIO::ImageSpec& t = truth.spec();
  if (result.spec().nchannels != t.nchannels) {
    // A gray result against a colour truth: compare the gray.
    truth = OIIO::ImageBufAlgo::channels(truth, 1, {0});
    result = OIIO::ImageBufAlgo::channels(result, 1, {0});
  }
  pixels->resultWidth = result.spec().width;
  pixels->width = truth.spec().width;
  pixels->height = truth.spec().height;
  pixels->planes = truth.spec().nchannels;
  const OIIO::ImageBuf resized = OIIO::ImageBufAlgo::resize(
      result, "", 0.0f, OIIO::ROI(0, pixels->width, 0, pixels->height, 0, 1, 0, pixels->planes));
  const size_t count = size_t(pixels->width) * pixels->height * pixels->planes;
  pixels->result.resize(count);
  pixels->truth.resize(count);
  resized.get_pixels(resized.roi(), OIIO::TypeDesc::FLOAT, pixels->result.data());
  truth.get_pixels(truth.roi(), OIIO::TypeDesc::FLOAT, pixels->truth.data());
  return true;
}

// The score, or NaN with a message when a picture cannot be read.
inline double ClosenessScore(const std::string& resultPath, const std::string& truthPath,
                             const ComparedPart& resultPart, const ComparedPart& truthPart,
                             std::string* error) {
  ComparedPixels pixels;
  if (!LoadComparedPixels(resultPath, truthPath, resultPart, truthPart, &pixels, error)) return NAN;
  const std::vector<float>& a = pixels.result;
  const std::vector<float>& b = pixels.truth;
  const size_t count = a.size();
  double meanA = 0, meanB = 0;
  for (size_t i = 0; i < count; ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= double(count);
  meanB /= double(count);
  double sumAB = 0, sumAA = 0, sumBB = 0;
  for (size_t i = 0; i < count; ++i) {
    const double da = a[i] - meanA, db = b[i] - meanB;
    sumAB += da * db;
    sumAA += da * da;
    sumBB += db * db;
  }
  if (sumAA <= 0 || sumBB <= 0) return 0.0;
  return sumAB / std::sqrt(sumAA * sumBB);
}

// Peak signal-to-noise ratio of a result against its truth, in dB, and the
// horizontal shift, in the result's own pixels, that would align the two
// best (tried in sixteenths of a pixel up to 1.5 pixels either way;
// positive: the result's content lies to the right of the truth's). The
// columns a shift would take from outside are left out of every PSNR.
struct TruthAlignment {
  double psnr = NAN;
  double shift = NAN;
};

inline TruthAlignment AlignmentWithTruth(const std::string& resultPath, const std::string& truthPath,
                                         const ComparedPart& resultPart, const ComparedPart& truthPart,
                                         std::string* error) {
  ComparedPixels p;
  if (!LoadComparedPixels(resultPath, truthPath, resultPart, truthPart, &p, error)) return {};
  // Truth pixels per result pixel.
  const double scale = double(p.width) / p.resultWidth;
  const int margin = int(std::ceil(1.5 * scale)) + 1;
  // The result moved left by `s` truth pixels, linearly between pixels.
  auto psnr = [&](double s) {
    double squares = 0;
    int64_t count = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = margin; x < p.width - margin; ++x) {
        const double from = x + s;
        const int i = int(std::floor(from));
        const double f = from - i;
        for (int c = 0; c < p.planes; ++c) {
          const size_t at = (size_t(y) * p.width + i) * p.planes + c;
          const double v = p.result[at] * (1 - f) + p.result[at + p.planes] * f;
          const double d = (v - p.truth[(size_t(y) * p.width + x) * p.planes + c]) * 255.0;
          squares += d * d;
          ++count;
        }
      }
    return 10 * std::log10(255.0 * 255.0 / (squares / double(count)));
  };
  TruthAlignment alignment;
  alignment.psnr = psnr(0.0);
  double best = -INFINITY;
  for (int k = -24; k <= 24; ++k) {
    const double value = psnr(k / 16.0 * scale);
    if (value > best) {
      best = value;
      alignment.shift = k / 16.0;
    }
  }
  return alignment;
}

// "L,T,W,H" in fractions; false when the text is not four numbers.
inline bool ParseComparedPart(const std::string& text, ComparedPart* part) {
  return std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf", &part->left, &part->top, &part->width, &part->height) == 4 &&
         part->width > 0 && part->height > 0;
}
