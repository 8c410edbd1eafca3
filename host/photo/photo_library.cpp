// The photo library's table: the steps of photo_steps.h put together.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "host/photo/pad_unseen.h"
#include "host/photo/photo_steps.h"

namespace {

// ORBISFOLD_PHOTO_DEBUG=FOLDER writes the outline found over the photo and
// the front view there, as PPM files, to see what a fit went by.
void WriteDebugPictures(const cv::Mat& rgb, const cv::Mat& mask, const std::vector<cv::Point2f>& predicted,
                        const cv::Mat& front) {
  const char* folder = std::getenv("ORBISFOLD_PHOTO_DEBUG");
  // An empty value counts as unset here, so no picture is written.
  if (!folder || !*folder) return;
  // Takes pictures of three bytes a pixel only. Rows go out one at a time, because a cv::Mat may
  // keep spare bytes after each row that a PPM must not contain. A file that cannot be opened is
  // skipped, so debugging never fails a correction.
  auto write = [&](const std::string& name, const cv::Mat& picture) {
    FILE* file = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.cols, picture.rows);
    for (int y = 0; y < picture.rows; ++y) std::fwrite(picture.ptr(y), 1, size_t(picture.cols) * 3, file);
    std::fclose(file);
  };
  cv::Mat overlay = rgb.clone();
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  cv::drawContours(overlay, contours, -1, cv::Scalar(255, 0, 255), 1);
  std::vector<cv::Point> hull;
  for (const cv::Point2f& p : predicted) hull.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
  cv::polylines(overlay, hull, true, cv::Scalar(0, 255, 0), 1);
  write("outline.ppm", overlay);
  cv::Mat flat;
  cv::cvtColor(front, flat, cv::COLOR_RGBA2RGB);
  write("front.ppm", flat);
}

// The picture's colour planes as three (a gray picture's repeated), in
// place where it has just three.
cv::Mat ColourPlanes(const Document& photo) {
  // A header over the document's own pixels, not a copy. A picture of exactly three planes is
  // returned as this view, so the document must outlive the result and nobody may write through
  // it.
  cv::Mat stored(photo.height, photo.width, CV_8UC(photo.planes()),
                 const_cast<uint8_t*>(photo.pixels.data()), photo.rowBytes());
  cv::Mat rgb;
  if (photo.colorPlanes == 1) {
    cv::Mat gray;
    cv::extractChannel(stored, gray, 0);
    cv::cvtColor(gray, rgb, cv::COLOR_GRAY2RGB);
  } else if (photo.planes() == 3) {
    rgb = stored;
  } else {
    // Pairs of source and destination channel: 0 to 0, 1 to 1, 2 to 2, so a fourth plane is left
    // behind. mixChannels does not allocate its output, hence the create before it.
    const int pairs[] = {0, 0, 1, 1, 2, 2};
    rgb.create(stored.size(), CV_8UC3);
    cv::mixChannels(&stored, 1, &rgb, 1, pairs, 3);
  }
  return rgb;
}

// Runs outline, pose fit, resampling and padding in that order, each step fed by the one before.
// The view is written only once the steps that can refuse have passed, so a refusal leaves it as
// it was.
bool CorrectPhoto(const Document& photo, const PhotoRequest& request, PhotoView* view, PhotoOutline* outline,
                  std::string* error) {
  try {
    if (photo.imageMode != plugInModeRGBColor && photo.imageMode != plugInModeGrayScale) {
      *error = "--photo takes colour or gray photos, not this picture's mode";
      return false;
    }
    const cv::Mat rgb = ColourPlanes(photo);
    cv::Mat mask;
    if (!FindObjectOutline(rgb, request.object, &mask, error)) return false;
    ViewPose pose;
    double fitError = 0;
    // 240 is a target, not an exact count: the contour is walked in whole steps, so one of 1000
    // pixels is taken every 4th and gives 250 points.
    if (!FitView(request.shape, rgb, mask, OutlinePoints(rgb, mask, 240), request, &pose, &fitError, error)) return false;
    // Works on the fitted pose in place, so it has to come before the frame and the front view are
    // derived from that pose. fitError still holds what the fit itself reported.
    ReachOutermostEnds(rgb, request.shape, request.focalPixels, &pose);
    if (std::getenv("ORBISFOLD_PHOTO_DEBUG"))
      std::fprintf(stderr, "pose: u %.2f v %.2f distance %.4f elevation %.3f roll %.3f height %.4f ratio %.4f rms %.3f\n",
                   pose.u, pose.v, pose.distance, pose.elevation * 180 / CV_PI, pose.roll * 180 / CV_PI, pose.height,
                   pose.topRatio, fitError);
    const ViewFrame frame = FrameOfPose(pose, request.focalPixels, rgb.cols, rgb.rows);
    cv::Mat front;
    if (!ResampleFrontView(rgb, request.shape, pose, frame, request.threads, &front, error)) return false;
    if (request.evenLight) EvenOutLight(&front);
    WriteDebugPictures(rgb, mask, PredictedOutline(request.shape, pose, frame), front);

    Document& out = view->front;
    // Clears whatever a reused view held before, so no field of an earlier picture survives.
    out = Document{};
    out.width = front.cols;
    out.height = front.rows;
    out.imageMode = plugInModeRGBColor;
    out.colorPlanes = 3;
    out.hasTransparency = true;
    // Three colours and alpha, packed without gaps between rows. The size_t comes first so that
    // the product is not computed in int.
    out.pixels.resize(size_t(front.cols) * front.rows * 4);
    for (int y = 0; y < front.rows; ++y)
      std::copy(front.ptr<uint8_t>(y), front.ptr<uint8_t>(y) + size_t(front.cols) * 4,
                out.pixels.data() + size_t(y) * front.cols * 4);
    std::copy(photo.backColor, photo.backColor + 4, out.backColor);
    // The module's resampling mixes the colours of neighbouring pixels
    // whatever their alpha: what the photo does not show carries the
    // colour of the nearest pixel it shows, so that no black is pulled
    // into the edge of what is seen (a ball's rim, darkened by it, lost
    // 5 dB seen from above).
    PadUnseen(&out);

    PhotoEstimate& e = view->estimate;
    e.distance = pose.distance;
    e.elevation = pose.elevation * 180 / CV_PI;
    e.roll = pose.roll * 180 / CV_PI;
    e.height = pose.height;
    // Only a cone has a fitted ratio worth reporting; other shapes report 1.
    e.topRatio = request.shape == PhotoShape::Cone ? pose.topRatio : 1.0;
    e.fitError = fitError;
    const cv::Rect box = cv::boundingRect(mask);
    e.outline = PixelBox{box.width, box.height, box.x, box.y};
    // The outline is optional. The mask owns its whole allocation, so its rows lie without gaps
    // and the range copied is width times height bytes, each 0 or 255.
    if (outline) {
      outline->width = mask.cols;
      outline->height = mask.rows;
      outline->mask.assign(mask.datastart, mask.dataend);
    }
    return true;
  } catch (const cv::Exception& exception) {
    *error = std::string("the photo could not be corrected: ") + exception.what();
    return false;
  }
}

bool BakeAround(const std::vector<const Document*>& textures, Document* whole, std::vector<double>* turns,
                std::vector<std::string>* notes, std::string* error) {
  try {
    return BakeAroundTextures(textures, whole, turns, notes, error);
  } catch (const cv::Exception& exception) {
    *error = std::string("the photos could not be joined: ") + exception.what();
    return false;
  }
}

// Searches with an empty seed box, so the picture's border serves as background. The box is
// written only when the verdict is Found; a wrong mode or an OpenCV exception comes back as NotOne
// with a message.
ObjectVerdict FindObjectBox(const Document& picture, PixelBox* box, std::string* error) {
  try {
    if (picture.imageMode != plugInModeRGBColor && picture.imageMode != plugInModeGrayScale) {
      *error = "the object finder takes colour or gray pictures";
      return ObjectVerdict::NotOne;
    }
    cv::Mat mask;
    ObjectVerdict verdict = ObjectVerdict::NotOne;
    if (!FindObjectOutline(ColourPlanes(picture), PixelBox{}, &mask, error, &verdict)) return verdict;
    const cv::Rect found = cv::boundingRect(mask);
    *box = PixelBox{found.width, found.height, found.x, found.y};
    return ObjectVerdict::Found;
  } catch (const cv::Exception& exception) {
    *error = std::string("the object could not be found: ") + exception.what();
    return ObjectVerdict::NotOne;
  }
}

// Filled by position, so the entries must stay in the order of PhotoLibrary's fields.
const PhotoLibrary kLibrary = {kPhotoLibraryVersion, CorrectPhoto, BakeAround, FindObjectBox};

}  // namespace

// C linkage keeps the symbol's name unmangled and default visibility keeps it exported, so it can
// be looked up by name. The table is static: callers must not free it.
extern "C" __attribute__((visibility("default"))) const PhotoLibrary* OrbisfoldPhotoLibrary() { return &kLibrary; }
