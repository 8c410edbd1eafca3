// Bakes a binary PPM (P6) or PGM (P5) picture through the Orbisfold host
// library and writes the texture in the same format:
//
//   bake_ppm in.ppm out.ppm [--type sphere] [--resample bicubic] [--taper N]
//            [--subdivide N] [--wrap] [--record run.json] [--play run.json]
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <orbisfold/host.h>

namespace {

// The next field of a Netpbm header: white space and comments (from "#"
// to the end of the line) come before it.
std::istream& HeaderField(std::istream& in, std::string* field) {
  // The loop only peeks, so the first character of the field stays in the stream for the
  // extraction below. At the end of the file peek gives EOF, which is neither white space nor "#",
  // so the loop ends and the extraction fails.
  for (int c = in.peek(); in && (std::isspace(c) || c == '#'); c = in.peek()) {
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else {
      in.get();
    }
  }
  // Extraction stops before the white space that follows the field and leaves it unread;
  // ReadNetpbm counts on that after the last field.
  return in >> *field;
}

bool ReadNetpbm(const std::string& path, orbisfold::Image* image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic, fields[3];
  HeaderField(in, &magic);
  for (std::string& field : fields) HeaderField(in, &field);
  // atoi gives 0 for a field that is empty or not a number, so the range check below refuses it
  // too.
  const int width = std::atoi(fields[0].c_str()), height = std::atoi(fields[1].c_str());
  const int maxValue = std::atoi(fields[2].c_str());
  // Exactly one byte is taken: a first sample of 10 or 32 looks like white space, and skipping
  // further would shift the whole picture.
  in.get();  // the single white space before the samples
  if (!in || (magic != "P6" && magic != "P5") || maxValue != 255 || width < 1 || height < 1) return false;
  const int planes = magic == "P6" ? 3 : 1;
  // The factors are widened before they are multiplied: 40000 x 30000 x 3 is 3.6 billion, more
  // than a 32-bit int holds.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(planes));
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
  // A file with fewer samples than its header declares sets the fail bit and is refused; bytes
  // after the last sample are ignored.
  if (!in) return false;
  *image = orbisfold::Image::FromPlanes(width, height, planes, std::move(pixels));
  return true;
}

bool WriteNetpbm(const std::string& path, const orbisfold::Image& image) {
  std::ofstream out(path, std::ios::binary);
  // ReadNetpbm makes pictures of 1 or 3 planes, which map to P5 and P6. The single newline after
  // 255 is the one byte a reader skips before the samples.
  out << (image.planes() == 3 ? "P6" : "P5") << "\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
  return bool(out);
}

}  // namespace

// Exit status 2 means a wrong command line, 1 a failure while loading, reading, baking or writing.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bake_ppm in.ppm out.ppm [--type T] [--resample R] [--taper N] [--subdivide N] "
                 "[--wrap] [--record FILE] [--play FILE]\n";
    return 2;
  }
  std::string error;
  // The module is loaded before the options are parsed because --play reads its action file
  // through it.
  std::unique_ptr<orbisfold::Module> module = orbisfold::Module::Load(orbisfold::Module::DefaultPath(), &error);
  if (!module) {
    std::cerr << "bake_ppm: " << error << "\n";
    return 1;
  }
  orbisfold::RunSettings settings;
  std::string record;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    // An option that needs a value but comes last matches no branch below: "in.ppm out.ppm
    // --taper" ends as an unknown option.
    const bool hasValue = i + 1 < argc;
    if (option == "--wrap") {
      settings.parameters.wrap = true;
    } else if (option == "--type" && hasValue) {
      settings.parameters.type = argv[++i];
    } else if (option == "--resample" && hasValue) {
      settings.parameters.resample = argv[++i];
    } else if (option == "--taper" && hasValue) {
      settings.parameters.taper = std::atoi(argv[++i]);
    } else if (option == "--subdivide" && hasValue) {
      settings.parameters.subdivide = std::atoi(argv[++i]);
    } else if (option == "--record" && hasValue) {
      record = argv[++i];
    } else if (option == "--play" && hasValue) {
      orbisfold::Action action;
      if (!module->ReadAction(argv[++i], &action, &error)) {
        std::cerr << "bake_ppm: " << error << "\n";
        return 1;
      }
      settings.play = action;
    } else {
      std::cerr << "bake_ppm: unknown option " << option << "\n";
      return 2;
    }
  }

  orbisfold::Image image;
  if (!ReadNetpbm(argv[1], &image)) {
    std::cerr << "bake_ppm: " << argv[1] << " is not an 8-bit binary PPM or PGM file\n";
    return 1;
  }
  // The bake works on the picture in place; the same object is written out below, and only after a
  // successful run, so a failed one leaves an existing output file alone.
  const orbisfold::RunOutcome outcome = module->Run(image, settings);
  if (!outcome.ok()) {
    std::cerr << "bake_ppm: " << outcome.message << "\n";
    return 1;
  }
  if (!WriteNetpbm(argv[2], image)) {
    std::cerr << "bake_ppm: cannot write " << argv[2] << "\n";
    return 1;
  }
  // The action is written after the texture, so a failure here returns 1 with the texture already
  // on disk.
  if (!record.empty() && outcome.recorded && !module->WriteAction(record, *outcome.recorded, &error)) {
    std::cerr << "bake_ppm: " << error << "\n";
    return 1;
  }
  std::cout << "baked " << argv[1] << " into " << argv[2] << " with " << module->info().name << " "
            << orbisfold::Version() << "\n";
  return 0;
}
