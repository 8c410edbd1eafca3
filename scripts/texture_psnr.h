// How close a baked texture is to the true texture of a rendered photo, in
// decibels: the part of the truth the bake covers (half of it round for a
// can or a cup, the facing hemisphere for a ball, all of it for a texture
// made all the way round) is resized to the bake's size by area
// averaging; the best horizontal offset is searched, to a tenth of a
// column (the texture wraps round; whole columns alone would score one
// bake up to 5 dB apart by where the object's turn happens to fall between
// two columns); each colour plane's gain is fitted by least squares (no
// offset), so a lit render compares fairly; and the peak signal-to-noise
// ratio is taken over the middle columns (144 of 180 degrees; all of them
// round) and the rows (within 60 degrees of the equator for a ball).
// Shared by scripts/texture_psnr.cpp, the demo and the tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

enum class ScoredPart { HalfRound, Hemisphere, AllRound };

struct TextureScore {
  double psnr = NAN;  // dB
  double offset = 0;  // best offset, in the resized truth's columns
};

inline bool ParseScoredPart(const std::string& text, ScoredPart* part) {
  if (text == "half") *part = ScoredPart::HalfRound;
  else if (text == "hemisphere") *part = ScoredPart::Hemisphere;
  else if (text == "round") *part = ScoredPart::AllRound;
  else return false;
  return true;
}

// Resizes RGB planes by area averaging: each new pixel is the mean of the
// old ones it covers, each weighed by the part it covers. Separable: the
// columns first, then the rows. The new columns start `columnShift` old
// columns in, and those past the last wrap round to the first.
inline std::vector<float> AreaAverage(const std::vector<float>& in, int width, int height, int newWidth,
                                      int newHeight, double columnShift = 0) {
  // The weights of old samples in new sample k of m, from old sample
  // `first` on (past n - 1 round to 0).
  auto weights = [](int n, int m, int k, double shift, int* first, std::vector<double>* w) {
    const double scale = double(n) / m, from = k * scale + shift, to = (k + 1) * scale + shift;
    *first = int(std::floor(from));
    w->clear();
    for (int i = *first; i < to && (shift > 0 || i < n); ++i)
      w->push_back((std::min(to, i + 1.0) - std::max(from, double(i))) / scale);
  };
  std::vector<float> across(size_t(newWidth) * height * 3), out(size_t(newWidth) * newHeight * 3);
  std::vector<double> w;
  int first = 0;
  for (int x = 0; x < newWidth; ++x) {
    weights(width, newWidth, x, columnShift, &first, &w);
    for (int y = 0; y < height; ++y)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (size_t i = 0; i < w.size(); ++i) sum += w[i] * in[(size_t(y) * width + (first + i) % width) * 3 + c];
        across[(size_t(y) * newWidth + x) * 3 + c] = float(sum);
      }
  }
  for (int y = 0; y < newHeight; ++y) {
    weights(height, newHeight, y, 0, &first, &w);
    for (int x = 0; x < newWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (size_t i = 0; i < w.size(); ++i) sum += w[i] * across[(size_t(first + i) * newWidth + x) * 3 + c];
        out[(size_t(y) * newWidth + x) * 3 + c] = float(sum);
      }
  }
  return out;
}

// Reads a picture's first three planes as floats, straight from the file:
// the picture library's shared cache would hand back what it kept of an
// earlier file of the same name (a test that bakes again to the same
// output), and read a picture of one size into a buffer of another.
// The colours are the file's own, not multiplied by its alpha (as the
// picture library reads them too).
inline bool ReadRgb(const std::string& path, int* width, int* height, std::vector<float>* rgb) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in || in->spec().nchannels < 3) return false;
  *width = in->spec().width;
  *height = in->spec().height;
  rgb->resize(size_t(*width) * *height * 3);
  return in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, rgb->data());
}

inline TextureScore ScoreTexture(const std::string& resultPath, const std::string& truthPath, ScoredPart part,
                                 std::string* error) {
  TextureScore score;
  int w = 0, h = 0, truthWidth = 0, truthHeight = 0;
  std::vector<float> r, full;
  if (!ReadRgb(resultPath, &w, &h, &r) || !ReadRgb(truthPath, &truthWidth, &truthHeight, &full)) {
    *error = "cannot read " + resultPath + " or " + truthPath;
    return score;
  }
  // The truth at the bake's scale: twice its width when the bake holds
  // half of it round.
  const int round = part == ScoredPart::AllRound ? w : 2 * w;
  const int firstColumn = part == ScoredPart::AllRound ? 0 : int(std::lround(w * 0.1));
  const int lastColumn = part == ScoredPart::AllRound ? w : w - firstColumn;
  const int firstRow = part == ScoredPart::Hemisphere ? int(std::lround(h / 6.0)) : 0;
  const int lastRow = part == ScoredPart::Hemisphere ? h - firstRow : h;
  // The score with the truth `t` moved by `offset` whole columns.
  auto scoreAt = [&](const std::vector<float>& t, int offset) {
    double rt[3] = {0, 0, 0}, tt[3] = {0, 0, 0}, rr[3] = {0, 0, 0};
    for (int y = firstRow; y < lastRow; ++y) {
      const float* rowR = &r[size_t(y) * w * 3];
      const float* rowT = &t[size_t(y) * round * 3];
      for (int x = firstColumn; x < lastColumn; ++x) {
        const float* a = rowR + size_t(x) * 3;
        const float* b = rowT + size_t((x + offset) % round) * 3;
        for (int c = 0; c < 3; ++c) {
          rt[c] += double(a[c]) * b[c];
          tt[c] += double(b[c]) * b[c];
          rr[c] += double(a[c]) * a[c];
        }
      }
    }
    // With the gain g = rt / tt, the squared error is rr - rt^2 / tt.
    double squared = 0;
    for (int c = 0; c < 3; ++c) squared += rr[c] - (tt[c] > 0 ? rt[c] * rt[c] / tt[c] : 0);
    const double count = 3.0 * (lastRow - firstRow) * (lastColumn - firstColumn);
    return 10 * std::log10(1.0 / std::max(squared / count, 1e-12));
  };
  // Every whole column first; then the tenths of a column either side of
  // the best.
  double best = -INFINITY;
  int whole = 0;
  const std::vector<float> t = AreaAverage(full, truthWidth, truthHeight, round, h);
  for (int offset = 0; offset < round; ++offset) {
    const double psnr = scoreAt(t, offset);
    if (psnr > best) {
      best = psnr;
      whole = offset;
    }
  }
  score.offset = whole;
  for (int tenth = 1; tenth < 10; ++tenth) {
    const std::vector<float> shifted =
        AreaAverage(full, truthWidth, truthHeight, round, h, tenth / 10.0 * truthWidth / round);
    for (int offset : {(whole + round - 1) % round, whole}) {
      const double psnr = scoreAt(shifted, offset);
      if (psnr > best) {
        best = psnr;
        score.offset = offset + tenth / 10.0;
      }
    }
  }
  score.psnr = best;
  return score;
}
