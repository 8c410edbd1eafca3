// The outline's points on the photo's edge, to a fraction of a pixel:
// the finder's mask's contour, each point moved onto the edge nearby.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

namespace {

// The photo around an outline, as the edge search reads it: the strength
// of the brightness's change and the colours, bilinear at any point
// (pixel centres at half numbers; outside the area, nothing).
class EdgeSearch {
 public:
  EdgeSearch(const cv::Mat& rgb, const cv::Rect& around) {
    const int margin = 16;
    area_ = cv::Rect(around.x - margin, around.y - margin, around.width + 2 * margin, around.height + 2 * margin) &
            cv::Rect(0, 0, rgb.cols, rgb.rows);
    cv::Mat gray, dx, dy;
    cv::cvtColor(rgb(area_), gray, cv::COLOR_RGB2GRAY);
    gray.convertTo(gray, CV_32F);
    cv::Sobel(gray, dx, CV_32F, 1, 0, 3);
    cv::Sobel(gray, dy, CV_32F, 0, 1, 3);
    cv::magnitude(dx, dy, strength_);
    cv::Mat colours;
    rgb(area_).convertTo(colours, CV_32FC3);
    cv::split(colours, colours_);
  }

  // The strongest change of brightness along `normal` from `p` within
  // `reach` either side, to a fraction of a step by a parabola through
  // the peak and its neighbours; NaN where there is none to speak of.
  // For an edge with the object on both sides (an end's rim on the
  // side), where no background's colour tells where the edge is.
  double Peak(const cv::Point2d& p, const cv::Point2d& normal, double reach) const {
    constexpr double kStep = 0.25;
    std::vector<double> profile;
    for (double t = -reach; t <= reach + 1e-9; t += kStep) profile.push_back(Sample(strength_, p + t * normal));
    const int k = int(std::max_element(profile.begin(), profile.end()) - profile.begin());
    if (k == 0 || k + 1 == int(profile.size()) || profile[k] <= kLeastPeak) return NAN;
    const double l = profile[k - 1], c = profile[k], r = profile[k + 1];
    const double denominator = l - 2 * c + r;
    const double offset = std::fabs(denominator) > 1e-9 ? 0.5 * (l - r) / denominator : 0.0;
    return -reach + (k + std::clamp(offset, -0.5, 0.5)) * kStep;
  }

  // The edge along `normal` (outward) from `p`, within `reach` either
  // side: of the peaks of strength at least half the strongest there, the
  // one nearest `prefer` (a label's print just inside the side is often a
  // stronger edge than the side itself). Where no such edge is, `prefer`.
  double Edge(const cv::Point2d& p, const cv::Point2d& normal, double reach, double prefer) const {
    constexpr double kStep = 0.25;
    const double from = -reach, to = reach;
    std::vector<double> profile;
    for (double t = from; t <= to + 1e-9; t += kStep) profile.push_back(Sample(strength_, p + t * normal));
    double strongest = 0;
    for (double value : profile) strongest = std::max(strongest, value);
    int bestK = -1;
    for (size_t k = 1; k + 1 < profile.size(); ++k) {
      const bool peak = profile[k] >= profile[k - 1] && profile[k] >= profile[k + 1] && profile[k] >= 0.5 * strongest;
      if (!peak) continue;
      const double t = from + double(k) * kStep;
      if (bestK < 0 || std::fabs(t - prefer) < std::fabs(from + bestK * kStep - prefer)) bestK = int(k);
    }
    if (bestK <= 0 || bestK + 1 >= int(profile.size()) || profile[bestK] <= kLeastPeak) return prefer;
    // The peak between samples, from a parabola through three.
    const double l = profile[bestK - 1], c = profile[bestK], r = profile[bestK + 1];
    const double denominator = l - 2 * c + r;
    const double offset = std::fabs(denominator) > 1e-9 ? 0.5 * (l - r) / denominator : 0.0;
    const double peakT = from + (bestK + std::clamp(offset, -0.5, 0.5)) * kStep;
    // The peak of a gradient read between pixel centres stays on a
    // pixel's centre; the edge itself is where the object's difference
    // from the background has made half its step: the centre of that
    // difference's change from a pixel and a half inside the peak to two
    // pixels outside. The difference is the colour's distance from the
    // background's colour just outside, not a change of brightness: at a
    // side the print is squeezed, and the last pixel often shows another
    // colour of the print than the pixel inside it, as bright as the
    // background, or brighter and darker in turn, which pulls a
    // brightness's step inside by up to half a pixel.
    cv::Vec3d background(0, 0, 0);
    for (double t = peakT + 2.5; t <= peakT + 3.5 + 1e-9; t += 0.5) background += ColourAt(p + t * normal) / 3.0;
    auto difference = [&](double t) { return cv::norm(ColourAt(p + t * normal) - background); };
    double moment = 0, total = 0;
    double previous = difference(peakT - 1.5);
    for (double t = peakT - 1.5 + kStep; t <= peakT + 2.0 + 1e-9; t += kStep) {
      const double value = difference(t);
      moment += (t - 0.5 * kStep) * (previous - value);
      total += previous - value;
      previous = value;
    }
    return total > 1e-9 ? std::clamp(moment / total, peakT - 1.0, peakT + 1.0) : peakT;
  }

 private:
  // A change of brightness weaker than this (Sobel's, of 8-bit gray) is
  // the photo's noise.
  static constexpr double kLeastPeak = 8.0;

  double Sample(const cv::Mat& plane, const cv::Point2d& q) const {
    const double x = q.x - 0.5 - area_.x, y = q.y - 0.5 - area_.y;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= plane.cols || y0 + 1 >= plane.rows) return 0.0;
    const double fx = x - x0, fy = y - y0;
    return (1 - fy) * ((1 - fx) * plane.at<float>(y0, x0) + fx * plane.at<float>(y0, x0 + 1)) +
           fy * ((1 - fx) * plane.at<float>(y0 + 1, x0) + fx * plane.at<float>(y0 + 1, x0 + 1));
  }
  cv::Vec3d ColourAt(const cv::Point2d& q) const {
    return {Sample(colours_[0], q), Sample(colours_[1], q), Sample(colours_[2], q)};
  }

  cv::Rect area_;
  cv::Mat strength_;
  cv::Mat colours_[3];
};

}  // namespace

std::vector<cv::Point2f> OutlinePoints(const cv::Mat& rgb, const cv::Mat& mask, int count) {
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  std::vector<cv::Point2f> points;
  if (contours.empty()) return points;
  const auto& contour = *std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
    return a.size() < b.size();
  });
  const EdgeSearch search(rgb, cv::boundingRect(contour));
  // A mask scaled up from the finder's reduced copy is off by up to the
  // reduction, and a cut by a pixel or two where a colour fringe of the
  // photo's compression rims the object; the search reaches past both.
  const double reach = std::max(4.0, std::max(rgb.cols, rgb.rows) / double(kFinderSide) + 3.0);
  const size_t n = contour.size();
  const size_t step = std::max<size_t>(1, n / size_t(std::max(1, count)));
  for (size_t i = 0; i < n; i += step) {
    // The contour runs along the outer pixels' centres, half a pixel
    // inside the edge; the normal from the neighbours either side.
    const cv::Point a = contour[(i + n - 3) % n], b = contour[(i + 3) % n];
    cv::Point2d normal(double(b.y - a.y), double(a.x - b.x));
    const double length = std::hypot(normal.x, normal.y);
    const cv::Point2d p(contour[i].x + 0.5, contour[i].y + 0.5);
    if (length < 1e-9) {
      points.emplace_back(float(p.x), float(p.y));
      continue;
    }
    normal *= 1.0 / length;
    // Outward: away from the mask.
    const cv::Point2d probe = p + 2.0 * normal;
    const int px = int(std::floor(probe.x)), py = int(std::floor(probe.y));
    if (px >= 0 && py >= 0 && px < mask.cols && py < mask.rows && mask.at<uint8_t>(py, px)) normal = -normal;
    // The mask's own edge is half a pixel out from the contour.
    const double t = search.Edge(p, normal, reach, 0.5);
    const cv::Point2d edge = p + t * normal;
    points.emplace_back(float(edge.x), float(edge.y));
  }
  return points;
}

std::vector<cv::Point2f> EdgePointsAcross(const cv::Mat& rgb, const std::vector<cv::Point2f>& at,
                                          const std::vector<cv::Point2f>& normals, double reach) {
  std::vector<cv::Point2f> points;
  if (at.empty()) return points;
  const EdgeSearch search(rgb, cv::boundingRect(at));
  for (size_t k = 0; k < at.size(); ++k) {
    const cv::Point2d p = at[k], normal = normals[k];
    const double t = search.Peak(p, normal, reach);
    if (std::isnan(t)) continue;
    const cv::Point2d edge = p + t * normal;
    points.emplace_back(float(edge.x), float(edge.y));
  }
  return points;
}
