// The pinhole camera and the primitive's outline (photo_steps.h).
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

ViewFrame FrameOfPose(const ViewPose& pose, double focal, int width, int height) {
  ViewFrame frame;
  frame.focal = focal;
  frame.cx = width / 2.0;
  frame.cy = height / 2.0;
  // The view's direction to the object's middle.
  const cv::Vec3d d = cv::normalize(cv::Vec3d((pose.u - frame.cx) / focal, (pose.v - frame.cy) / focal, 1.0));
  // The picture's up, square to that direction, turned by the roll.
  const cv::Vec3d right0 = cv::normalize(d.cross(cv::Vec3d(0, -1, 0)));
  const cv::Vec3d up0 = right0.cross(d);
  const cv::Vec3d right = std::cos(pose.roll) * right0 - std::sin(pose.roll) * up0;
  const cv::Vec3d up = right.cross(d);
  // A camera above the middle looks down on the object: its axis leans
  // back from the picture's up by the elevation.
  frame.ax = right;
  frame.ay = std::cos(pose.elevation) * up - std::sin(pose.elevation) * d;
  frame.az = frame.ax.cross(frame.ay);
  const double range = pose.distance / std::cos(pose.elevation);
  frame.centre = range * d;
  return frame;
}

double RadiusAtHeight(const ViewPose& pose, double y) {
  // The wider end has radius 1.
  const double top = pose.topRatio <= 1 ? pose.topRatio : 1.0;
  const double bottom = pose.topRatio <= 1 ? 1.0 : 1.0 / pose.topRatio;
  const double s = y / pose.height + 0.5;
  return bottom + (top - bottom) * s;
}

std::vector<cv::Point2f> PredictedOutline(PhotoShape shape, const ViewPose& pose, const ViewFrame& frame,
                                          bool endsUnseen) {
  constexpr int kSteps = 90;
  if (endsUnseen && shape != PhotoShape::Sphere) {
    // The side alone, without the end that the camera looks onto: the
    // near half of each rim between the two lines where the view grazes
    // the side, the top one left to right and the bottom one back.
    std::vector<cv::Point2f> outline;
    for (double y : {pose.height / 2, -pose.height / 2}) {
      const double r = RadiusAtHeight(pose, y);
      const double limb = std::acos(std::min(1.0, r / pose.distance));
      for (int k = 0; k <= kSteps / 2; ++k) {
        const double a = (y > 0 ? -limb : limb) + (y > 0 ? 2 : -2) * limb * k / (kSteps / 2);
        const cv::Point2d p = frame.Project(frame.ToCamera({r * std::sin(a), y, r * std::cos(a)}));
        outline.emplace_back(float(p.x), float(p.y));
      }
    }
    return outline;
  }
  std::vector<cv::Point2f> points;
  points.reserve(2 * kSteps);
  if (shape == PhotoShape::Sphere) {
    // The circle where the view grazes the ball: square to the view's
    // direction, nearer the camera than the centre.
    const cv::Vec3d c = frame.centre;
    const double range = cv::norm(c);
    const cv::Vec3d d = c / range;
    const cv::Vec3d middle = c - d / range;
    const double radius = std::sqrt(std::max(0.0, 1.0 - 1.0 / (range * range)));
    const cv::Vec3d e1 = cv::normalize(d.cross(cv::Vec3d(0, 1, 0)));
    const cv::Vec3d e2 = d.cross(e1);
    for (int k = 0; k < kSteps; ++k) {
      const double a = 2 * CV_PI * k / kSteps;
      const cv::Point2d p = frame.Project(middle + radius * (std::cos(a) * e1 + std::sin(a) * e2));
      points.emplace_back(float(p.x), float(p.y));
    }
  } else {
    // A can or cup is convex: its outline is the hull of its two rims.
    for (double y : {-pose.height / 2, pose.height / 2}) {
      const double r = RadiusAtHeight(pose, y);
      for (int k = 0; k < kSteps; ++k) {
        const double a = 2 * CV_PI * k / kSteps;
        const cv::Point2d p = frame.Project(frame.ToCamera({r * std::sin(a), y, r * std::cos(a)}));
        points.emplace_back(float(p.x), float(p.y));
      }
    }
  }
  std::vector<cv::Point2f> hull;
  cv::convexHull(points, hull);
  return hull;
}
