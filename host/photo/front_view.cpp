// Step 3: resamples the photo into the orthographic front view the module
// bakes. Every pixel of the front view names a point of the object's
// surface (the module reads column x of a row as the point whose angle
// has the sine (x - middle) / the row's half-width, and a ball's front
// view as the sine of the latitude down it); the fitted camera says where
// the photo shows that point. What the camera cannot see (beyond the sides
// it sees) is transparent.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

namespace {

// The module's half-width of a cone's row, in columns: it narrows
// linearly from the last row to the first by the taper, in whole per cent.
double ModuleRowRadius(int columns, int rows, int row, int taperPercent) {
  const double full = columns / 2.0;
  if (rows < 2) return full;
  const double t = taperPercent / 100.0;
  return full - (full - 2.0 / CV_PI) * t * double(rows - 1 - row) / double(rows - 1);
}

}  // namespace

bool ResampleFrontView(const cv::Mat& rgb, PhotoShape shape, const ViewPose& pose, const ViewFrame& frame,
                       int threads, cv::Mat* front, std::string* error) {
  // The scale of the photo where the object is nearest the camera.
  const double range = cv::norm(frame.centre);
  const double perRadius = frame.focal / std::max(0.5, range - 1.0);
  const bool ball = shape == PhotoShape::Sphere;
  const int width = std::max(2, int(std::lround(2 * perRadius)));
  const int height = std::max(2, int(std::lround((ball ? 2.0 : pose.height) * perRadius)));
  if (double(width) * height > 32767.0 * 32767.0 / 4) {
    *error = "the object is too large a part of the photo to correct";
    return false;
  }
  cv::Mat mapX(height, width, CV_32F), mapY(height, width, CV_32F), seen(height, width, CV_8U);
  // A cup wider at the top is baked upside down (its narrow end first);
  // its rows follow the module's narrowing from the far end.
  const int taper = ball ? 0 : TaperOfTopRatio(pose.topRatio);
  const bool widerTop = pose.topRatio > 1;
  cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
    for (int i = rows.start; i < rows.end; ++i) {
      float* mx = mapX.ptr<float>(i);
      float* my = mapY.ptr<float>(i);
      uint8_t* visible = seen.ptr<uint8_t>(i);
      const double y = pose.height / 2 - (i + 0.5) / height * pose.height;
      const double rowRadius = ball ? 0
                                    : ModuleRowRadius(width, height, widerTop ? height - 1 - i : i, taper);
      const double r = ball ? 0 : RadiusAtHeight(pose, y);
      // The side's slope: the radius changes by this much per unit of height.
      const double slope = ball ? 0 : (RadiusAtHeight(pose, 0.5) - RadiusAtHeight(pose, -0.5));
      for (int j = 0; j < width; ++j) {
        cv::Vec3d q, normal;
        bool inside;
        if (ball) {
          const double x = (j + 0.5) / width * 2 - 1, down = (i + 0.5) / height * 2 - 1;
          const double z2 = 1 - x * x - down * down;
          inside = z2 >= 0;
          q = normal = cv::Vec3d(x, -down, std::sqrt(std::max(0.0, z2)));
        } else {
          const double sine = (j + 0.5 - width / 2.0) / rowRadius;
          inside = std::fabs(sine) <= 1;
          const double cosine = std::sqrt(std::max(0.0, 1 - sine * sine));
          q = cv::Vec3d(r * sine, y, r * cosine);
          normal = cv::Vec3d(sine, -slope, cosine);
        }
        const cv::Vec3d camera = frame.ToCamera(q);
        const bool shown = inside && camera[2] > 0 && frame.Faces(q, normal);
        const cv::Point2d p = frame.Project(camera);
        // remap reads pixel centres at whole numbers.
        mx[j] = shown ? float(p.x - 0.5) : -1e4f;
        my[j] = shown ? float(p.y - 0.5) : -1e4f;
        visible[j] = shown ? 255 : 0;
      }
    }
  });
  const int before = cv::getNumThreads();
  if (threads > 0) cv::setNumThreads(threads);
  cv::Mat colour;
  cv::remap(rgb, colour, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_REPLICATE);
  if (threads > 0) cv::setNumThreads(before);
  cv::Mat planes[4];
  cv::split(colour, planes);
  planes[3] = seen;
  for (int c = 0; c < 3; ++c) planes[c].setTo(0, seen == 0);
  cv::merge(planes, 4, *front);
  return true;
}
