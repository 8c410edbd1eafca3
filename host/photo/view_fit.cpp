// Step 2: fits the camera and the primitive to the outline. The unknowns
// are where the object's middle is seen, the camera's distance and
// elevation, the roll, and for a can or a cup its height (and a cup's
// top ratio); the lens is known. The residuals are the distances of the
// outline's points from the predicted outline (and in a last round, of
// points on the near half of the rim of an end the camera looks onto from
// that rim), minimised by OpenCV's own Levenberg-Marquardt solver (no
// further library for one small problem), with the points far off the
// prediction (a shadow the finder kept, a handle) weighed down between
// rounds so that they do not pull the fit. A ball is fitted a second time
// from the circle most of its outline lies on, where a piece of floor
// beside it cannot pull the start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

namespace {

constexpr double kDegrees = CV_PI / 180;
// How far inside a ball's predicted outline, in pixels, an edge found is
// taken for a line of its print.
constexpr double kPrintInside = 1.0;
// The seen end's rim is fitted where it is at least this many pixels
// high in the picture, away from the limbs by this angle (where it runs
// into the outline), its edge searched this many pixels either side.
constexpr double kLeastRimHalfHeight = 4.0;
constexpr double kRimLimbMargin = 20 * CV_PI / 180;
constexpr double kRimReach = 3.0;
// A point of a ball's outline this many pixels from a circle lies on it.
constexpr double kNearCircle = 1.0;

// The unknowns in the solver's vector, each with the step of its numeric
// derivative.
enum Unknown { kU, kV, kDistance, kElevation, kRoll, kHeight, kTopRatio, kUnknowns };

// The end the camera looks onto, where it is above the top or below the
// bottom: that end's height and radius (object frame).
bool SeenEnd(const ViewPose& pose, double* y, double* r) {
  const double above = pose.distance * std::tan(pose.elevation);
  if (std::fabs(above) <= pose.height / 2) return false;
  *y = above > 0 ? pose.height / 2 : -pose.height / 2;
  *r = RadiusAtHeight(pose, *y);
  return true;
}

// The rim of the end the camera looks onto, as the picture shows it (an
// ellipse), or nothing where it looks onto neither end.
std::vector<cv::Point2f> SeenRim(const ViewPose& pose, const ViewFrame& frame) {
  double y = 0, r = 0;
  if (!SeenEnd(pose, &y, &r)) return {};
  std::vector<cv::Point2f> rim;
  for (int k = 0; k < 90; ++k) {
    const double a = 2 * CV_PI * k / 90;
    const cv::Point2d p = frame.Project(frame.ToCamera({r * std::sin(a), y, r * std::cos(a)}));
    rim.emplace_back(float(p.x), float(p.y));
  }
  return rim;
}

struct Fitted {
  PhotoShape shape;
  double focal;
  int width, height;
  // The outline's points first, then those on the seen end's rim (from
  // `outlineCount` on).
  std::vector<cv::Point2f> points;
  size_t outlineCount = 0;
  std::vector<double> weights;
  bool free[kUnknowns];
  bool endsUnseen = false;
  ViewPose fixed;

  ViewPose PoseOf(const double* x) const {
    ViewPose pose = fixed;
    double* fields[kUnknowns] = {&pose.u, &pose.v, &pose.distance, &pose.elevation,
                                 &pose.roll, &pose.height, &pose.topRatio};
    int n = 0;
    for (int k = 0; k < kUnknowns; ++k)
      if (free[k]) *fields[k] = x[n++];
    return pose;
  }

  void Residuals(const ViewPose& pose, double* out) const {
    const ViewFrame frame = FrameOfPose(pose, focal, width, height);
    const std::vector<cv::Point2f> outline = PredictedOutline(shape, pose, frame, endsUnseen);
    for (size_t i = 0; i < outlineCount; ++i) out[i] = weights[i] * cv::pointPolygonTest(outline, points[i], true);
    if (points.size() == outlineCount) return;
    const std::vector<cv::Point2f> rim = SeenRim(pose, frame);
    for (size_t i = outlineCount; i < points.size(); ++i)
      out[i] = rim.empty() ? 0.0 : weights[i] * cv::pointPolygonTest(rim, points[i], true);
  }
};

class Callback : public cv::LMSolver::Callback {
 public:
  explicit Callback(const Fitted& fitted) : fitted_(fitted) {}
  bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray jacobian) const override {
    cv::Mat x = param.getMat();
    const int n = x.rows * x.cols, m = int(fitted_.points.size());
    err.create(m, 1, CV_64F);
    cv::Mat e = err.getMat();
    const double* values = x.ptr<double>();
    const ViewPose pose = fitted_.PoseOf(values);
    if (!Plausible(pose)) {
      e.setTo(1e3);
      if (jacobian.needed()) {
        jacobian.create(m, n, CV_64F);
        jacobian.getMat().setTo(0);
      }
      return true;
    }
    fitted_.Residuals(pose, e.ptr<double>());
    if (!jacobian.needed()) return true;
    jacobian.create(m, n, CV_64F);
    cv::Mat j = jacobian.getMat();
    std::vector<double> moved(values, values + n), shifted(m);
    int column = 0;
    for (int k = 0; k < kUnknowns; ++k) {
      if (!fitted_.free[k]) continue;
      const double step = Step(k, values[column]);
      moved[column] = values[column] + step;
      fitted_.Residuals(fitted_.PoseOf(moved.data()), shifted.data());
      moved[column] = values[column];
      for (int i = 0; i < m; ++i) j.at<double>(i, column) = (shifted[i] - e.at<double>(i)) / step;
      ++column;
    }
    return true;
  }

 private:
  static double Step(int unknown, double value) {
    switch (unknown) {
      case kU: case kV: return 0.25;
      case kDistance: return 0.002 * value;
      case kElevation: case kRoll: return 0.001;
      default: return 0.001;
    }
  }
  static bool Plausible(const ViewPose& p) {
    return p.distance > 1.2 && p.distance < 1000 && std::fabs(p.elevation) < 80 * kDegrees &&
           std::fabs(p.roll) < 45 * kDegrees && p.height > 0.05 && p.topRatio > 0.01 && p.topRatio < 100;
  }
  const Fitted& fitted_;
};

// Of the outline's points alone.
double RootMeanSquare(const Fitted& fitted, const ViewPose& pose) {
  std::vector<double> r(fitted.points.size());
  std::vector<double> ones(r.size(), 1.0);
  Fitted plain = fitted;
  plain.weights = ones;
  plain.Residuals(pose, r.data());
  double sum = 0;
  for (size_t i = 0; i < fitted.outlineCount; ++i) sum += r[i] * r[i];
  return std::sqrt(sum / std::max<size_t>(1, fitted.outlineCount));
}

// How well a pose fits the outline with the points far off it counted as
// if they were just so far: a piece of floor the finder kept weighs no
// more than a few points that miss, so of two fits the one that follows
// more of the outline closely wins.
double TruncatedCost(const Fitted& fitted, const ViewPose& pose) {
  constexpr double kMiss = 1.5;  // pixels
  std::vector<double> r(fitted.points.size());
  Fitted plain = fitted;
  plain.weights.assign(r.size(), 1.0);
  plain.Residuals(pose, r.data());
  double sum = 0;
  for (size_t i = 0; i < fitted.outlineCount; ++i) sum += std::min(r[i] * r[i], kMiss * kMiss);
  return sum;
}

// The circle most of the outline lies on, within a pixel: of the circles
// through three points a third of the outline apart (each point in turn
// with the two a third and two thirds on), the one with the most points
// near it. Deterministic; false where no circle has half the points.
bool ConsensusCircle(const std::vector<cv::Point2f>& points, cv::Point2d* centre, double* radius) {
  const size_t n = points.size();
  if (n < 12) return false;
  size_t bestCount = 0;
  for (size_t k = 0; k < n; ++k) {
    const cv::Point2d a = points[k], b = points[(k + n / 3) % n], c = points[(k + 2 * n / 3) % n];
    // The centre is where the perpendicular bisectors of ab and ac meet.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::fabs(d) < 1e-9) continue;
    const double a2 = a.dot(a), b2 = b.dot(b), c2 = c.dot(c);
    const cv::Point2d m((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                        (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d);
    const double r = cv::norm(a - m);
    size_t count = 0;
    for (const cv::Point2f& p : points) count += std::fabs(cv::norm(cv::Point2d(p) - m) - r) <= kNearCircle;
    if (count > bestCount) {
      bestCount = count;
      *centre = m;
      *radius = r;
    }
  }
  return bestCount >= n / 2;
}

// Points on the near half of the seen end's rim, where the side meets
// the end: a strong edge (the label against the lid) that the outline
// does not show, which ties the height, the elevation and where the
// object's middle is. Their places on the fitted rim, away from where it
// meets the outline, each with the rim's normal there; none where the
// rim is too flat to tell from the outline.
void NearRimSamples(const ViewPose& pose, const ViewFrame& frame, int count, std::vector<cv::Point2f>* at,
                    std::vector<cv::Point2f>* normals) {
  double y = 0, r = 0;
  if (!SeenEnd(pose, &y, &r)) return;
  auto seen = [&](double a, double radius) {
    return frame.Project(frame.ToCamera({radius * std::sin(a), y, radius * std::cos(a)}));
  };
  // The rim's nearest and furthest points are as far apart in the picture
  // as its ellipse is high; too flat, and its near half is the outline.
  if (cv::norm(seen(0, r) - seen(CV_PI, r)) < 2 * kLeastRimHalfHeight) return;
  const double limb = std::acos(std::min(1.0, r / pose.distance));
  const double reach = limb - kRimLimbMargin;
  for (int k = 0; k < count && reach > 0; ++k) {
    const double a = -reach + 2 * reach * (k + 0.5) / count;
    const cv::Point2d p = seen(a, r), out = seen(a, r * 1.01);
    const double length = cv::norm(out - p);
    if (length < 1e-9) continue;
    at->emplace_back(float(p.x), float(p.y));
    normals->emplace_back(float((out - p).x / length), float((out - p).y / length));
  }
}

// Runs the solver from `start`, re-weighing the points between rounds;
// the first round weighs them by `firstWeights` where given, else all
// alike.
ViewPose Solve(Fitted* fitted, const ViewPose& start, double* error, int rounds = 4, int iterations = 60,
               const std::vector<double>* firstWeights = nullptr) {
  std::vector<double> x;
  const double fields[kUnknowns] = {start.u, start.v, start.distance, start.elevation,
                                    start.roll, start.height, start.topRatio};
  for (int k = 0; k < kUnknowns; ++k)
    if (fitted->free[k]) x.push_back(fields[k]);
  fitted->weights.assign(fitted->points.size(), 1.0);
  if (firstWeights) fitted->weights = *firstWeights;
  cv::Mat param(int(x.size()), 1, CV_64F, x.data());
  std::vector<double> r(fitted->points.size());
  for (int round = 0; round < rounds; ++round) {
    cv::Ptr<cv::LMSolver> solver = cv::LMSolver::create(cv::makePtr<Callback>(*fitted), iterations, 1e-10);
    solver->run(param);
    // Huber weights: a point a few pixels off counts in full, one far off
    // as little as its distance is large.
    const ViewPose pose = fitted->PoseOf(x.data());
    std::vector<double> ones(r.size(), 1.0);
    std::swap(fitted->weights, ones);
    fitted->Residuals(pose, r.data());
    std::vector<double> sizes(r.size());
    for (size_t i = 0; i < r.size(); ++i) sizes[i] = std::fabs(r[i]);
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    const double limit = std::max(1.0, 2.5 * sizes[sizes.size() / 2]);
    // The first rounds weigh far points down (Huber); the later ones leave
    // them out, so that a piece of floor on the outline pulls nothing.
    for (size_t i = 0; i < r.size(); ++i)
      fitted->weights[i] = std::fabs(r[i]) <= limit ? 1.0 : round < 1 ? std::sqrt(limit / std::fabs(r[i])) : 0.0;
    // Near a ball's outline its print is squeezed into a few pixels, and
    // the edge search often stops on a line of the print instead of the
    // outline: such points lie inside the outline, never outside. After
    // the first round, a point further inside the prediction than
    // kPrintInside is left out, so that the fit settles on the outer edge
    // (a ball a pixel too small is seen from 0.05 radii too far at 6
    // radii, which moves what the front view shows near its rim by
    // degrees).
    if (fitted->shape == PhotoShape::Sphere && round >= 1)
      for (size_t i = 0; i < r.size(); ++i)
        if (r[i] > kPrintInside) fitted->weights[i] = 0.0;
  }
  const ViewPose pose = fitted->PoseOf(x.data());
  *error = RootMeanSquare(*fitted, pose);
  return pose;
}

// Whether the face of the end the camera looks onto (the top from above,
// the bottom from below) is mostly outside the outline found.
bool SeenEndIsMissing(PhotoShape shape, const ViewPose& pose, const Fitted& fitted, const cv::Mat& mask) {
  const ViewFrame frame = FrameOfPose(pose, fitted.focal, fitted.width, fitted.height);
  const double y = pose.elevation > 0 ? pose.height / 2 : -pose.height / 2;
  const double r = RadiusAtHeight(pose, y);
  std::vector<cv::Point> rim;
  for (int k = 0; k < 120; ++k) {
    const double a = 2 * CV_PI * k / 120;
    const cv::Point2d p = frame.Project(frame.ToCamera({r * std::sin(a), y, r * std::cos(a)}));
    rim.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
  }
  cv::Mat face(mask.size(), CV_8U, cv::Scalar(0));
  cv::fillConvexPoly(face, rim, cv::Scalar(255));
  const int area = cv::countNonZero(face);
  (void)shape;
  return area >= 20 && cv::countNonZero(face & mask) < area / 2;
}

}  // namespace

bool FitView(PhotoShape shape, const cv::Mat& rgb, const cv::Mat& mask, const std::vector<cv::Point2f>& outline,
             const PhotoRequest& request, ViewPose* pose, double* fitError, std::string* error) {
  if (outline.size() < 12) {
    *error = "no outline to fit";
    return false;
  }
  Fitted fitted;
  fitted.shape = shape;
  fitted.focal = request.focalPixels;
  fitted.width = mask.cols;
  fitted.height = mask.rows;
  fitted.points = outline;
  fitted.outlineCount = outline.size();
  const cv::Rect bounds = cv::boundingRect(mask);
  const double halfWidth = bounds.width / 2.0;
  ViewPose start;
  start.u = bounds.x + halfWidth;
  start.v = shape == PhotoShape::Sphere ? bounds.y + bounds.height / 2.0 : bounds.y + bounds.height / 2.0;
  // The width seen is about 2 f / distance.
  start.distance = std::max(1.5, request.focalPixels / halfWidth);
  start.height = std::max(0.2, bounds.height / halfWidth - 0.2);
  // A cup's ratio from the outline's widths a quarter from its top and
  // from its bottom, taken out to the ends.
  start.topRatio = 1.0;
  if (shape == PhotoShape::Cone) {
    auto widthAt = [&](double share) {
      const int row = bounds.y + int(share * bounds.height);
      const int count = cv::countNonZero(mask.row(row));
      return std::max(1, count);
    };
    const double upper = widthAt(0.25), lower = widthAt(0.75);
    const double ratio = upper / lower;
    start.topRatio = std::clamp(1.0 + 2.0 * (ratio - 1.0), 0.05, 20.0);
  }
  if (!std::isnan(request.topRatio)) start.topRatio = request.topRatio;
  if (!std::isnan(request.distance)) start.distance = request.distance;

  const bool ball = shape == PhotoShape::Sphere;
  bool free[kUnknowns] = {true, true, std::isnan(request.distance), !ball && std::isnan(request.elevation),
                          !ball, !ball, shape == PhotoShape::Cone && std::isnan(request.topRatio)};
  std::copy(free, free + kUnknowns, fitted.free);
  fitted.fixed = start;
  if (!std::isnan(request.elevation)) fitted.fixed.elevation = request.elevation * kDegrees;

  // Above or below the middle look much alike at small angles: both are
  // tried, and the closer fit is kept.
  double best = INFINITY;
  ViewPose bestPose = fitted.fixed;
  std::vector<double> elevations = {6 * kDegrees, -6 * kDegrees, 18 * kDegrees, -18 * kDegrees};
  if (!fitted.free[kElevation]) elevations = {fitted.fixed.elevation};
  // Each start is tried briefly; the best is fitted in full.
  for (double elevation : elevations) {
    ViewPose from = fitted.fixed;
    from.elevation = elevation;
    double rms = 0;
    const ViewPose found = Solve(&fitted, from, &rms, 1, 15);
    if (rms < best) {
      best = rms;
      bestPose = found;
    }
  }
  bestPose = Solve(&fitted, bestPose, &best);
  // A ball's box takes in whatever piece of floor or shadow the finder
  // kept, and the fit from it can settle where the points that miss are
  // the good ones. It is fitted again from the circle most of its outline
  // lies on, at first to the points near that circle alone, and the fit
  // that follows more of the outline is kept.
  cv::Point2d centre;
  double radius = 0;
  if (ball && ConsensusCircle(outline, &centre, &radius)) {
    ViewPose from = fitted.fixed;
    from.u = centre.x;
    from.v = centre.y;
    if (std::isnan(request.distance)) from.distance = std::hypot(1.0, request.focalPixels / radius);
    std::vector<double> near(outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
      near[i] = std::fabs(cv::norm(cv::Point2d(outline[i]) - centre) - radius) <= 2 * kNearCircle ? 1.0 : 0.0;
    double rms = 0;
    const ViewPose found = Solve(&fitted, from, &rms, 4, 60, &near);
    if (TruncatedCost(fitted, found) < TruncatedCost(fitted, bestPose)) {
      bestPose = found;
      best = rms;
    }
  }
  // The end the camera looks onto may have escaped the finder (a can's
  // grey top against a grey wall): where the fitted end's face is mostly
  // missing from the outline, the side alone is fitted instead.
  if (!ball && SeenEndIsMissing(shape, bestPose, fitted, mask)) {
    fitted.endsUnseen = true;
    bestPose = Solve(&fitted, bestPose, &best);
  }
  // Where the camera looks onto an end, the near half of its rim joins
  // the outline for a last round.
  if (!ball && !fitted.endsUnseen) {
    std::vector<cv::Point2f> at, normals;
    NearRimSamples(bestPose, FrameOfPose(bestPose, fitted.focal, fitted.width, fitted.height), 60, &at, &normals);
    const std::vector<cv::Point2f> rim = EdgePointsAcross(rgb, at, normals, kRimReach);
    if (rim.size() >= at.size() / 2 && rim.size() >= 8) {
      fitted.points.insert(fitted.points.end(), rim.begin(), rim.end());
      bestPose = Solve(&fitted, bestPose, &best);
    }
  }
  *pose = bestPose;
  *fitError = best;
  return true;
}

namespace {

// A pose whose end (`sign` +1 the top, -1 the bottom) reaches `extra`
// radii further along the axis, the other end where it was: the height
// grows and the middle moves half as far, seen from the same camera.
ViewPose Extended(const ViewPose& pose, double focal, int width, int height, int sign, double extra) {
  const ViewFrame frame = FrameOfPose(pose, focal, width, height);
  ViewPose out = pose;
  out.height = pose.height + extra;
  const cv::Point2d middle = frame.Project(frame.ToCamera({0, sign * extra / 2, 0}));
  out.u = middle.x;
  out.v = middle.y;
  // The camera is as far from the axis; its height over the middle changes.
  out.elevation = std::atan(std::tan(pose.elevation) - sign * extra / 2 / pose.distance);
  // A cup's side goes on as it narrows or widens; lengths are in radii of
  // the wider end, which may have grown.
  if (pose.topRatio != 1) {
    const double top = RadiusAtHeight(pose, pose.height / 2 + (sign > 0 ? extra : 0));
    const double bottom = RadiusAtHeight(pose, -pose.height / 2 - (sign < 0 ? extra : 0));
    out.topRatio = top / bottom;
    const double wider = std::max(top, bottom);
    out.distance /= wider;
    out.height /= wider;
  }
  return out;
}

// The colour distance between two pixels either side of a point of an
// outline, across it; false off the picture.
bool Across(const cv::Mat& rgb, const cv::Point2d& p, const cv::Point2d& normal, double* distance) {
  const cv::Rect inside(2, 2, rgb.cols - 4, rgb.rows - 4);
  const cv::Point out(int(std::lround(p.x + 1.5 * normal.x)), int(std::lround(p.y + 1.5 * normal.y)));
  const cv::Point in(int(std::lround(p.x - 1.5 * normal.x)), int(std::lround(p.y - 1.5 * normal.y)));
  if (!inside.contains(out) || !inside.contains(in)) return false;
  const cv::Vec3d o = rgb.at<cv::Vec3b>(out), i = rgb.at<cv::Vec3b>(in);
  *distance = cv::norm(o - i);
  return true;
}

// How strongly the colour changes across an outline, on average: along
// the part that is the end `sign` (+1 the top; its normal within 50
// degrees of the axis's direction in the picture), and along the sides
// beyond `sideFrom` (a distance along the axis from the middle, towards
// that end). `sideReach` gets how far along the axis the sides go.
struct EdgeStrength {
  double end = 0, side = 0, sideReach = 0;
};
EdgeStrength StrengthOf(const cv::Mat& rgb, const std::vector<cv::Point2f>& outline, const cv::Point2d& middle,
                        const cv::Point2d& axis, int sign, double sideFrom) {
  EdgeStrength strength;
  double endSum = 0, sideSum = 0;
  int endCount = 0, sideCount = 0;
  strength.sideReach = -INFINITY;
  for (size_t k = 0; k < outline.size(); ++k) {
    const cv::Point2d a = outline[k], b = outline[(k + 1) % outline.size()];
    const double length = cv::norm(b - a);
    if (length < 1e-6) continue;
    // The hull's outward normal is its edge turned a quarter, one way or
    // the other by the way it runs round.
    cv::Point2d normal((b - a).y / length, -(b - a).x / length);
    if (normal.dot(a - middle) < 0) normal = -normal;
    const double along = normal.dot(axis) * sign;
    const bool end = along > std::cos(50 * kDegrees), side = std::fabs(along) < std::cos(60 * kDegrees);
    if (!end && !side) continue;
    if (side)
      strength.sideReach = std::max({strength.sideReach, sign * (a - middle).dot(axis), sign * (b - middle).dot(axis)});
    for (double s = 0.5; s < length; s += 1.0) {
      const cv::Point2d p = a + (b - a) * (s / length);
      if (side && sign * (p - middle).dot(axis) < sideFrom) continue;
      double distance = 0;
      if (!Across(rgb, p, normal, &distance)) continue;
      (end ? endSum : sideSum) += distance;
      ++(end ? endCount : sideCount);
    }
  }
  strength.end = endCount > 8 ? endSum / endCount : 0;
  strength.side = sideCount > 2 ? sideSum / sideCount : 0;
  return strength;
}

}  // namespace

void ReachOutermostEnds(const cv::Mat& rgb, PhotoShape shape, double focal, ViewPose* pose) {
  if (shape == PhotoShape::Sphere) return;
  ViewFrame frame = FrameOfPose(*pose, focal, rgb.cols, rgb.rows);
  const cv::Point2d middle = frame.Project(frame.centre);
  const cv::Point2d top = frame.Project(frame.ToCamera({0, pose->height / 2, 0}));
  cv::Point2d axis = top - middle;
  const double halfLength = cv::norm(axis);
  if (halfLength < 4) return;
  axis /= halfLength;
  // Steps of about half a pixel, out to a tenth of the height.
  const double perPixel = pose->height / (2 * halfLength);
  const int steps = int(0.1 * pose->height / (0.5 * perPixel));
  for (const int sign : {1, -1}) {
    const double sideFrom = StrengthOf(rgb, PredictedOutline(shape, *pose, frame), middle, axis, sign, 0).sideReach;
    std::vector<EdgeStrength> strength(steps + 1);
    for (int k = 0; k <= steps; ++k) {
      const ViewPose moved = Extended(*pose, focal, rgb.cols, rgb.rows, sign, k * 0.5 * perPixel);
      const ViewFrame f = FrameOfPose(moved, focal, rgb.cols, rgb.rows);
      strength[k] = StrengthOf(rgb, PredictedOutline(shape, moved, f), middle, axis, sign, sideFrom + 1);
    }
    // What the picture's noise makes of an outline where there is no
    // edge: the median of the strengths beyond the fitted end.
    std::vector<double> beyond;
    for (int k = 4; k <= steps; ++k) beyond.push_back(strength[k].end);
    if (beyond.size() < 8) continue;
    std::nth_element(beyond.begin(), beyond.begin() + beyond.size() / 2, beyond.end());
    const double noise = beyond[beyond.size() / 2];
    // The outermost edge that follows the end's whole curve, a peak well
    // above the noise, whose band also stands out beside the object along
    // the sides (a band a quarter as strongly as across its end or more;
    // a floor's edge below a can, as plain beside it as under it, a tenth).
    int outermost = 0;
    for (int k = steps - 1; k >= 4; --k) {
      const EdgeStrength& e = strength[k];
      if (e.end < strength[k - 1].end || e.end < strength[k + 1].end) continue;
      if (e.end > std::max(3 * noise, 0.2 * strength[0].end) && e.side > std::max(3 * noise, 0.25 * e.end)) {
        outermost = k;
        break;
      }
    }
    if (std::getenv("ORBISFOLD_PHOTO_DEBUG"))
      std::fprintf(stderr, "end %d: fitted edge %.1f, noise %.1f, outermost at %d half-pixels (%.1f, sides %.1f)\n",
                   sign, strength[0].end, noise, outermost, strength[outermost].end, strength[outermost].side);
    if (outermost > 0) {
      *pose = Extended(*pose, focal, rgb.cols, rgb.rows, sign, outermost * 0.5 * perPixel);
      frame = FrameOfPose(*pose, focal, rgb.cols, rgb.rows);
    }
  }
}
