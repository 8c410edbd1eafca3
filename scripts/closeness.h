// How close a baked texture is to the texture a sample was rendered from:
// the normalised cross-correlation of the two pictures' colour planes
// (1 is a perfect match up to brightness and contrast, 0 unrelated), after
// the result is resized to the truth's size. Shared by the demo's
// closeness_score program and the test of the documented examples.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

// The part of a picture to compare, in fractions of its width and height
// (the middle half of a world map is {0.25, 0, 0.5, 1}).
struct ComparedPart {
  double left = 0, top = 0, width = 1, height = 1;
};

// The score, or NaN with a message when a picture cannot be read.
inline double ClosenessScore(const std::string& resultPath, const std::string& truthPath,
                             const ComparedPart& resultPart, const ComparedPart& truthPart,
                             std::string* error) {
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
  if (!load(resultPath, resultPart, &result) || !load(truthPath, truthPart, &truth)) return NAN;
  const OIIO::ImageSpec& t = truth.spec();
  if (result.spec().nchannels != t.nchannels) {
    // A gray result against a colour truth: compare the gray.
    truth = OIIO::ImageBufAlgo::channels(truth, 1, {0});
    result = OIIO::ImageBufAlgo::channels(result, 1, {0});
  }
  const OIIO::ImageBuf resized = OIIO::ImageBufAlgo::resize(
      result, "", 0.0f, OIIO::ROI(0, truth.spec().width, 0, truth.spec().height, 0, 1, 0, truth.spec().nchannels));
  const size_t count = size_t(truth.spec().width) * truth.spec().height * truth.spec().nchannels;
  std::vector<float> a(count), b(count);
  resized.get_pixels(resized.roi(), OIIO::TypeDesc::FLOAT, a.data());
  truth.get_pixels(truth.roi(), OIIO::TypeDesc::FLOAT, b.data());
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

// "L,T,W,H" in fractions; false when the text is not four numbers.
inline bool ParseComparedPart(const std::string& text, ComparedPart* part) {
  return std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf", &part->left, &part->top, &part->width, &part->height) == 4 &&
         part->width > 0 && part->height > 0;
}
