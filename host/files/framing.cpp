#include "host/files/framing.h"
#include "host/files/photo_library_loader.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A picture's name in messages; "-" is standard input.
std::string Shown(const std::string& name) { return name == "-" ? "standard input" : Quoted(name); }

bool ParseCount(const std::string& text, size_t* position, int32_t* value) {
  size_t end = *position;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == *position || end - *position > 9) return false;
  *value = int32_t(std::strtol(text.substr(*position, end - *position).c_str(), nullptr, 10));
  *position = end;
  return true;
}

bool BoxInside(const PixelBox& box, const Document& document) {
  return box.width > 0 && box.height > 0 && int64_t(box.x) + box.width <= document.width &&
         int64_t(box.y) + box.height <= document.height;
}

std::string SizeText(const Document& document) {
  return std::to_string(document.width) + " x " + std::to_string(document.height);
}

}  // namespace

bool ParsePixelBox(const std::string& text, PixelBox* box, std::string* error) {
  PixelBox parsed;
  size_t position = 0;
  bool good = ParseCount(text, &position, &parsed.width) && position < text.size() &&
              (text[position] == 'x' || text[position] == 'X');
  if (good) {
    ++position;
    good = ParseCount(text, &position, &parsed.height);
  }
  if (good && position < text.size()) {
    good = text[position] == '+' && (++position, ParseCount(text, &position, &parsed.x)) &&
           position < text.size() && text[position] == '+' &&
           (++position, ParseCount(text, &position, &parsed.y)) && position == text.size();
  }
  if (!good) {
    *error = Quoted(text) + " is not a box: give WIDTHxHEIGHT+X+Y in pixels, e.g. 400x300+20+10";
    return false;
  }
  if (parsed.width == 0 || parsed.height == 0) {
    *error = "the box " + Quoted(text) + " is empty";
    return false;
  }
  *box = parsed;
  return true;
}

std::string PixelBoxText(const PixelBox& box) {
  return std::to_string(box.width) + "x" + std::to_string(box.height) + "+" + std::to_string(box.x) + "+" +
         std::to_string(box.y);
}

bool CheckFramingOptions(const FramingOptions& o, std::string* error) {
  if (!o.select.empty() && o.worldMap) {
    *error = "--select keeps the rest of the picture, and --world-map makes a new canvas: give one of them";
    return false;
  }
  return true;
}



// The --photo finder's verdict on a picture without a backdrop; without
// the photo library, nothing to add to today's rule.
ObjectVerdict FindObjectOnBusyBackground(const Document& document, PixelBox* box, std::string* said) {
  std::string error;
  const PhotoLibrary* library = LoadPhotoLibrary(&error);
  if (!library) return ObjectVerdict::TooSmall;
  const ObjectVerdict verdict = library->findObjectBox(document, box, &error);
  // The finder's own advice names --object; here it is said in full.
  *said = error.substr(0, error.find(':'));
  return verdict;
}

bool FramePicture(const FramingOptions& o, const std::string& name, Document* document,
                  std::vector<std::string>* notes, bool* usage, std::string* error) {
  *usage = false;
  PixelBox box;
  if (!o.crop.empty()) {
    if (!ParsePixelBox(o.crop, &box, error)) return *usage = true, false;
    if (!BoxInside(box, *document)) {
      *error = "--crop " + o.crop + " reaches beyond " + Shown(name) + " (" + SizeText(*document) + " pixels)";
      return *usage = true, false;
    }
    if (!CutPixels(box, document, error)) return false;
  } else if (o.autoCrop) {
    std::string how;
    if (!FindObjectPixelBox(*document, o.fuzz ? *o.fuzz : kDefaultFuzzPercent, &box, &how, error)) {
      *error = "--auto-crop on " + Shown(name) + ": " + *error;
      return false;
    }
    // Without a backdrop (the corners differ), the object finder of --photo
    // looks for the one object on whatever surrounds it; an object it
    // finds cut by the frame fills the picture.
    PixelBox found;
    std::string finding;
    const bool noBackdrop = how.size() >= std::strlen(kNoBackdrop) &&
                            how.compare(how.size() - std::strlen(kNoBackdrop), std::string::npos, kNoBackdrop) == 0;
    const ObjectVerdict verdict =
        noBackdrop ? FindObjectOnBusyBackground(*document, &found, &finding) : ObjectVerdict::Found;
    if (verdict == ObjectVerdict::NotOne) {
      *error = "--auto-crop on " + Quoted(name) + ": " + how + ", and " + finding +
               "; give the box with --crop WxH+X+Y, or bake the photo with --photo (and --object "
               "WxH+X+Y around the object)";
      return false;
    }
    if (verdict == ObjectVerdict::Found && found.width > 0) {
      box = found;
      how = "the object's outline";
    }
    if (box.width == document->width && box.height == document->height) {
      notes->push_back("auto-crop: the object fills " + Shown(name) + " (" + PixelBoxText(box) + ", " + how +
                       "), nothing to crop");
    } else {
      notes->push_back("auto-crop: " + PixelBoxText(box) + " of " + Shown(name) + " (from " + how + ")");
      if (!CutPixels(box, document, error)) return false;
    }
  }
  if (!o.select.empty()) {
    if (!ParsePixelBox(o.select, &box, error)) return *usage = true, false;
    if (!BoxInside(box, *document)) {
      *error = "--select " + o.select + " reaches beyond " + Shown(name) + " (" + SizeText(*document) +
               " pixels)";
      return *usage = true, false;
    }
    if (!SelectPixelBox(box, document, error)) return false;
  }
  if (o.scale) {
    const int64_t width = std::llround(double(document->width) * *o.scale);
    const int64_t height = std::llround(double(document->height) * *o.scale);
    if (!ResizePixels(int32_t(std::min<int64_t>(width, INT32_MAX)), int32_t(std::min<int64_t>(height, INT32_MAX)),
                  document, error)) {
      *error = "--scale: " + *error;
      return false;
    }
  } else if (!o.size.empty()) {
    if (!ParsePixelBox(o.size, &box, error)) return *usage = true, false;
    if (!ResizePixels(box.width, box.height, document, error)) {
      *error = "--size: " + *error;
      return *usage = true, false;
    }
  }
  return true;
}


bool ApplyOrientation(int orientation, Document* document, std::string* error) {
  return ReorientPixels(orientation, document, error);
}

bool PlaceOnWorldMap(Document* document, std::string* error) {
  if (!WidenToWorldMap(document, error)) {
    *error = "--world-map: " + *error;
    return false;
  }
  return true;
}
