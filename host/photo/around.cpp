// Several photos of one object turned between shots, as the textures the
// module baked from their front views (each half of the object round),
// into one texture all the way round. Each texture's place round the
// object is found by registering what the textures share: every pair is
// compared at every turn by normalised cross-correlation of the colours'
// change along the rows (a label's bands agree at any turn; a lamp that
// lights one photo more than another changes nothing), the pairs that
// agree best tie all photos together whatever order they came in (and
// where more pairs agree than that takes, least squares over all of them
// settles the places), and the first photo's place is the texture's left
// edge. The colours are matched by a gain per plane along the same pairs,
// and the textures are blended with weights by how squarely each photo
// saw each column (falling to nothing where it saw the object edge on),
// so that each part of the label comes mostly from the photo that saw it
// best and no seam shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

namespace {

// Of each texture, the columns within this many degrees of its middle are
// registered (beyond, the photo saw the object too slantwise to trust).
constexpr double kRegisteredDegrees = 72.0;
// Two textures share a place when they overlap by at least this share of
// a half round, and agree there at least this well.
constexpr double kLeastOverlap = 0.08;
constexpr double kLeastAgreement = 0.5;
// The coarse search's texture width, in columns per half round, and the
// fine search's at most (under half a degree a column: finer registers
// no better, and costs the square).
constexpr int kCoarseHalf = 160;
constexpr int kFineHalf = 480;
// A pair's turn is taken into the settled places when it is within this
// many degrees of where the tree of best pairs puts the two.
constexpr double kSettledDegrees = 2.0;

struct Texture {
  cv::Mat colour;  // CV_32FC3
  cv::Mat change;  // CV_32FC3, the colour's change along the rows: what registration compares
  cv::Mat valid;   // CV_8U, 255 where the photo showed the object and the column is registered
};

Texture Prepare(const Document& d, int half, int height) {
  cv::Mat stored(d.height, d.width, CV_8UC(d.planes()), const_cast<uint8_t*>(d.pixels.data()), d.rowBytes());
  cv::Mat sized;
  cv::resize(stored, sized, cv::Size(half, height), 0, 0, cv::INTER_AREA);
  Texture t;
  cv::Mat planes[4];
  cv::split(sized, planes);
  cv::Mat rgb;
  cv::merge(planes, 3, rgb);
  rgb.convertTo(t.colour, CV_32FC3);
  // A label's bands run all the way round and agree at any turn; what
  // tells one turn from another is what changes along the rows.
  cv::Sobel(t.colour, t.change, CV_32F, 1, 0, 3);
  t.valid = d.hasTransparency ? (planes[3] > 250) : cv::Mat(sized.size(), CV_8U, cv::Scalar(255));
  const int margin = int(std::lround(half * (90.0 - kRegisteredDegrees) / 180.0));
  t.valid.colRange(0, margin).setTo(0);
  t.valid.colRange(half - margin, half).setTo(0);
  return t;
}

// How well texture b, placed `shift` columns round from a, agrees with it
// where both are valid; `overlap` gets the share of a half round they share.
double Agreement(const Texture& a, const Texture& b, int shift, int round, double* overlap, cv::Vec3d* gain) {
  const int half = a.colour.cols, height = a.colour.rows;
  double sa[3] = {}, sb[3] = {}, saa[3] = {}, sbb[3] = {}, sab[3] = {}, gainAB[3] = {}, gainBB[3] = {};
  double count = 0;
  int columns = 0;
  for (int x = 0; x < half; ++x) {
    const int xb = ((x - shift) % round + round) % round;
    if (xb >= half) continue;
    bool any = false;
    for (int y = 0; y < height; ++y) {
      if (!a.valid.at<uint8_t>(y, x) || !b.valid.at<uint8_t>(y, xb)) continue;
      any = true;
      const cv::Vec3f& p = a.change.at<cv::Vec3f>(y, x);
      const cv::Vec3f& q = b.change.at<cv::Vec3f>(y, xb);
      const cv::Vec3f& pc = a.colour.at<cv::Vec3f>(y, x);
      const cv::Vec3f& qc = b.colour.at<cv::Vec3f>(y, xb);
      for (int c = 0; c < 3; ++c) {
        gainAB[c] += double(pc[c]) * qc[c];
        gainBB[c] += double(qc[c]) * qc[c];
      }
      for (int c = 0; c < 3; ++c) {
        sa[c] += p[c];
        sb[c] += q[c];
        saa[c] += double(p[c]) * p[c];
        sbb[c] += double(q[c]) * q[c];
        sab[c] += double(p[c]) * q[c];
      }
      ++count;
    }
    columns += any;
  }
  *overlap = double(columns) / half;
  if (count < 16) return -1;
  double correlation = 0;
  for (int c = 0; c < 3; ++c) {
    const double va = saa[c] - sa[c] * sa[c] / count, vb = sbb[c] - sb[c] * sb[c] / count;
    const double cov = sab[c] - sa[c] * sb[c] / count;
    correlation += va > 1e-6 && vb > 1e-6 ? cov / std::sqrt(va * vb) : 0;
    (*gain)[c] = gainBB[c] > 0 ? gainAB[c] / gainBB[c] : 1.0;  // b's colour times this matches a's
  }
  return correlation / 3;
}

struct Placement {
  double shift = 0;  // columns, with a fraction
  double agreement = -1;
  cv::Vec3d gain{1, 1, 1};
};

// The best place of b round from a: coarse over every turn, then fine
// around the coarse one, to a fraction of a column from the agreements
// either side of the best: the correlation of sharp print falls off in a
// V from its peak, so the fraction is where two lines of equal slope
// through the three meet (a parabola's is pulled towards the middle).
Placement Register(const Texture& coarseA, const Texture& coarseB, const Texture& a, const Texture& b) {
  const int coarseRound = 2 * coarseA.colour.cols, round = 2 * a.colour.cols;
  double best = -2;
  int bestShift = 0;
  for (int shift = 0; shift < coarseRound; ++shift) {
    double overlap = 0;
    cv::Vec3d gain;
    const double agreement = Agreement(coarseA, coarseB, shift, coarseRound, &overlap, &gain);
    if (overlap >= kLeastOverlap && agreement > best) {
      best = agreement;
      bestShift = shift;
    }
  }
  Placement placement;
  if (best < -1) return placement;
  const double scale = double(round) / coarseRound;
  const int centre = int(std::lround(bestShift * scale)), reach = int(std::ceil(2 * scale));
  std::vector<double> agreements(2 * reach + 3, -2);
  int bestAt = -1;
  for (int k = 0; k < int(agreements.size()); ++k) {
    const int shift = centre - reach - 1 + k;
    double overlap = 0;
    cv::Vec3d gain;
    const int wrapped = (shift % round + round) % round;
    const double agreement = Agreement(a, b, wrapped, round, &overlap, &gain);
    if (overlap < kLeastOverlap) continue;
    agreements[k] = agreement;
    // The ends only tell the fraction of their neighbours.
    if (k > 0 && k + 1 < int(agreements.size()) && agreement > placement.agreement) {
      placement.agreement = agreement;
      placement.shift = wrapped;
      placement.gain = gain;
      bestAt = k;
    }
  }
  if (bestAt < 0) return placement;
  const double before = agreements[bestAt - 1], at = agreements[bestAt], after = agreements[bestAt + 1];
  const double lower = std::min(before, after);
  if (before > -2 && after > -2 && at > lower)
    placement.shift += std::clamp(0.5 * (after - before) / (at - lower), -0.5, 0.5);
  return placement;
}

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// How far round from its middle a texture's photo saw the object, in
// radians: the opaque share of its middle rows' columns.
double SeenReach(const cv::Mat& sized, bool transparent) {
  if (!transparent) return CV_PI / 2;
  std::vector<int> counts;
  for (int y = sized.rows / 4; y < sized.rows * 3 / 4; ++y) {
    int count = 0;
    const int planes = sized.channels();
    for (int x = 0; x < sized.cols; ++x) count += sized.ptr<uint8_t>(y)[size_t(x) * planes + planes - 1] > 127;
    counts.push_back(count);
  }
  if (counts.empty()) return CV_PI / 2;
  std::nth_element(counts.begin(), counts.begin() + counts.size() / 2, counts.end());
  return 0.5 * CV_PI * counts[counts.size() / 2] / sized.cols;
}

// The cosine of the angle between the side's normal at `angle` round from
// a photo's middle and the ray to its camera, `distance` radii from the
// axis: how squarely the photo saw that column.
double Squareness(double angle, double distance) {
  const double c = std::cos(angle);
  return (distance * c - 1) / std::sqrt(distance * distance - 2 * distance * c + 1);
}

// The tree above places each photo by one pair alone, so each pair's
// error of registration (half a degree or so) passes on down the tree.
// Where more pairs agree than the tree uses (three photos all round
// share each of their seams), the places are settled by least squares
// over every pair that agrees: each pair's turn counts by how well it
// agrees, and the first photo stays at the left edge.
void SettlePlaces(const std::vector<std::vector<Placement>>& pairs, int round, std::vector<double>* shift) {
  const size_t n = shift->size();
  cv::Mat normal(int(n - 1), int(n - 1), CV_64F, cv::Scalar(0)), right(int(n - 1), 1, CV_64F, cv::Scalar(0));
  size_t used = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const Placement& p = pairs[i][j];
      if (p.agreement < kLeastAgreement) continue;
      // The pair's turn, taken the way round that is nearest to where the
      // tree put the two.
      const double placed = (*shift)[j] - (*shift)[i];
      const double measured = p.shift + round * std::round((placed - p.shift) / round);
      // A pair whose turn the tree's places disagree with by more than
      // the registration errs (a repeat of the print matched the wrong
      // way) is left out.
      if (std::fabs(measured - placed) > kSettledDegrees / 360.0 * round) continue;
      // The equation shift[j] - shift[i] = measured, weighed; shift[0] is 0.
      const double w = p.agreement;
      ++used;
      const int a = int(i) - 1, b = int(j) - 1;
      normal.at<double>(b, b) += w;
      right.at<double>(b) += w * measured;
      if (a >= 0) {
        normal.at<double>(a, a) += w;
        normal.at<double>(a, b) -= w;
        normal.at<double>(b, a) -= w;
        right.at<double>(a) -= w * measured;
      }
    }
  if (used < n) return;  // a tree alone: nothing to settle
  cv::Mat settled;
  if (!cv::solve(normal, right, settled, cv::DECOMP_CHOLESKY)) return;
  for (size_t j = 1; j < n; ++j) (*shift)[j] = std::fmod(settled.at<double>(int(j) - 1) + 2.0 * round, double(round));
}

}  // namespace

bool BakeAroundTextures(const std::vector<const Document*>& documents, Document* whole, std::vector<double>* turns,
                        std::vector<std::string>* notes, std::string* error) {
  const size_t n = documents.size();
  if (n < 2) {
    *error = "--around needs at least two photos";
    return false;
  }
  // One scale for all: the tallest texture's height, each half round as
  // wide as the textures are on average for that height.
  int height = 0;
  double widthPerHeight = 0;
  for (const Document* d : documents) {
    height = std::max(height, int(d->height));
    widthPerHeight += double(d->width) / d->height / double(n);
  }
  const int half = std::max(8, int(std::lround(widthPerHeight * height)));
  const int round = 2 * half;
  const int coarseHeight = std::max(8, int(std::lround(double(kCoarseHalf) * height / half)));
  const int fineHalf = std::min(half, kFineHalf);
  const int fineHeight = std::max(8, int(std::lround(double(fineHalf) * height / half)));
  std::vector<Texture> fine, coarse;
  for (const Document* d : documents) {
    fine.push_back(Prepare(*d, fineHalf, fineHeight));
    coarse.push_back(Prepare(*d, kCoarseHalf, coarseHeight));
  }

  // Every pair, both ways round being the same placement.
  std::vector<std::vector<Placement>> pairs(n, std::vector<Placement>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      pairs[i][j] = Register(coarse[i], coarse[j], fine[i], fine[j]);
      // In the whole texture's columns.
      pairs[i][j].shift = std::fmod(pairs[i][j].shift * half / fineHalf + round, double(round));
    }

  // The tree of best agreements from the first photo (Prim's).
  std::vector<double> shift(n, 0);
  std::vector<cv::Vec3d> gain(n, cv::Vec3d(1, 1, 1));
  std::vector<bool> placed(n, false);
  placed[0] = true;
  for (size_t added = 1; added < n; ++added) {
    double best = -2;
    size_t from = 0, to = 0;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) {
        if (!placed[i] || placed[j]) continue;
        const Placement& p = pairs[std::min(i, j)][std::max(i, j)];
        if (p.agreement > best) {
          best = p.agreement;
          from = i;
          to = j;
        }
      }
    if (best < kLeastAgreement) {
      std::string unplaced;
      for (size_t j = 0; j < n; ++j)
        if (!placed[j]) unplaced += (unplaced.empty() ? "" : ", ") + std::to_string(j + 1);
      *error = "the photos do not overlap: photo " + unplaced + " shares too little with the others (" +
               "turn the object by less between shots, so that each photo shows some of what another shows)";
      return false;
    }
    const Placement& p = pairs[std::min(from, to)][std::max(from, to)];
    if (from < to) {
      shift[to] = std::fmod(shift[from] + p.shift, double(round));
      gain[to] = gain[from].mul(p.gain);
    } else {
      shift[to] = std::fmod(shift[from] - p.shift + round, double(round));
      gain[to] = cv::Vec3d(gain[from][0] / p.gain[0], gain[from][1] / p.gain[1], gain[from][2] / p.gain[2]);
    }
    placed[to] = true;
  }
  SettlePlaces(pairs, round, &shift);

  // The blend: each texture's columns weighed by the fourth power of how
  // squarely its photo saw them (the square blended two photos' blur
  // across a wide seam), the camera's distance read from how far round
  // the texture is opaque.
  cv::Mat sum(height, round, CV_64FC3, cv::Scalar::all(0)), weights(height, round, CV_64F, cv::Scalar(0));
  cv::Mat coverage(height, round, CV_64F, cv::Scalar(0));
  for (size_t j = 0; j < n; ++j) {
    const Document& d = *documents[j];
    cv::Mat stored(d.height, d.width, CV_8UC(d.planes()), const_cast<uint8_t*>(d.pixels.data()), d.rowBytes());
    cv::Mat sized;
    cv::resize(stored, sized, cv::Size(half, height), 0, 0, cv::INTER_AREA);
    const double reach = SeenReach(sized, d.hasTransparency);
    const double distance = 1.0 / std::max(0.05, std::cos(reach));
    // Moved on by the fraction of its place, one column wider for it.
    const int start = int(std::floor(shift[j]));
    const double fraction = shift[j] - start;
    cv::Mat moved;
    cv::warpAffine(sized, moved, cv::Matx23d(1, 0, fraction, 0, 1, 0), cv::Size(half + 1, height), cv::INTER_CUBIC,
                   cv::BORDER_REPLICATE);
    for (int x = 0; x <= half; ++x) {
      const double angle = std::clamp((x - fraction + 0.5) / half - 0.5, -0.5, 0.5) * CV_PI;
      const double squarely = std::max(0.0, Squareness(angle, distance));
      const double w = std::max(1e-6, squarely * squarely * squarely * squarely);
      const int column = (x + start) % round;
      for (int y = 0; y < height; ++y) {
        const uint8_t* p = moved.ptr<uint8_t>(y) + size_t(x) * d.planes();
        const double seen = d.hasTransparency ? p[3] / 255.0 : 1.0;
        if (seen <= 0) continue;
        cv::Vec3d& s = sum.at<cv::Vec3d>(y, column);
        for (int c = 0; c < 3; ++c) s[c] += w * seen * gain[j][c] * p[c];
        weights.at<double>(y, column) += w * seen;
        coverage.at<double>(y, column) += seen;
      }
    }
  }
  *whole = Document{};
  whole->width = round;
  whole->height = height;
  whole->imageMode = plugInModeRGBColor;
  whole->colorPlanes = 3;
  whole->hasTransparency = true;
  whole->pixels.resize(size_t(round) * height * 4);
  std::copy(documents[0]->backColor, documents[0]->backColor + 4, whole->backColor);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < round; ++x) {
      uint8_t* out = whole->pixels.data() + (size_t(y) * round + x) * 4;
      const double w = weights.at<double>(y, x);
      const cv::Vec3d& s = sum.at<cv::Vec3d>(y, x);
      for (int c = 0; c < 3; ++c) out[c] = w > 0 ? cv::saturate_cast<uint8_t>(s[c] / w) : 0;
      out[3] = coverage.at<double>(y, x) > 1e-3 ? 255 : 0;
    }

  turns->clear();
  for (size_t j = 0; j < n; ++j) turns->push_back(360.0 * shift[j] / round);
  // Columns no photo shows, in degrees of the texture; a gap across the
  // texture's edge is one gap (from 295 to 5 degrees), so the scan starts
  // at a column that is shown.
  std::vector<bool> shown(round, false);
  for (int x = 0; x < round; ++x)
    for (int y = 0; y < height && !shown[x]; ++y) shown[x] = coverage.at<double>(y, x) > 1e-3;
  const int first = int(std::find(shown.begin(), shown.end(), true) - shown.begin());
  auto degreesAt = [&](int column) { return Degrees(std::fmod(std::round(360.0 * column / round), 360.0)); };
  for (int k = 0; k < round && first < round;) {
    if (shown[(first + k) % round]) {
      ++k;
      continue;
    }
    const int start = first + k;
    while (k < round && !shown[(first + k) % round]) ++k;
    notes->push_back("the photos do not show " + degreesAt(start) + " to " + degreesAt(first + k) +
                     " degrees of the texture (transparent)");
  }
  return true;
}
