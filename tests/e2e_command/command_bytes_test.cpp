// The orbisfold command gives the same results on every platform: a table
// of whole command runs on the samples (bake types, resampling, bands, the
// hosts, a record played back, standard input to standard output, three
// pictures at once, a played dialog, the module's declarations, and runs
// that must fail and write nothing), each pinned by a digest of its exit
// codes and of what it wrote. The Linux
// suite and the Windows suite under wine check the same table.
//
// A PNG file counts by its decoded pixels, read here with the command's
// own PNG reader built over zlib: the encoded bytes differ by platform
// (the Linux build deflates with libdeflate, and its picture library
// writes the input's text chunks), the pixels must not. Other files
// count byte for byte.
//
// After a deliberate change of the output, run the suite with
// ORBISFOLD_PRINT_DIGESTS=1 and copy the printed rows into
// command_digests.inc.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/files/png_reader.h"
#include "support/run_program.h"

namespace {

struct Digest {
  const char* name;
  unsigned long long value;
};

const std::vector<Digest> kDigests = {
#include "command_digests.inc"
};

struct CommandCase {
  std::string name;
  // One or more command lines, run in turn. {samples} is the samples
  // folder, {out} the case's own empty folder, {module} the built module,
  // {here} this suite's folder.
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> outputs;  // files of {out} whose contents count
  std::string standardInput;         // a sample fed to the first run; empty: none
  bool keepStandardOutput = false;   // the first run's standard output is {out}/stdout.png
                                     // (stdout.txt for a text case)
};

CommandCase Case(std::string name, std::vector<std::vector<std::string>> runs, std::vector<std::string> outputs,
                 std::string standardInput = "") {
  CommandCase c;
  c.name = std::move(name);
  c.runs = std::move(runs);
  c.outputs = std::move(outputs);
  c.standardInput = std::move(standardInput);
  c.keepStandardOutput = !c.standardInput.empty();
  return c;
}

// A run whose standard output (text) counts.
CommandCase TextCase(std::string name, std::vector<std::string> run) {
  CommandCase c = Case(std::move(name), {std::move(run)}, {"stdout.txt"});
  c.keepStandardOutput = true;
  return c;
}

std::vector<CommandCase> Cases() {
  return {
      Case("can, bicubic", {{"bake", "{samples}/can.png", "-o", "{out}/can.png", "--resample", "bicubic"}}, {"can.png"}),
      Case("cup, cone of half top, bilinear",
       {{"bake", "{samples}/cup.png", "-o", "{out}/cup.png", "--type", "cone", "--top-ratio", "0.5", "--resample",
         "bilinear"}},
       {"cup.png"}),
      Case("ball, sphere, bicubic",
       {{"bake", "{samples}/ball.png", "-o", "{out}/ball.png", "--type", "sphere", "--resample", "bicubic"}},
       {"ball.png"}),
      Case("ball, globe, bicubic wrap, bands",
       {{"bake", "{samples}/ball.png", "-o", "{out}/globe.png", "--type", "globe", "--resample", "bicubic",
         "--wrap", "--memory", "300000"}},
       {"globe.png"}),
      Case("strips, 4 segments", {{"bake", "{samples}/strips.png", "-o", "{out}/strips.png", "--subdivide", "4"}},
       {"strips.png"}),
      Case("cup, template on magenta",
       {{"bake", "{samples}/cup.png", "-o", "{out}/fit.png", "--type", "cone", "--taper", "50", "--template",
         "--background", "#FF00FF"}},
       {"fit.png"}),
      Case("grid, sphere, basic host",
       {{"bake", "{samples}/grid.png", "-o", "{out}/grid.png", "--type", "sphere", "--host", "basic",
         "--resample", "bilinear"}},
       {"grid.png"}),
      Case("ball, recorded and played",
       {{"bake", "{samples}/ball.png", "-o", "{out}/ball_texture.png", "--type", "sphere", "--record",
         "{out}/ball.json"},
        {"bake", "{samples}/ball.png", "-o", "{out}/ball_again.png", "--play", "{out}/ball.json", "--resample",
         "bicubic"}},
       {"ball_texture.png", "ball.json", "ball_again.png"}),
      Case("can, standard input to standard output",
       {{"bake", "-", "-o", "-", "--format", "png", "--resample", "bilinear"}},
       {"stdout.png"},
       "can.png"),
      Case("three pictures at once",
       {{"bake", "{samples}/can.png", "{samples}/cup.png", "{samples}/ball.png", "-o", "{out}", "-j", "3",
         "--resample", "bilinear"}},
       {"can.png", "cup.png", "ball.png"}),
      Case("a missing picture writes nothing",
       {{"bake", "{samples}/missing.png", "-o", "{out}/missing.png"}},
       {"missing.png"}),
      Case("an existing output is kept",
       {{"bake", "{samples}/can.png", "-o", "{out}/kept.png"},
        {"bake", "{samples}/cup.png", "-o", "{out}/kept.png", "--type", "sphere"}},
       {"kept.png"}),
      Case("grid, the dialog played",
           {{"bake", "{samples}/grid.png", "-o", "{out}/sphere.png", "--dialog-script",
             "{here}/sphere_dialog.txt", "--preview-out", "{out}/preview.png"}},
           {"sphere.png", "preview.png"}),
      TextCase("the module's declarations", {"info", "--json", "{module}"}),
      Case("a cancelled bake writes nothing",
       {{"bake", "{samples}/ball.png", "-o", "{out}/cancelled.png", "--cancel-after-polls", "50"}},
       {"cancelled.png"}),
  };
}

class Fnv {
 public:
  void Add(const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= static_cast<const unsigned char*>(bytes)[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  void AddNumber(long long number) {
    for (int i = 0; i < 8; ++i) {
      const unsigned char byte = static_cast<unsigned char>(static_cast<unsigned long long>(number) >> (8 * i));
      Add(&byte, 1);
    }
  }
  unsigned long long value() const { return hash_; }

 private:
  unsigned long long hash_ = 0xcbf29ce484222325ull;
};

std::string Expand(std::string text, const std::string& samples, const std::string& out) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{samples}", samples},
                                   {"{out}", out}, {"{module}", ORBISFOLD_MODULE_PATH},
                                   {"{here}", ORBISFOLD_SOURCE_DIR "/tests/e2e_command"}}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

// What the file holds, into the digest: a PNG file by its decoded pixels.
void AddFile(const std::string& path, Fnv* digest, std::string* problem) {
  if (!std::filesystem::exists(path)) {
    digest->AddNumber(-1);
    return;
  }
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
    PlainPng png;
    std::string error;
    if (ReadPlainPng(path, &png, &error) != FastPngResult::Read) {
      *problem = path + " cannot be decoded: " + error;
      return;
    }
    digest->AddNumber(png.width);
    digest->AddNumber(png.height);
    digest->AddNumber(png.channels);
    digest->Add(png.pixels.data(), png.pixels.size());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
    // Text on standard output: lines end in CR LF on Windows, and the line
    // that names the module file names another file on each platform.
    std::string kept, line;
    for (char ch : bytes) {
      if (ch == '\r') continue;
      line += ch;
      if (ch != '\n') continue;
      if (line.find("\"module\"") == std::string::npos) kept += line;
      line.clear();
    }
    bytes = kept + line;
  }
  digest->Add(bytes.data(), bytes.size());
}

class CommandBytes : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandBytes, OutputsMatchTheirPinnedDigest) {
  const CommandCase& c = GetParam();
  const std::string samples = ORBISFOLD_SOURCE_DIR "/samples";
  std::string folder = c.name;
  for (char& ch : folder)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  const std::string out = ORBISFOLD_BINARY_DIR "/command_bytes/" + folder;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);

  Fnv digest;
  std::string log;
  for (size_t i = 0; i < c.runs.size(); ++i) {
    ProgramRun run;
    run.program = ORBISFOLD_CLI_PATH;
    for (const std::string& argument : c.runs[i]) run.arguments.push_back(Expand(argument, samples, out));
    if (i == 0 && !c.standardInput.empty()) run.standardInput = samples + "/" + c.standardInput;
    if (i == 0 && c.keepStandardOutput) run.standardOutput = out + "/" + c.outputs.front();
    run.standardError = out + "/stderr-" + std::to_string(i) + ".txt";
    const int code = RunProgram(run).exitCode;
    digest.AddNumber(code);
    std::ifstream errors(run.standardError, std::ios::binary);
    log += "run " + std::to_string(i + 1) + " exit " + std::to_string(code) + ": " +
           std::string((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  }
  std::string problem;
  for (const std::string& name : c.outputs) AddFile(out + "/" + name, &digest, &problem);
  ASSERT_TRUE(problem.empty()) << problem << "\n" << log;
  // No temporary file is left behind by any run.
  for (const auto& entry : std::filesystem::directory_iterator(out))
    EXPECT_NE(entry.path().filename().string().rfind(".orbisfold-", 0), 0u) << entry.path() << "\n" << log;

  if (std::getenv("ORBISFOLD_PRINT_DIGESTS")) {
    std::printf("    {\"%s\", 0x%016llxull},\n", c.name.c_str(), digest.value());
    return;
  }
  const Digest* pinned = nullptr;
  for (const Digest& d : kDigests)
    if (c.name == d.name) pinned = &d;
  ASSERT_NE(pinned, nullptr) << "no pinned digest for '" << c.name << "'";
  EXPECT_EQ(digest.value(), pinned->value) << c.name << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Runs, CommandBytes, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           std::string name;
                           for (char ch : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
