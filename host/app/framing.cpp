#include "host/app/framing.h"
#include "host/app/photo_library_loader.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A picture's name in messages; "-" is standard input.
std::string Shown(const std::string& name) { return name == "-" ? "standard input" : Quoted(name); }

// Reads a run of digits at `position` and moves past it; on failure neither output changes. No
// sign is accepted, so a value is never negative.
bool ParseCount(const std::string& text, size_t* position, int32_t* value) {
  size_t end = *position;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Nine digits at most keep the value at 999999999 or less, which fits int32_t.
  if (end == *position || end - *position > 9) return false;
  *value = int32_t(std::strtol(text.substr(*position, end - *position).c_str(), nullptr, 10));
  *position = end;
  return true;
}

// Negative offsets are not tested here: boxes come from ParsePixelBox, which cannot produce them.
bool BoxInside(const PixelBox& box, const Document& document) {
  return box.width > 0 && box.height > 0 && int64_t(box.x) + box.width <= document.width &&
         int64_t(box.y) + box.height <= document.height;
}

std::string SizeText(const Document& document) {
  return std::to_string(document.width) + " x " + std::to_string(document.height);
}

}  // namespace

// Works on a local copy, so `box` is written only when the whole text is good.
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
    // Each comma expression steps over the '+' before reading the number after it. In
    // "400x300+20+10" the position goes from 7 to 10 and then to 13, the end of the text.
    // "400x300+20" is refused because the text ends where the second '+' must stand.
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

// The parser keeps pointers into `o`, so it must stay alive and in place until the command line
// has been parsed.
void AddFramingOptions(CLI::App* bake, FramingOptions* o) {
  // A CLI11 validator accepts by returning an empty string; other text is the message shown to the
  // user. The parsed box is dropped, since only the text is stored.
  const auto boxCheck = CLI::Validator(
      [](std::string& text) {
        PixelBox box;
        std::string error;
        return ParsePixelBox(text, &box, &error) ? std::string() : error;
      },
      "WxH+X+Y");
  CLI::Option* crop =
      bake->add_option("--crop", o->crop,
                       "Bake only this box of the picture (WIDTHxHEIGHT+X+Y in pixels); the texture has "
                       "the box's size")
          ->check(boxCheck)
          ->group("Framing");
  CLI::Option* autoCrop =
      bake->add_flag("--auto-crop", o->autoCrop,
                     "Crop to the object: its box is found from the transparency plane or, without "
                     "one, from a uniform background, and printed")
          ->group("Framing");
  bake->add_option_function<std::string>(
          "--fuzz",
          [o](const std::string& text) {
            // The validator below runs before this function, so the text has already been read as
            // a number with at most one '%' after it.
            std::string number = text;
            if (!number.empty() && number.back() == '%') number.pop_back();
            o->fuzz = std::stod(number);
          },
          "Tolerance of --auto-crop against the background colour, in per cent [" +
              std::to_string(int(kDefaultFuzzPercent)) + "%]")
      ->check(CLI::Validator(
          [](std::string& text) {
            std::string number = text;
            if (!number.empty() && number.back() == '%') number.pop_back();
            char* end = nullptr;
            const double value = std::strtod(number.c_str(), &end);
            // The range test is written as a negation so that "nan", for which both comparisons
            // are false, is refused too. The empty text needs its own test, as strtod leaves `end`
            // on the terminator there as well.
            if (number.empty() || *end != '\0' || !(value >= 0.0 && value < 100.0))
              return "--fuzz takes a percentage from 0 to below 100, e.g. 10%, not " + Quoted(text);
            return std::string();
          },
          "N%"))
      ->needs(autoCrop)
      ->group("Framing");
  CLI::Option* select =
      bake->add_option("--select", o->select,
                       "Bake only this box (WIDTHxHEIGHT+X+Y) in place and keep the rest of the "
                       "picture, as a rectangular selection does")
          ->check(boxCheck)
          ->group("Framing");
  bake->add_flag("--ignore-orientation", o->ignoreOrientation,
                 "Take the pixels as stored, without turning them upright as the file's EXIF "
                 "orientation says")
      ->group("Framing");
  CLI::Option* scale =
      bake->add_option("--scale", o->scale,
                       "Resize the picture by this factor before the bake; 1.571 (pi/2) keeps the "
                       "centre of a cylinder or sphere at full resolution")
          ->check(CLI::Range(0.001, 100.0))
          ->group("Framing");
  CLI::Option* size =
      bake->add_option("--size", o->size, "Resize the picture to WIDTHxHEIGHT before the bake")
          ->check(CLI::Validator(
              [](std::string& text) {
                PixelBox box;
                std::string error;
                // The box parser also takes offsets, which mean nothing for a size, so
                // "800x600+0+0" is refused by its '+'.
                if (!ParsePixelBox(text, &box, &error) || text.find('+') != std::string::npos)
                  return "--size takes WIDTHxHEIGHT in pixels, e.g. 800x600, not " + Quoted(text);
                return std::string();
              },
              "WxH"))
          ->group("Framing");
  scale->excludes(size);
  crop->excludes(autoCrop);
  bake->add_flag("--world-map", o->worldMap,
                 "For a sphere: place the texture (180 x 180 degrees) in the middle of a 2:1 canvas "
                 "(360 x 180 degrees) filled with the background, as renderers expect a world map")
      ->group("Framing");
  // Excludes the options that cut or resize, since a selection leaves the picture's size alone.
  // The clash with --world-map is left to CheckFramingOptions.
  select->excludes(crop)->excludes(autoCrop)->excludes(scale)->excludes(size);
}

void AppendFramingArguments(const FramingOptions& o, std::vector<std::string>* a) {
  if (!o.crop.empty()) a->insert(a->end(), {"--crop", o.crop});
  if (o.autoCrop) a->push_back("--auto-crop");
  // Left out when not given, so the child applies its own default. The number goes without '%',
  // which the check allows: 12.5 becomes "12.500000".
  if (o.fuzz) a->insert(a->end(), {"--fuzz", std::to_string(*o.fuzz)});
  if (!o.select.empty()) a->insert(a->end(), {"--select", o.select});
  if (o.ignoreOrientation) a->push_back("--ignore-orientation");
  if (o.scale) a->insert(a->end(), {"--scale", std::to_string(*o.scale)});
  if (!o.size.empty()) a->insert(a->end(), {"--size", o.size});
  if (o.worldMap) a->push_back("--world-map");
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
  // The reason left in `error` by the call is kept and gets the option's name in front.
  if (!WidenToWorldMap(document, error)) {
    *error = "--world-map: " + *error;
    return false;
  }
  return true;
}
