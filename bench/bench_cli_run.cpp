// A whole run of the orbisfold command on a 4096 x 4096 RGBA PNG (decode,
// bake through the host and the loaded module, encode), sphere with
// bilinear resampling.
//
// The command's --timings split says where its time went: decode, setup,
// the bake stage split into module (inside the module's selectors, less
// the host's callbacks during them) and host (the host's copies and
// callbacks), and encode. The module's time includes the host's abortProc,
// which the engine polls once per sample and the host cannot time call by
// call; so the engine is also run directly, once with an abortProc that
// does nothing and once with the host's own, and the difference
// (abort_excess_s) is counted as the host's. The time outside the engine
// -- decode, setup, host, abort excess, encode -- is reported as
// outside_pct of the run (process start-up excluded; it is reported on its
// own as startup_s). Every figure is the median over the iterations.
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

#include "host/run/run_callbacks.h"
#include "tests/support/direct_bake.h"
#include "tests/support/timings_text.h"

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
  double engineSeconds = 0;       // DirectBake with an abortProc that does nothing (its two copies included)
  double abortExcessSeconds = 0;  // what the host's abortProc adds to it

  ~Fixture() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double EngineSeconds(const std::vector<uint8_t>& pixels, TestAbortProc abortProc) {
  DirectBakeSettings settings;
  settings.primType = primtypeSphere;
  settings.interpolation = interpolationBilinear;
  settings.abortProc = abortProc;
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> out = DirectBake(pixels, kSide, kSide, kPlanes, plugInModeRGBColor, settings);
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine alone, with a do-nothing abortProc and with the host's (bound
// to a run that never cancels, as the command's is), alternated so both
// see the same machine.
void MeasureEngine(Fixture* f) {
  RunOptions options;
  options.cancelRequested = [] { return false; };
  RunResult result;
  RunContext context;
  context.options = &options;
  context.result = &result;
  std::vector<double> plain, hosted, excess;
  for (int i = 0; i < 5; ++i) {
    plain.push_back(EngineSeconds(f->pixels, nullptr));
    {
      ScopedRunContext bound(&context);
      hosted.push_back(EngineSeconds(f->pixels, HostAbortProc));
    }
    excess.push_back(hosted.back() - plain.back());
  }
  f->engineSeconds = Median(plain);
  f->abortExcessSeconds = std::max(0.0, Median(excess));
}

void MakeFixture(bool withGrain, Fixture& f) {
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
  out.reset();
  MeasureEngine(&f);
}

Fixture& SharedFixture(bool withGrain) {
  if (withGrain) {
    static Fixture grainy;
    if (grainy.folder.empty()) MakeFixture(true, grainy);
    return grainy;
  }
  static Fixture clean;
  if (clean.folder.empty()) MakeFixture(false, clean);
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

void BM_CliRunSphereBilinear4096(benchmark::State& state) {
  Fixture& f = SharedFixture(state.range(0) != 0);
  const std::string errors = f.folder + "/errors.txt";
  std::map<std::string, std::vector<double>> runs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int code = RunCommand({"bake", f.input, "-o", f.output, "--type", "sphere", "--resample", "bilinear",
                                 "--force", "--quiet", "--timings"},
                                errors);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = ReadAll(errors);
    if (code != 0) {
      state.SkipWithError(("the command failed: " + text).c_str());
      return;
    }
    std::map<std::string, double> t = ParseTimings(text);
    if (!t.count("module") || !t.count("host")) {
      state.SkipWithError(("no module/host split in: " + text).c_str());
      return;
    }
    // The host's abortProc costs what it adds to the engine; that much of
    // the module's time is the host's.
    const double abortExcess = std::min(f.abortExcessSeconds, t["module"]);
    const double outside = t["decode"] + t["setup"] + t["host"] + abortExcess + t["encode"];
    for (const char* name : {"decode", "setup", "bake", "module", "host", "encode"})
      runs[std::string(name) + "_s"].push_back(t[name]);
    runs["engine_s"].push_back(t["module"] - abortExcess);
    runs["startup_s"].push_back(wall - t["total"]);
    runs["outside_pct"].push_back(t["total"] > 0 ? 100.0 * outside / t["total"] : 0);
    runs["Mpx_per_s"].push_back(double(kSide) * kSide / 1e6 / wall);
  }
  for (const auto& [name, values] : runs) state.counters[name] = Median(values);
  state.counters["abort_excess_s"] = f.abortExcessSeconds;
  state.counters["direct_engine_s"] = f.engineSeconds;
  state.counters["output_MB"] = double(std::filesystem::file_size(f.output)) / 1e6;
}
// Argument 1: a grainy picture (hard to compress); 0: a clean one.
BENCHMARK(BM_CliRunSphereBilinear4096)
    ->ArgName("grain")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
