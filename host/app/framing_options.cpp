#include "host/app/framing_options.h"

#include <cstdio>

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

void AddFramingOptions(CLI::App* bake, FramingOptions* o) {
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
  select->excludes(crop)->excludes(autoCrop)->excludes(scale)->excludes(size);
}

void AppendFramingArguments(const FramingOptions& o, std::vector<std::string>* a) {
  if (!o.crop.empty()) a->insert(a->end(), {"--crop", o.crop});
  if (o.autoCrop) a->push_back("--auto-crop");
  if (o.fuzz) a->insert(a->end(), {"--fuzz", std::to_string(*o.fuzz)});
  if (!o.select.empty()) a->insert(a->end(), {"--select", o.select});
  if (o.ignoreOrientation) a->push_back("--ignore-orientation");
  if (o.scale) a->insert(a->end(), {"--scale", std::to_string(*o.scale)});
  if (!o.size.empty()) a->insert(a->end(), {"--size", o.size});
  if (o.worldMap) a->push_back("--world-map");
}

