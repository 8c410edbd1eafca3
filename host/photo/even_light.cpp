// Optional step: divides out a smooth shading across the object, as a
// lamp on one side leaves it. The shading is the brightness blurred far
// wider than the label's print (a quarter of the view), over the visible
// part only; each pixel is divided by it and the whole scaled back to the
// view's mean brightness, so a label printed darker on one side stays so
// at that scale and finer.
#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

void EvenOutLight(cv::Mat* front) {
  cv::Mat planes[4];
  cv::split(*front, planes);
  cv::Mat visible;
  planes[3].convertTo(visible, CV_32F, 1.0 / 255);
  cv::Mat brightness = cv::Mat::zeros(front->size(), CV_32F);
  for (int c = 0; c < 3; ++c) {
    cv::Mat plane;
    planes[c].convertTo(plane, CV_32F);
    brightness += plane / 3;
  }
  const double sigma = std::max(front->cols, front->rows) / 4.0;
  cv::Mat weighted, weights;
  cv::GaussianBlur(brightness.mul(visible), weighted, cv::Size(), sigma);
  cv::GaussianBlur(visible, weights, cv::Size(), sigma);
  cv::Mat shading = weighted / cv::max(weights, 1e-3);
  const double mean = cv::mean(brightness, planes[3])[0];
  cv::Mat gain = mean / cv::max(shading, 1.0);
  for (int c = 0; c < 3; ++c) {
    cv::Mat plane;
    planes[c].convertTo(plane, CV_32F);
    plane = plane.mul(gain);
    plane.convertTo(planes[c], CV_8U);
    planes[c].setTo(0, planes[3] == 0);
  }
  cv::merge(planes, 4, *front);
}
