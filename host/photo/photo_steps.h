// The steps of the photo library and the geometry they share: a pinhole
// camera looking at a primitive that stands upright in the picture.
//
// Camera coordinates are the picture's: x to the right, y down, z along
// the view; a point (X, Y, Z) is seen at (f X / Z + cx, f Y / Z + cy) with
// the principal point (cx, cy) in the middle of the picture. The object's
// own frame has its axis as y (up), z the horizontal direction from the
// axis to the camera, x to the right; lengths are in radii of the object's
// wider end (of the bottom for a cup narrower at the top).
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "host/photo/photo_library.h"

// Where the object stands as the fit sees it.
struct ViewPose {
  double u = 0, v = 0;        // where the object's middle is seen, pixels
  double distance = 7;        // of the camera from the axis, radii
  double elevation = 0;       // radians above the middle
  double roll = 0;            // radians, the axis leaning clockwise in the picture
  double height = 2.4;        // radii (cans and cups)
  double topRatio = 1;        // top radius over bottom radius
};

// The camera and the object's frame in camera coordinates.
struct ViewFrame {
  double focal = 0, cx = 0, cy = 0;
  cv::Vec3d centre;  // the object's middle
  cv::Vec3d ax, ay, az;

  cv::Vec3d ToCamera(const cv::Vec3d& q) const { return centre + q[0] * ax + q[1] * ay + q[2] * az; }
  cv::Point2d Project(const cv::Vec3d& camera) const {
    return {focal * camera[0] / camera[2] + cx, focal * camera[1] / camera[2] + cy};
  }
  // Whether a surface point with the outward normal (object frame) faces
  // the camera.
  bool Faces(const cv::Vec3d& q, const cv::Vec3d& normal) const {
    const cv::Vec3d n = normal[0] * ax + normal[1] * ay + normal[2] * az;
    return n.dot(-ToCamera(q)) > 0;
  }
};

ViewFrame FrameOfPose(const ViewPose& pose, double focal, int width, int height);

// The radius of a can's or cup's side at height y (y from -height/2 at the
// bottom to +height/2 at the top).
double RadiusAtHeight(const ViewPose& pose, double y);

// The outline the primitive would have in the picture: a convex polygon;
// with `endsUnseen`, that of a can's or cup's side alone, as a finder sees
// it when the end the camera looks onto has the background's colour.
std::vector<cv::Point2f> PredictedOutline(PhotoShape shape, const ViewPose& pose, const ViewFrame& frame,
                                          bool endsUnseen = false);

// The longer side of the reduced copy the finder works on: enough for an
// outline within a pixel or two of the photo's in a phone picture, fast
// enough for a second.
constexpr int kFinderSide = 1024;

// Step 1: the object's outline in the photo (a filled mask, 255 inside).
// `seed` with a width of 0 seeds by the middle of the picture. False and a
// message that says what to try.
// `verdict` says which way the finder ended.
bool FindObjectOutline(const cv::Mat& rgb, const PixelBox& seed, cv::Mat* mask, std::string* error,
                       ObjectVerdict* verdict = nullptr);

// About `count` points spread evenly along the outline of `mask`, each
// moved onto the photo's edge nearby to a fraction of a pixel
// (outline_edges.cpp).
std::vector<cv::Point2f> OutlinePoints(const cv::Mat& rgb, const cv::Mat& mask, int count);

// At each of the points `at`, the strongest edge along its normal within
// `reach` pixels, to a fraction of a pixel; where there is none, no point
// (outline_edges.cpp).
std::vector<cv::Point2f> EdgePointsAcross(const cv::Mat& rgb, const std::vector<cv::Point2f>& at,
                                          const std::vector<cv::Point2f>& normals, double reach);

// Step 2: the pose that best explains the outline (its points, and the
// mask they come from) and, for a can or a cup seen from above its top or
// below its bottom, the near half of that end's rim on the photo. Values
// the request gives are kept as given.
bool FitView(PhotoShape shape, const cv::Mat& rgb, const cv::Mat& mask, const std::vector<cv::Point2f>& outline,
             const PhotoRequest& request, ViewPose* pose, double* fitError, std::string* error);

// After the fit: moves each end of a can or a cup out to the outermost
// edge beyond it that follows the end's whole curve, as a band printed
// close to the background's colour leaves it outside the outline found.
void ReachOutermostEnds(const cv::Mat& rgb, PhotoShape shape, double focal, ViewPose* pose);

// Step 3: the orthographic front view of the object, RGBA, at the photo's
// resolution in the middle of the object.
bool ResampleFrontView(const cv::Mat& rgb, PhotoShape shape, const ViewPose& pose, const ViewFrame& frame,
                       int threads, cv::Mat* front, std::string* error);

// Optional: divides a smooth shading out of the visible part of a front
// view (the lamp's fall-off across the object).
void EvenOutLight(cv::Mat* front);

// Textures baked from front views of one object turned between shots, in
// one texture all the way round (around.cpp).
bool BakeAroundTextures(const std::vector<const Document*>& textures, Document* whole, std::vector<double>* turns,
                        std::vector<std::string>* notes, std::string* error);
