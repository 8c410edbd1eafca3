// A whole run of the orbisfold command on a 4096 x 4096 RGBA PNG (decode,
// bake through the host and the loaded module, encode), sphere with
// bilinear resampling, beside the engine alone on the same pixels.
//
// The command's --timings split says where its time went; the engine alone
// (DoFilterRect over the picture in one chunk) says how much of the bake
// stage was the engine. Everything else -- decoding, the host's copies into
// and out of its band buffers, encoding -- is the time outside the engine,
// reported as outside_pct of the run (process start-up excluded; it is
// reported on its own as startup_s).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>

#include "tests/cli/direct_bake.h"

extern char** environ;

namespace {

constexpr int kSide = 4096;
constexpr int kPlanes = 4;

// A picture with smooth gradients, hard edges and, when `grain`, some noise
// in every sample, so that it compresses like a photograph of an object
// rather than like a flat fill. Without grain it is a clean rendering.
std::vector<uint8_t> MakePixels(bool withGrain) {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * kPlanes);
  uint32_t noise = 12345;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &pixels[(size_t(y) * kSide + x) * kPlanes];
      noise = noise * 1664525u + 1013904223u;
      const int grain = withGrain ? int(noise >> 29) : 0;  // 0..7
      const bool stripe = ((x / 256) + (y / 256)) % 2 == 0;
      p[0] = uint8_t((x * 255 / kSide + grain) & 255);
      p[1] = uint8_t((y * 255 / kSide + grain) & 255);
      p[2] = uint8_t(stripe ? 200 + grain : 40 + grain);
      p[3] = uint8_t(x < kSide / 8 ? 128 : 255);
    }
  }
  return pixels;
}

struct Fixture {
  std::string folder;
  std::string input;
  std::string output;
  std::vector<uint8_t> pixels;
  double engineSeconds = 0;
};

double EngineSeconds(const std::vector<uint8_t>& pixels) {
  DirectBakeSettings settings;
  settings.primType = primtypeSphere;
  settings.interpolation = interpolationBilinear;
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> out = DirectBake(pixels, kSide, kSide, kPlanes, plugInModeRGBColor, settings);
    benchmark::DoNotOptimize(out.data());
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[1];
}

Fixture MakeFixture(bool withGrain) {
  Fixture f;
  std::string pattern = (std::filesystem::temp_directory_path() / "orbisfold_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  f.folder = pattern;
  f.input = f.folder + "/in.png";
  f.output = f.folder + "/out.png";
  f.pixels = MakePixels(withGrain);
  OIIO::ImageSpec spec(kSide, kSide, kPlanes, OIIO::TypeDesc::UINT8);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  auto out = OIIO::ImageOutput::create(f.input);
  if (!out || !out->open(f.input, spec) || !out->write_image(OIIO::TypeDesc::UINT8, f.pixels.data()))
    std::abort();
  out->close();
  f.engineSeconds = EngineSeconds(f.pixels);
  return f;
}

Fixture& SharedFixture(bool withGrain) {
  static Fixture grainy = MakeFixture(true);
  if (withGrain) return grainy;
  static Fixture clean = MakeFixture(false);
  return clean;
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the command; returns its exit code and leaves its stderr in `errors`.
int RunCommand(const std::vector<std::string>& arguments, const std::string& errors) {
  std::vector<std::string> all = {ORBISFOLD_CLI_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int status = -1;
  if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "decode=0.1 setup=0.0 bake=1.2 encode=0.2 total=1.5" -> values.
std::map<std::string, double> ParseTimings(const std::string& text) {
  std::map<std::string, double> values;
  const size_t start = text.find("timings for");
  if (start == std::string::npos) return values;
  std::stringstream words(text.substr(start));
  std::string word;
  while (words >> word) {
    const size_t equals = word.find('=');
    if (equals != std::string::npos) values[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
  }
  return values;
}

void BM_CliRunSphereBilinear4096(benchmark::State& state) {
  Fixture& f = SharedFixture(state.range(0) != 0);
  const std::string errors = f.folder + "/errors.txt";
  std::map<std::string, double> sums;
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int code = RunCommand({"bake", f.input, "-o", f.output, "--type", "sphere", "--resample", "bilinear",
                                 "--force", "--quiet", "--timings"},
                                errors);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = ReadAll(errors);
    if (code != 0) {
      state.SkipWithError(("the command failed: " + text).c_str());
      return;
    }
    for (const auto& [name, value] : ParseTimings(text)) sums[name] += value;
  }
  const double n = double(state.iterations());
  const double decode = sums["decode"] / n, setup = sums["setup"] / n, bake = sums["bake"] / n;
  const double encode = sums["encode"] / n, total = sums["total"] / n;
  const double engine = std::min(f.engineSeconds, bake);
  const double hostCopies = bake - engine;
  const double outside = decode + setup + hostCopies + encode;
  state.counters["decode_s"] = decode;
  state.counters["setup_s"] = setup;
  state.counters["bake_s"] = bake;
  state.counters["engine_s"] = engine;
  state.counters["host_copies_s"] = hostCopies;
  state.counters["encode_s"] = encode;
  state.counters["startup_s"] = wall / n - total;
  state.counters["outside_pct"] = total > 0 ? 100.0 * outside / total : 0;
  state.counters["Mpx_per_s"] = double(kSide) * kSide / 1e6 / (wall / n);
}
// Argument 1: a grainy picture (hard to compress); 0: a clean one.
BENCHMARK(BM_CliRunSphereBilinear4096)
    ->ArgName("grain")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
