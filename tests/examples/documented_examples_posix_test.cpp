// Every command example of `orbisfold --help`, `orbisfold help bake`, the
// README, the guide and the manual runs as written, on the samples, and each texture it
// makes is checked against the sample's true texture with the threshold
// of its row below. The examples are taken from the texts themselves, so a
// changed example is tested as it now reads; an example whose output has
// no row here fails, and so does a row no example uses.
//
// Linux only: the examples run through a POSIX shell (pipes, redirects, cat,
// mkdir), half of them on formats, framing or models the Windows command
// leaves to Linux, and their closeness to the true textures is measured with
// the picture library's resizing; tests/e2e_command gives the command's PNG
// bakes pinned bytes on both platforms.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripts/closeness.h"

namespace {

const std::string kSource = ORBISFOLD_SOURCE_DIR;

// What a right texture must be close to.
struct Expected {
  std::string truth;          // under samples/; or, with a reference, what it writes
  ComparedPart resultPart;    // of the texture the example writes
  ComparedPart truthPart;     // of the true texture
  double threshold;           // lowest closeness that passes
  // For a sample without a true texture: the command with plain options
  // that must give the same texture (it writes `truth`).
  std::string reference = {};
};

// The half of a texture that faces the camera in the sample scenes, and
// the whole of a picture.
const ComparedPart kFront = {0.25, 0, 0.5, 1};
const ComparedPart kWhole = {0, 0, 1, 1};
// The can inside the photo (320 x 384 at +48+48 of 416 x 480).
const ComparedPart kCanInPhoto = {48.0 / 416, 48.0 / 480, 320.0 / 416, 384.0 / 480};

// The middle 144 degrees of a photo's texture and of the true texture's
// front (within 60 degrees of the equator for a ball).
const ComparedPart kPhotoMiddle = {0.1, 0, 0.8, 1};
const ComparedPart kTruthMiddle = {0.3, 0, 0.4, 1};
const ComparedPart kBallMiddle = {0.1, 1.0 / 6, 0.8, 2.0 / 3};
const ComparedPart kWorldMiddle = {0.3, 1.0 / 6, 0.4, 2.0 / 3};

// Right bakes score 0.92 to 0.99 and wrong ones (a cone warp on the can,
// a cylinder on the ball, a margin) 0.64 at most: each threshold sits
// about 0.05 under the score its example reaches. Templates are compared
// with the picture itself: only the backdrop differs.
const std::map<std::string, Expected> kExpected = {
    {"label.png", {"truth/label.png", kWhole, kFront, 0.90}},
    {"can_label.png", {"truth/label.png", kWhole, kFront, 0.90}},
    {"photo_label.png", {"truth/label.png", kWhole, kFront, 0.88}},
    {"photo_boxed.png", {"truth/label.png", kWhole, kFront, 0.88}},
    {"photo_in_place.png", {"truth/label.png", kCanInPhoto, kFront, 0.88}},
    {"textures/can.png", {"truth/label.png", kWhole, kFront, 0.90}},
    {"textures/can_photo.jpg", {"truth/label.png", kWhole, kFront, 0.88}},
    {"cup_label.png", {"truth/label.png", kWhole, kFront, 0.86}},
    {"cup_by_taper.png", {"truth/label.png", kWhole, kFront, 0.86}},
    {"cup_recorded.png", {"truth/label.png", kWhole, kFront, 0.86}},
    {"cup_played.png", {"truth/label.png", kWhole, kFront, 0.86}},
    {"strips_label.png", {"truth/label.png", kWhole, kFront, 0.92}},
    {"can_premiere.png", {"truth/label.png", kWhole, kFront, 0.90}},
    {"ball_gimp.png", {"truth/world.png", kWhole, kFront, 0.90}},
    {"ball_texture.png", {"truth/world.png", kWhole, kFront, 0.90}},
    {"ball_again.png", {"truth/world.png", kWhole, kFront, 0.90}},
    {"ball_named.png", {"truth/world.png", kWhole, kFront, 0.90}},
    {"world_map.png", {"truth/world.png", kFront, kFront, 0.90}},
    {"ball_world.png", {"truth/world.png", kFront, kFront, 0.90}},
    {"can_model.png", {"truth/label.png", kWhole, kFront, 0.90}},
    {"ball_model.png", {"truth/world.png", kFront, kFront, 0.90}},
    // Photos: the middle 144 degrees of the texture against the true
    // label's (a photo does not show the sides' last degrees); a can all
    // the way round starts at the first photo's left edge, 90 degrees.
    {"can_phone.png", {"truth/label.png", kPhotoMiddle, kTruthMiddle, 0.90}},
    {"can_floor.png", {"truth/label.png", kPhotoMiddle, kTruthMiddle, 0.85}},
    {"cup_phone.png", {"truth/label.png", kPhotoMiddle, kTruthMiddle, 0.89}},
    {"ball_phone.png", {"truth/world.png", kBallMiddle, kWorldMiddle, 0.84}},
    {"can_around.png", {"truth/label.png", {0, 0, 0.75, 1}, {0.25, 0, 0.75, 1}, 0.91}},
    {"cup_fit.png", {"cup.png", kWhole, kWhole, 0.68}},
    {"ball_fit.png", {"ball.png", kWhole, kWhole, 0.68}},
    // The grid has no true texture: these must give what the plain options
    // give.
    {"sphere_piped.png",
     {"grid_sphere.png", kWhole, kWhole, 0.999, "orbisfold bake samples/grid.png -o grid_sphere.png --type sphere"}},
    {"globe.jpg",
     {"grid_globe.png", kWhole, kWhole, 0.98, "orbisfold bake samples/grid.png -o grid_globe.png --type globe"}},
    {"textures/1_grid_texture.tif",
     {"grid_plain.png", kWhole, kWhole, 0.999, "orbisfold bake samples/grid.png -o grid_plain.png --force"}},
    {"textures/2_grid_texture.tif",
     {"grid_plain.png", kWhole, kWhole, 0.999, "orbisfold bake samples/grid.png -o grid_plain.png --force"}},
    {"cone.png",
     {"grid_cone.png", kWhole, kWhole, 0.999, "orbisfold bake samples/grid.png -o grid_cone.png --taper 30"}},
    {"run.png", {"grid_plain.png", kWhole, kWhole, 0.999, "orbisfold bake samples/grid.png -o grid_plain.png --force"}},
    // The dialog script chooses a sphere of two segments, bicubic.
    {"sphere.png",
     {"sphere_by_options.png", kWhole, kWhole, 0.999,
      "orbisfold bake samples/grid.png -o sphere_by_options.png --type sphere --subdivide 2 --resample bicubic"}},
};

struct Example {
  std::string where;  // "README.md line 31", "orbisfold help bake"
  std::string line;   // as written
};

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// A line runs the command when a shell word of it is `orbisfold` or
// `build/orbisfold` followed by a subcommand.
bool RunsTheCommand(const std::string& line) {
  std::istringstream words(line);
  std::string word, previous;
  while (words >> word) {
    if (word == "#") return false;
    if ((previous == "orbisfold" || previous == "build/orbisfold") &&
        (word == "bake" || word == "info" || word == "help" || word == "view" || word == "hostinfo"))
      return true;
    previous = word;
  }
  return false;
}

// Lines of ```sh blocks that run the command.
std::vector<Example> FromMarkdown(const std::string& name) {
  std::vector<Example> examples;
  std::istringstream text(ReadText(kSource + "/" + name));
  std::string line;
  bool inShell = false;
  int number = 0;
  while (std::getline(text, line)) {
    ++number;
    const std::string trimmed = Trim(line);
    if (trimmed.rfind("```", 0) == 0) {
      inShell = !inShell && (trimmed == "```sh" || trimmed == "```bash" || trimmed == "```shell");
      continue;
    }
    if (inShell && RunsTheCommand(trimmed)) examples.push_back({name + " line " + std::to_string(number), trimmed});
  }
  return examples;
}

// Replaces every `from` in `text` with `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Lines of a manual page's example blocks (.EX to .EE) that run the
// command, as a shell reads them: roff's escapes undone and continued
// lines joined. The installed system's samples and module are the
// sample copies and build/orbisfold.so here.
std::vector<Example> FromManual(const std::string& name) {
  std::vector<Example> examples;
  std::istringstream text(ReadText(kSource + "/" + name));
  std::string line, command;
  bool inExample = false;
  int number = 0, first = 0;
  while (std::getline(text, line)) {
    ++number;
    if (line == ".EX" || line == ".EE") {
      inExample = line == ".EX";
      continue;
    }
    if (!inExample) continue;
    line = ReplaceAll(ReplaceAll(ReplaceAll(line, "\\-", "-"), "\\(aq", "'"), "\\e", "\\");
    if (command.empty()) first = number;
    const bool continued = !line.empty() && line.back() == '\\';
    command += Trim(continued ? line.substr(0, line.size() - 1) : line) + (continued ? " " : "");
    if (continued) continue;
    command = ReplaceAll(command, "/usr/share/orbisfold/samples/", "samples/");
    command = ReplaceAll(command, "/usr/lib/orbisfold/orbisfold.so", "build/orbisfold.so");
    if (RunsTheCommand(command)) examples.push_back({name + " line " + std::to_string(first), command});
    command.clear();
  }
  return examples;
}

struct Shell {
  int exitCode = -1;
  std::string output;
};

// Runs `script` with sh in `folder`, with the command first on PATH.
Shell RunShell(const std::string& folder, const std::string& script) {
  {
    std::ofstream file(folder + "/example.sh");
    file << script << "\n";
  }
  const std::string command = "cd '" + folder + "' && PATH='" + folder + "/bin':\"$PATH\" sh example.sh > example.log 2>&1";
  const int status = std::system(command.c_str());
  Shell shell;
  shell.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  shell.output = ReadText(folder + "/example.log");
  return shell;
}

// The help texts' example lines.
std::vector<Example> FromHelp(const std::string& folder, const std::string& arguments) {
  const Shell help = RunShell(folder, "orbisfold " + arguments);
  EXPECT_EQ(help.exitCode, 0) << help.output;
  std::vector<Example> examples;
  std::istringstream text(help.output);
  std::string line;
  // The usage line names the command too; it is no example.
  while (std::getline(text, line))
    if (Trim(line).rfind("Usage:", 0) != 0 && RunsTheCommand(Trim(line)))
      examples.push_back({"orbisfold " + arguments, Trim(line)});
  return examples;
}

// Where a bake example writes: its -o file, the file its standard output
// is sent to with -o -, or its -o folder.
std::string OutputOf(const std::string& line) {
  std::istringstream words(line);
  std::string word, output, redirect;
  bool inBake = false;
  while (words >> word) {
    if (word == "#") break;
    if (word == ">") {
      words >> redirect;
    } else if (!inBake) {
      inBake = word == "bake";
    } else if (word == "-o" || word == "--output") {
      words >> output;
    }
  }
  return output == "-" ? redirect : output;
}

// The value of `option` in an example line, or empty.
std::string OptionOf(const std::string& line, const std::string& option) {
  std::istringstream words(line);
  std::string word, value;
  while (words >> word) {
    if (word == "#") break;
    if (word == option) words >> value;
  }
  return value;
}

bool IsViewLine(const std::string& line) {
  return line.find("orbisfold view ") != std::string::npos;
}

// A model and a check page an example wrote: a binary glTF file, and a
// page that holds a model and its viewer.
void CheckModelFiles(const std::string& folder, const Example& example) {
  const std::string model = IsViewLine(example.line) ? "" : OptionOf(example.line, "--model");
  const std::string page = IsViewLine(example.line) ? OptionOf(example.line, "-o") : OptionOf(example.line, "--view");
  if (!model.empty()) {
    EXPECT_EQ(ReadText(folder + "/" + model).substr(0, 4), "glTF") << example.where << ": " << example.line;
  }
  if (!page.empty()) {
    const std::string text = ReadText(folder + "/" + page);
    EXPECT_NE(text.find("id=\"orbisfold-model\""), std::string::npos) << example.where << ": " << example.line;
    EXPECT_NE(text.find("orbisfoldViewer"), std::string::npos) << example.where << ": no viewer in " << page;
  }
}

// Files of `folder` (not recursing) with their modification times.
std::map<std::string, long long> FolderState(const std::string& folder) {
  std::map<std::string, long long> state;
  struct stat status;
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return state;
  const std::string listing = folder + "/.listing";
  std::system(("cd '" + folder + "' && find . -maxdepth 1 -type f -printf '%P %T@\\n' > '" + listing + "' 2>/dev/null").c_str());
  std::istringstream lines(ReadText(listing));
  std::string name;
  double time = 0;
  while (lines >> name >> time) state[name] = (long long)(time * 1e6);
  state.erase(".listing");
  return state;
}

class DocumentedExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orbisfold-examples-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(mkdir((folder_ + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder_ + "/build").c_str(), 0755), 0);
    // The command as the texts call it: on PATH and as build/orbisfold, the
    // module as build/orbisfold.so; the samples are copied into each run's
    // folder, so an example that writes beside them leaves the source alone.
    ASSERT_EQ(symlink(ORBISFOLD_CLI_PATH, (folder_ + "/bin/orbisfold").c_str()), 0);
    ASSERT_EQ(symlink(ORBISFOLD_CLI_PATH, (folder_ + "/build/orbisfold").c_str()), 0);
    ASSERT_EQ(symlink(ORBISFOLD_MODULE_PATH, (folder_ + "/build/orbisfold.so").c_str()), 0);
    ASSERT_EQ(std::system(("cp -R '" + kSource + "/samples' '" + folder_ + "/samples'").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // Runs the examples of one text in order (a --play follows its --record)
  // in a folder of their own, and checks each texture.
  void RunAndCheck(const std::vector<Example>& examples, std::set<std::string>* used) {
    const std::string folder = folder_ + "/run" + std::to_string(runs_++);
    const std::string copy = "mkdir -p '" + folder + "' && cp -RP '" + folder_ + "/bin' '" + folder_ + "/build' '" +
                             folder_ + "/samples' '" + folder + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    for (const Example& example : examples) {
      // A folder output: the files the example wrote or rewrote there.
      std::string target = OutputOf(example.line);
      while (target.size() > 1 && target.back() == '/') target.pop_back();
      struct stat status;
      const auto folderBefore = FolderState(folder + "/" + target);
      const Shell shell = RunShell(folder, example.line);
      ASSERT_EQ(shell.exitCode, 0) << example.where << ": " << example.line << "\n" << shell.output;
      CheckModelFiles(folder, example);
      if (IsViewLine(example.line)) continue;  // writes a page, no texture
      std::vector<std::string> outputs;
      if (!target.empty() && stat((folder + "/" + target).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        for (const auto& [name, time] : FolderState(folder + "/" + target)) {
          const auto before = folderBefore.find(name);
          if (before == folderBefore.end() || before->second != time) outputs.push_back(target + "/" + name);
        }
        EXPECT_FALSE(outputs.empty()) << example.where << ": " << example.line << " wrote nothing in " << target;
      } else if (!target.empty()) {
        outputs.push_back(target);
      }
      for (const std::string& output : outputs) {
        const auto row = kExpected.find(output);
        if (row == kExpected.end()) {
          ADD_FAILURE() << example.where << ": " << example.line << "\nwrites " << output
                        << ", which has no row in kExpected: add its truth and threshold";
          continue;
        }
        used->insert(output);
        const Expected& expected = row->second;
        std::string truth = kSource + "/samples/" + expected.truth;
        if (!expected.reference.empty()) {
          const Shell reference = RunShell(folder, expected.reference);
          ASSERT_EQ(reference.exitCode, 0) << expected.reference << "\n" << reference.output;
          truth = folder + "/" + expected.truth;
        }
        std::string error;
        const double score =
            ClosenessScore(folder + "/" + output, truth, expected.resultPart, expected.truthPart, &error);
        ASSERT_FALSE(std::isnan(score)) << example.where << ": " << error;
        EXPECT_GE(score, expected.threshold)
            << example.where << ": " << example.line << "\n" << output << " scores " << score << " against "
            << expected.truth << ": a wrong texture";
      }
    }
  }

  std::string folder_;
  int runs_ = 0;
};

TEST_F(DocumentedExamplesTest, EveryExampleGivesTheRightTexture) {
  std::vector<std::vector<Example>> texts = {
      FromHelp(folder_, "--help"),
      FromHelp(folder_, "help bake"),
      FromHelp(folder_, "view --help"),
      FromHelp(folder_, "hostinfo --help"),
      FromMarkdown("README.md"),
      FromMarkdown("docs/guide.md"),
  };
  const char* names[] = {"orbisfold --help", "orbisfold help bake", "orbisfold view --help",
                         "orbisfold hostinfo --help", "README.md", "docs/guide.md"};
  std::vector<std::string> pages;
  for (const char* page : {"orbisfold", "orbisfold-bake", "orbisfold-info", "orbisfold-view", "orbisfold-hostinfo"})
    pages.push_back(std::string("docs/man/") + page + ".1");
  for (const std::string& page : pages) texts.push_back(FromManual(page));
  std::set<std::string> used;
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_FALSE(texts[i].empty()) << (i < std::size(names) ? names[i] : pages[i - std::size(names)])
                                   << " shows no example";
    RunAndCheck(texts[i], &used);
  }
  for (const auto& row : kExpected)
    EXPECT_TRUE(used.count(row.first)) << "no example writes " << row.first << ": remove its row";
}

// The thresholds tell a wrong bake from a right one: the usual mistakes
// score under them.
TEST_F(DocumentedExamplesTest, TheThresholdsRejectTheUsualMistakes) {
  struct Mistake {
    const char* command;
    const char* output;
    const char* truth;
    ComparedPart resultPart;
    double threshold;
    ComparedPart truthPart = kFront;
  };
  const Mistake mistakes[] = {
      // A phone's photo cropped as a front view, and a ball taken as seen
      // level when it was seen from above.
      {"orbisfold bake samples/photos/can.jpg -o crop_phone.png --auto-crop --resample bicubic", "crop_phone.png",
       "truth/label.png", kPhotoMiddle, kExpected.at("can_phone.png").threshold, kTruthMiddle},
      {"orbisfold bake samples/photos/ball.jpg -o ball_level.png --photo --type sphere --resample bicubic",
       "ball_level.png", "truth/world.png", kBallMiddle, kExpected.at("ball_phone.png").threshold, kWorldMiddle},
      {"orbisfold bake samples/can.png -o cone_warp.png --taper 100 --resample bicubic", "cone_warp.png",
       "truth/label.png", kWhole, kExpected.at("can_label.png").threshold},
      {"orbisfold bake samples/can_photo.jpg -o margin.png --resample bicubic", "margin.png", "truth/label.png",
       kWhole, kExpected.at("photo_label.png").threshold},
      {"orbisfold bake samples/ball.png -o ball_as_can.png --resample bicubic", "ball_as_can.png",
       "truth/world.png", kWhole, kExpected.at("ball_texture.png").threshold},
      {"orbisfold bake samples/strips.png -o one_segment.png --resample bicubic", "one_segment.png",
       "truth/label.png", kWhole, kExpected.at("strips_label.png").threshold},
  };
  for (const Mistake& m : mistakes) {
    const Shell shell = RunShell(folder_, m.command);
    ASSERT_EQ(shell.exitCode, 0) << m.command << "\n" << shell.output;
    std::string error;
    const double score = ClosenessScore(folder_ + "/" + m.output, kSource + "/samples/" + m.truth, m.resultPart,
                                        m.truthPart, &error);
    EXPECT_LT(score, m.threshold) << m.command << " scores " << score;
  }
}

// Bilinear and bicubic weigh each pixel at its centre, so on the samples
// with a true texture they align with it as nearest does and come at least
// as close: a half-pixel error would show as a shift of about half a pixel
// and a loss of PSNR.
TEST_F(DocumentedExamplesTest, InterpolatingModesAlignWithTheTruthAsNearestDoes) {
  struct Sample {
    const char* name;
    const char* bake;  // without --resample
    const char* truth;
    ComparedPart resultPart;
  };
  const Sample samples[] = {
      {"can", "samples/can.png", "truth/label.png", kWhole},
      {"cup", "samples/cup.png --type cone --top-ratio 0.5", "truth/label.png", kWhole},
      {"ball", "samples/ball.png --type sphere", "truth/world.png", kWhole},
      {"world map", "samples/ball.png --type sphere --world-map", "truth/world.png", kFront},
  };
  for (const Sample& sample : samples) {
    TruthAlignment nearest;
    for (const char* mode : {"none", "bilinear", "bicubic"}) {
      // A name of its own for every texture: the picture library caches
      // what it read of a file by its name.
      const std::string output = std::string("aligned_") + std::to_string(&sample - samples) + "_" + mode + ".png";
      const std::string command = std::string("orbisfold bake ") + sample.bake + " -o " + output + " --resample " + mode;
      const Shell shell = RunShell(folder_, command);
      ASSERT_EQ(shell.exitCode, 0) << command << "\n" << shell.output;
      std::string error;
      const TruthAlignment a = AlignmentWithTruth(folder_ + "/" + output, kSource + "/samples/" + sample.truth,
                                                  sample.resultPart, kFront, &error);
      ASSERT_FALSE(std::isnan(a.psnr)) << command << ": " << error;
      if (std::string(mode) == "none") {
        nearest = a;
        continue;
      }
      EXPECT_GE(a.psnr, nearest.psnr - 0.2)
          << sample.name << ", " << mode << ": " << a.psnr << " dB, nearest " << nearest.psnr << " dB";
      EXPECT_LE(std::fabs(a.shift - nearest.shift), 0.1)
          << sample.name << ", " << mode << ": shifted " << a.shift << " px, nearest " << nearest.shift << " px";
    }
  }
}

}  // namespace
