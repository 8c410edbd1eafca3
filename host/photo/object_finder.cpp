// Step 1: finds the object's outline in a cluttered photo. A graph cut
// (OpenCV's GrabCut) separates the object from what surrounds it: the
// picture's border, or all outside the --object box, is taken as the
// background, and the colours of both sides are learnt from the picture
// itself, so a floor, a wall, a second colour of backdrop all count as
// background. The cut works on a reduced copy; the biggest piece is the
// object, its holes filled. Shadows are cut away where they darken the
// background's own colours rather than add new ones.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "host/photo/photo_steps.h"

namespace {

// The border taken for background without --object, of each side.
constexpr double kBorderFraction = 0.02;
// A second piece this large beside the biggest is a second object.
constexpr double kSecondObjectShare = 0.25;
// The smallest object, as a share of the picture.
constexpr double kSmallestObjectShare = 0.002;

// What surrounds the box the object is looked for in: the picture's
// border, or a ring around the --object box.
cv::Rect Surrounding(const cv::Mat& rgb, const cv::Rect& box) {
  const int mx = std::max(8, box.width / 16), my = std::max(8, box.height / 16);
  return cv::Rect(box.x - mx, box.y - my, box.width + 2 * mx, box.height + 2 * my) & cv::Rect(0, 0, rgb.cols, rgb.rows);
}

// The colours of what surrounds the object: the picture's border (or all
// outside the box), in a few clusters.
cv::Mat BackgroundColours(const cv::Mat& rgb, const cv::Rect& box) {
  cv::Mat samples;
  const cv::Rect ring = Surrounding(rgb, box);
  const int stride = std::max(1, int(double(ring.area() - box.area()) / 4000.0));
  for (int y = ring.y; y < ring.y + ring.height; y += 1) {
    const cv::Vec3b* row = rgb.ptr<cv::Vec3b>(y);
    for (int x = ring.x; x < ring.x + ring.width; x += 1) {
      if (box.contains({x, y}) || (x + y) % stride != 0) continue;
      samples.push_back(cv::Mat(cv::Vec3f(row[x][0], row[x][1], row[x][2])).reshape(1, 1));
    }
  }
  cv::Mat labels, centres;
  const int clusters = std::min(6, samples.rows);
  cv::kmeans(samples, clusters, labels, cv::TermCriteria(cv::TermCriteria::COUNT, 10, 0), 2,
             cv::KMEANS_PP_CENTERS, centres);
  return centres;
}

// How unlike the background a colour is: its distance from the nearest
// background colour, where a darker copy of one (a shadow on it) counts
// as that colour.
float Unlikeness(const cv::Vec3f& colour, const cv::Mat& centres) {
  float nearest = 1e9f;
  for (int k = 0; k < centres.rows; ++k) {
    const cv::Vec3f c(centres.at<float>(k, 0), centres.at<float>(k, 1), centres.at<float>(k, 2));
    nearest = std::min(nearest, float(cv::norm(colour - c)));
    // In shadow: the same colour, darker by a factor from 0.25 to 1.
    const float scale = colour.dot(c) / std::max(1.0f, c.dot(c));
    if (scale > 0.25f && scale < 1.0f) nearest = std::min(nearest, 1.5f * float(cv::norm(colour - scale * c)));
  }
  return nearest;
}

// Labels for the graph cut: outside the box background; inside it,
// colours unlike the background probably the object, the rest probably
// background. The object is the piece unlike the background at the box's
// middle (or, with none there, the only sizeable piece): a disc in its
// middle is taken as the object for sure, so the object's colours are learnt
// from the object itself even where the background has them too (a cream
// label on a cream floor). False and a message when there is no such
// piece, or several.
bool SeedLabels(const cv::Mat& rgb, const cv::Rect& box, cv::Mat* labels, std::string* error) {
  const cv::Mat centres = BackgroundColours(rgb, box);
  cv::Mat unlike(rgb.size(), CV_8U, cv::Scalar(0));
  for (int y = box.y; y < box.y + box.height; ++y) {
    const cv::Vec3b* row = rgb.ptr<cv::Vec3b>(y);
    uint8_t* out = unlike.ptr<uint8_t>(y);
    for (int x = box.x; x < box.x + box.width; ++x)
      out[x] = Unlikeness(cv::Vec3f(row[x][0], row[x][1], row[x][2]), centres) > 28.0f ? 255 : 0;
  }
  cv::morphologyEx(unlike, unlike, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));

  if (const char* folder = std::getenv("ORBISFOLD_PHOTO_DEBUG")) {
    if (FILE* file = std::fopen((std::string(folder) + "/unlike.pgm").c_str(), "wb")) {
      std::fprintf(file, "P5\n%d %d\n255\n", unlike.cols, unlike.rows);
      for (int y = 0; y < unlike.rows; ++y) std::fwrite(unlike.ptr(y), 1, size_t(unlike.cols), file);
      std::fclose(file);
    }
  }
  // The parts of one object are one piece: the prints of a label between
  // stretches of the background's colour are joined across a gap of up to
  // a tenth of the picture.
  cv::Mat joined;
  const int gap = std::max(3, std::min(box.width, box.height) / 10) | 1;
  cv::morphologyEx(unlike, joined, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(gap, gap)));
  cv::Mat pieces, stats, centroids;
  const int count = cv::connectedComponentsWithStats(joined, pieces, stats, centroids, 8);
  const double smallest = kSmallestObjectShare * double(box.area());
  std::vector<int> sizeable;
  for (int k = 1; k < count; ++k)
    if (stats.at<int>(k, cv::CC_STAT_AREA) >= smallest) sizeable.push_back(k);
  const cv::Point middle(box.x + box.width / 2, box.y + box.height / 2);
  int chosen = pieces.at<int>(middle);
  if (chosen == 0 || stats.at<int>(chosen, cv::CC_STAT_AREA) < smallest) {
    // A middle of the background's colour inside a piece's box: the
    // object's own part of that colour (a label's cream among its prints).
    chosen = 0;
    for (int k : sizeable) {
      const cv::Rect bounds(stats.at<int>(k, cv::CC_STAT_LEFT), stats.at<int>(k, cv::CC_STAT_TOP),
                            stats.at<int>(k, cv::CC_STAT_WIDTH), stats.at<int>(k, cv::CC_STAT_HEIGHT));
      if (bounds.contains(middle) &&
          (chosen == 0 || stats.at<int>(k, cv::CC_STAT_AREA) > stats.at<int>(chosen, cv::CC_STAT_AREA)))
        chosen = k;
    }
  }
  if (chosen == 0) {
    if (sizeable.size() > 1) {
      *error = "several objects found in the photo, and none in its middle: give --object WxH+X+Y, a box "
               "around the one to bake";
      return false;
    }
    if (sizeable.empty()) {
      *error = "no object found in the photo: take it with the object in the middle of the picture and a "
               "background of another colour, or give --object WxH+X+Y, a box around the object";
      return false;
    }
    chosen = sizeable.front();
  }
  labels->create(rgb.size(), CV_8U);
  labels->setTo(cv::GC_BGD);
  (*labels)(box).setTo(cv::GC_PR_BGD);
  labels->setTo(cv::GC_PR_FGD, unlike);
  for (int k : sizeable) {
    if (k != chosen && stats.at<int>(k, cv::CC_STAT_AREA) > kSecondObjectShare * stats.at<int>(chosen, cv::CC_STAT_AREA)) {
      *error = "several objects found in the photo, not one: give --object WxH+X+Y, a box around the one to bake";
      return false;
    }
  }
  // The object is convex: the hull of the parts unlike the background is
  // the object's probably (a label's cream between its bands, though a
  // floor has that colour too), and its inner part surely. Elsewhere the
  // background's colours stay probably background (were they all taken
  // for the object, a floor of the label's colour would be learnt as the
  // object's).
  const cv::Rect bounds(stats.at<int>(chosen, cv::CC_STAT_LEFT), stats.at<int>(chosen, cv::CC_STAT_TOP),
                        stats.at<int>(chosen, cv::CC_STAT_WIDTH), stats.at<int>(chosen, cv::CC_STAT_HEIGHT));
  std::vector<cv::Point> parts, hull;
  cv::findNonZero(unlike & (pieces == chosen), parts);
  cv::convexHull(parts, hull);
  cv::Mat inside(rgb.size(), CV_8U, cv::Scalar(0));
  cv::fillConvexPoly(inside, hull, cv::Scalar(255));
  labels->setTo(cv::GC_PR_FGD, inside);
  const int inset = std::max(1, std::min(bounds.width, bounds.height) / 8) | 1;
  cv::erode(inside, inside, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * inset + 1, 2 * inset + 1)));
  labels->setTo(cv::GC_FGD, inside);
  const cv::Point centre(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
  const int radius = std::max(2, std::min(bounds.width, bounds.height) / 6);
  cv::circle(*labels, centre, radius, cv::Scalar(cv::GC_FGD), cv::FILLED);
  // Far from the piece is background for sure: a floor's tiles of the
  // object's colours beside it stay the floor's.
  const int mx = std::max(3, bounds.width / 12), my = std::max(3, bounds.height / 12);
  const cv::Rect near = cv::Rect(bounds.x - mx, bounds.y - my, bounds.width + 2 * mx, bounds.height + 2 * my) & box;
  cv::Mat far(rgb.size(), CV_8U, cv::Scalar(255));
  far(near).setTo(0);
  labels->setTo(cv::GC_BGD, far);
  return true;
}

std::string SideName(int side) {
  static const char* const kNames[] = {"left", "top", "right", "bottom"};
  return kNames[side];
}

// The side of the picture that an object crosses, or -1. Each border
// strip is held against the colours of the other three: a background,
// however many colours it has, shows each of them on more than one side,
// while an object cut by the frame brings colours to one side that the
// others lack, along a stretch of it.
int CrossedSide(const cv::Mat& rgb, const cv::Rect& box) {
  const cv::Rect o = Surrounding(rgb, box);
  const cv::Rect strips[4] = {cv::Rect(o.x, o.y, box.x - o.x, o.height), cv::Rect(o.x, o.y, o.width, box.y - o.y),
                              cv::Rect(box.x + box.width, o.y, o.x + o.width - box.x - box.width, o.height),
                              cv::Rect(o.x, box.y + box.height, o.width, o.y + o.height - box.y - box.height)};
  for (const cv::Rect& strip : strips)
    if (strip.width < 1 || strip.height < 1) return -1;  // a box at the picture's edge: the cut tells
  for (int side = 0; side < 4; ++side) {
    cv::Mat samples;
    for (int other = 0; other < 4; ++other) {
      if (other == side) continue;
      const cv::Mat strip = rgb(strips[other]);
      const int stride = std::max(1, int(strip.total() / 3000));
      for (size_t i = 0; i < strip.total(); i += stride) {
        const cv::Vec3b c = strip.at<cv::Vec3b>(int(i / strip.cols), int(i % strip.cols));
        samples.push_back(cv::Mat(cv::Vec3f(c[0], c[1], c[2])).reshape(1, 1));
      }
    }
    cv::Mat labels, centres;
    cv::kmeans(samples, std::min(8, samples.rows), labels, cv::TermCriteria(cv::TermCriteria::COUNT, 10, 0), 2,
               cv::KMEANS_PP_CENTERS, centres);
    // The longest stretch along the side where the strip's colours are
    // unlike the other sides'.
    const cv::Mat strip = rgb(strips[side]);
    const bool across = side == 1 || side == 3;  // a strip along the top or the bottom
    const int length = across ? strip.cols : strip.rows, depth = across ? strip.rows : strip.cols;
    int run = 0, longest = 0;
    for (int t = 0; t < length; ++t) {
      int unlike = 0;
      for (int d = 0; d < depth; ++d) {
        const cv::Vec3b c = across ? strip.at<cv::Vec3b>(d, t) : strip.at<cv::Vec3b>(t, d);
        unlike += Unlikeness(cv::Vec3f(c[0], c[1], c[2]), centres) > 28.0f;
      }
      run = 2 * unlike > depth ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest > length / 25) return side;
  }
  return -1;
}

}  // namespace

bool FindObjectOutline(const cv::Mat& rgb, const PixelBox& seed, cv::Mat* mask, std::string* error,
                       ObjectVerdict* verdict) {
  ObjectVerdict unused;
  if (!verdict) verdict = &unused;
  *verdict = ObjectVerdict::NotOne;
  const double scale = std::min(1.0, double(kFinderSide) / std::max(rgb.cols, rgb.rows));
  cv::Mat small;
  if (scale < 1.0)
    cv::resize(rgb, small, cv::Size(), scale, scale, cv::INTER_AREA);
  else
    small = rgb;

  cv::Rect box;
  if (seed.width > 0) {
    box = cv::Rect(int(std::floor(seed.x * scale)), int(std::floor(seed.y * scale)),
                   int(std::ceil(seed.width * scale)), int(std::ceil(seed.height * scale)));
    box &= cv::Rect(0, 0, small.cols, small.rows);
  } else {
    const int mx = std::max(2, int(small.cols * kBorderFraction)), my = std::max(2, int(small.rows * kBorderFraction));
    box = cv::Rect(mx, my, small.cols - 2 * mx, small.rows - 2 * my);
  }
  if (box.width < 8 || box.height < 8) {
    *error = "the picture is too small to find an object in";
    *verdict = ObjectVerdict::TooSmall;
    return false;
  }

  if (const int side = CrossedSide(small, box); side >= 0) {
    *error = "the object touches the " + SideName(side) + " edge of the " +
             (seed.width > 0 ? std::string("--object box: give a box with room around the object")
                             : std::string("picture: take the photo with the whole object in it, or give "
                                           "--object WxH+X+Y, a box around the object"));
    *verdict = ObjectVerdict::CutByFrame;
    return false;
  }
  cv::Mat labels, bgModel, fgModel;
  if (!SeedLabels(small, box, &labels, error)) return false;
  // The cut runs only where the object may be (with a rim of the sure
  // background around it to learn the background's colours there): all
  // else is background already.
  cv::Rect near = cv::boundingRect(labels != cv::GC_BGD);
  // A rim wide enough that the background's own colours outnumber the
  // object's parts that look like them.
  const int rim = std::max(8, std::max(near.width, near.height) / 3);
  near = cv::Rect(near.x - rim, near.y - rim, near.width + 2 * rim, near.height + 2 * rim) &
         cv::Rect(0, 0, small.cols, small.rows);
  cv::Mat nearLabels = labels(near).clone();
  cv::grabCut(small(near), nearLabels, cv::Rect(), bgModel, fgModel, 4, cv::GC_INIT_WITH_MASK);
  nearLabels.copyTo(labels(near));
  cv::Mat found = (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);
  // Specks and threads of a cut are no object.
  cv::morphologyEx(found, found, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));

  if (const char* folder = std::getenv("ORBISFOLD_PHOTO_DEBUG")) {
    // The cut as it came, over the reduced photo, for a look at a refusal.
    cv::Mat seen = small.clone();
    seen.setTo(cv::Scalar(255, 0, 255), found == 0);
    if (FILE* file = std::fopen((std::string(folder) + "/cut.ppm").c_str(), "wb")) {
      std::fprintf(file, "P6\n%d %d\n255\n", seen.cols, seen.rows);
      for (int y = 0; y < seen.rows; ++y) std::fwrite(seen.ptr(y), 1, size_t(seen.cols) * 3, file);
      std::fclose(file);
    }
  }
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(found, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  std::vector<double> areas;
  for (const auto& contour : contours) areas.push_back(cv::contourArea(contour));
  const auto biggest = std::max_element(areas.begin(), areas.end());
  const std::string tryBox = "give --object WxH+X+Y, a box around the object";
  if (biggest == areas.end() || *biggest < kSmallestObjectShare * box.area()) {
    *error = "no object found in the photo: take it with the object in the middle of the picture, or " + tryBox;
    return false;
  }
  const size_t index = size_t(biggest - areas.begin());
  for (size_t i = 0; i < areas.size(); ++i) {
    if (i != index && areas[i] > kSecondObjectShare * *biggest) {
      *error = "several objects found in the photo, not one: give --object WxH+X+Y, a box around the one to bake";
      return false;
    }
  }
  // An object the frame cuts reaches the edge of the box the cut had.
  const cv::Rect bounds = cv::boundingRect(contours[index]);
  const int sides[4] = {bounds.x - box.x, bounds.y - box.y, box.x + box.width - (bounds.x + bounds.width),
                        box.y + box.height - (bounds.y + bounds.height)};
  for (int side = 0; side < 4; ++side) {
    if (sides[side] <= 1) {
      *error = "the object touches the " + SideName(side) + " edge of the " +
               (seed.width > 0 ? std::string("--object box: give a box with room around the object")
                               : std::string("picture: take the photo with the whole object in it, or ") + tryBox);
      *verdict = ObjectVerdict::CutByFrame;
      return false;
    }
  }

  // The outline at the photo's size, holes filled; thin wedges of the
  // floor that the cut left on the object (where far tiles meet its side)
  // are opened away at a scale of the object's own.
  cv::Mat outline(small.size(), CV_8U, cv::Scalar(0));
  cv::drawContours(outline, contours, int(index), cv::Scalar(255), cv::FILLED);
  const int opening = std::max(3, std::min(bounds.width, bounds.height) / 12) | 1;
  cv::morphologyEx(outline, outline, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(opening, opening)));
  if (scale < 1.0) {
    cv::resize(outline, *mask, rgb.size(), 0, 0, cv::INTER_LINEAR);
    cv::threshold(*mask, *mask, 127, 255, cv::THRESH_BINARY);
  } else {
    *mask = outline;
  }
  *verdict = ObjectVerdict::Found;
  return true;
}
