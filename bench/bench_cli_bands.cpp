// Wall time and peak memory of the orbisfold command on big RGBA pictures,
// with the default memory budget (what the whole picture needs in one
// band, up to the int32 the record holds) and with a 64 MB budget that
// forces many bands: 8192 x 8192 and 16384 x 16384 (whose one-band cost
// is beyond int32, so even the default bakes it in bands). A sphere with
// bicubic resampling, whose bands read the most input rows. The output of
// every banded run is checked against the default run's, byte for byte
// (same_as_default 1). Peak memory is the command's maximum resident set,
// read from the kernel when it exits; doc_copies_MB is what the picture's
// two copies take (the document and the untouched source), the floor of
// any run. Every figure is the median over the iterations.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

#include "tests/support/timings_text.h"

extern char** environ;

namespace {

constexpr int kPlanes = 4;

std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orbisfold_bands_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// A picture with gradients, hard edges and a little grain, written as a
// quickly compressed PNG.
void WriteInput(const std::string& path, int side) {
  std::vector<uint8_t> row(size_t(side) * kPlanes);
  OIIO::ImageSpec spec(side, side, kPlanes, OIIO::TypeDesc::UINT8);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  spec.attribute("png:compressionLevel", 1);
  auto out = OIIO::ImageOutput::create(path);
  if (!out || !out->open(path, spec)) std::abort();
  uint32_t noise = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &row[size_t(x) * kPlanes];
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 29);
      const bool stripe = ((x / 512) + (y / 512)) % 2 == 0;
      p[0] = uint8_t((x * 255 / side + grain) & 255);
      p[1] = uint8_t((y * 255 / side + grain) & 255);
      p[2] = uint8_t(stripe ? 200 + grain : 40 + grain);
      p[3] = uint8_t(x < side / 8 ? 128 : 255);
    }
    if (!out->write_scanline(y, 0, OIIO::TypeDesc::UINT8, row.data())) std::abort();
  }
  out->close();
}

struct Fixture {
  std::string folder;
  std::string input;
  std::string defaultOutput;  // the default run's output, kept for comparison
  ~Fixture() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& FixtureFor(int side) {
  static std::map<int, Fixture> fixtures;
  Fixture& f = fixtures[side];
  if (f.folder.empty()) {
    f.folder = TempFolder();
    f.input = f.folder + "/in.png";
    WriteInput(f.input, side);
  }
  return f;
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the command; returns its exit code, its peak resident set in bytes,
// and leaves its stderr in `errors`.
int RunCommand(const std::vector<std::string>& arguments, const std::string& errors, double* peakBytes) {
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
  struct rusage usage {};
  if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) == 0)
    wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  *peakBytes = double(usage.ru_maxrss) * 1024.0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Argument 0: the side; argument 1: the budget in MB, 0 for the default.
void BM_CliSphereBicubicBands(benchmark::State& state) {
  const int side = int(state.range(0));
  const int64_t budgetMB = state.range(1);
  Fixture& f = FixtureFor(side);
  const std::string output = f.folder + (budgetMB ? "/banded.png" : "/default.png");
  const std::string errors = f.folder + "/errors.txt";
  std::vector<std::string> arguments = {"bake", f.input, "-o", output, "--type", "sphere", "--resample",
                                        "bicubic", "--force", "--quiet", "--timings"};
  if (budgetMB) arguments.insert(arguments.end(), {"--memory", std::to_string(budgetMB) + "MB"});

  std::map<std::string, std::vector<double>> runs;
  for (auto _ : state) {
    double peak = 0;
    const auto start = std::chrono::steady_clock::now();
    const int code = RunCommand(arguments, errors, &peak);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = ReadAll(errors);
    if (code != 0) {
      state.SkipWithError(("the command failed: " + text).c_str());
      return;
    }
    std::map<std::string, double> t = ParseTimings(text);
    runs["wall_s"].push_back(wall);
    runs["bake_s"].push_back(t["bake"]);
    runs["peak_MB"].push_back(peak / 1e6);
    runs["bands"].push_back(t["bands"]);
  }
  for (const auto& [name, values] : runs) state.counters[name] = Median(values);
  state.counters["doc_copies_MB"] = 2.0 * side * side * kPlanes / 1e6;
  if (!budgetMB) {
    f.defaultOutput = output;
  } else if (!f.defaultOutput.empty()) {
    state.counters["same_as_default"] = ReadAll(output) == ReadAll(f.defaultOutput) ? 1 : 0;
  }
}
// The default run of a size first, so that the banded run is compared with it.
BENCHMARK(BM_CliSphereBicubicBands)
    ->ArgNames({"side", "budget_MB"})
    ->Args({8192, 0})
    ->Args({8192, 64})
    ->Args({16384, 0})
    ->Args({16384, 64})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
