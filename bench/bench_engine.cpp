// The engine on one 4096 x 4096 chunk, every bake type and resampling mode
// with 4 and 3 planes, side by side with the plain reference implementation
// in the same run. The host's abortProc (polled once per sample) and
// progressProc are cheap counters, as a host's are.
//
// The shipped engine runs three times per case: as shipped (AVX2 row loops
// where the processor has them) on all the processors the process may use,
// the same on one thread, and with its baseline x86-64 row loops on all
// processors. After the runs the program prints, per case, the output
// megapixels per second of each, the scaling from one thread to all (with
// the processor count and the target ratio), the ratios to the reference,
// and checks that all of them produced the same bytes; a difference makes
// it fail.
//
// Where OpenCV is installed (Debian's libopencv-dev; the benchmark only),
// its remap runs beside on the same picture, on all processors and on one,
// as a reference point: a map of the same unwrapping, built before the
// timing (the map's build is not timed). Its fixed-point weights give other
// bytes than ours, so it is a speed to aim at, not a model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/reference/chunk_fixture.h"
#include "../tests/reference/engine_variants.h"
#include "../tests/reference/reference_engine.h"
#include "bake/engine_threads.h"
#include "bake/fast_bake_tables.h"
#include "bake/filter_rect.h"

#ifdef ORBISFOLD_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 4096;

struct BakeType {
  const char* name;
  uint32_t code;
};
const BakeType kTypes[] = {{"cylinder", primtypeCylinder}, {"sphere", primtypeSphere}, {"globe", primtypeGlobe}};
struct Mode {
  const char* name;
  uint32_t code;
};
const Mode kModes[] = {{"nearest", interpolationNone}, {"bilinear", interpolationBilinear}, {"bicubic", interpolationBicubic}};

// One big chunk per plane count, shared by every case.
ChunkFixture& Chunk(int16_t planes) {
  static std::map<int16_t, std::unique_ptr<ChunkFixture>> chunks;
  std::unique_ptr<ChunkFixture>& chunk = chunks[planes];
  if (!chunk) {
    ChunkShape shape;
    shape.columns = kSide;
    shape.rows = kSide;
    shape.planes = planes;
    shape.imageMode = planes == 4 ? plugInModeCMYKColor : plugInModeRGBColor;
    chunk = std::make_unique<ChunkFixture>(shape);
    chunk->Randomize(4096);
  }
  return *chunk;
}

// The host's cancel poll: a counter, as cheap as a host's flag test.
int64_t gPolls = 0;
Boolean CheapAbort() {
  ++gPolls;
  return 0;
}
int64_t gProgressCalls = 0;
void CheapProgress(int32_t, int32_t) { ++gProgressCalls; }

uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::string CaseName(const BakeType& type, const Mode& mode, int16_t planes) {
  return std::string(type.name) + "/" + mode.name + "/" + std::to_string(planes) + "planes";
}

std::map<std::string, uint64_t>& Fingerprints() {
  static std::map<std::string, uint64_t> prints;
  return prints;
}

enum class Engine { Shipped, OneThread, Polls, Baseline, Reference, OpenCv, OpenCvOneThread };
const char* const kEngineNames[] = {"shipped", "onethread", "polls", "baseline", "reference", "opencv", "opencv1"};

// Polls made by the shipped engine per case, for the polls-only runs.
std::map<std::string, int64_t>& PollCounts() {
  static std::map<std::string, int64_t> counts;
  return counts;
}

// The host calls alone, as the calling thread makes them: the case's abort
// polls in the engine's own poll loop. Whatever the thread count, the
// calling thread needs at least this long.
void RunPolls(benchmark::State& state, BakeType type, Mode mode, int16_t planes) {
  ChunkFixture& chunk = Chunk(planes);
  chunk.record().abortProc = CheapAbort;
  const int64_t polls = PollCounts()[CaseName(type, mode, planes)];
  for (auto _ : state) {
    gPolls = 0;
    for (int64_t left = polls; left > 0; left -= 6434)
      benchmark::DoNotOptimize(PollSamples(chunk.globals(), int32_t(left < 6434 ? left : 6434)));
  }
  if (gPolls != polls) state.SkipWithError("not the engine's poll count");
}

#ifdef ORBISFOLD_HAVE_OPENCV
// The unwrapping as a map from output pixel centres to source positions:
// longitude across the width, and for the sphere and globe latitude down
// the height; the sphere also takes its rows from the latitude's sine.
void BuildMap(uint32_t type, cv::Mat* mapX, cv::Mat* mapY) {
  mapX->create(kSide, kSide, CV_32FC1);
  mapY->create(kSide, kSide, CV_32FC1);
  const double pi = 3.14159265358979323846;
  for (int r = 0; r < kSide; ++r) {
    const double phi = ((r + 0.5) / kSide - 0.5) * pi;
    for (int c = 0; c < kSide; ++c) {
      const double lambda = ((c + 0.5) / kSide - 0.5) * pi;
      const double radius = type == primtypeCylinder ? 1.0 : std::cos(phi);
      mapX->at<float>(r, c) = float((std::sin(lambda) * radius + 1.0) / 2.0 * kSide);
      mapY->at<float>(r, c) = float(type == primtypeSphere ? (std::sin(phi) + 1.0) / 2.0 * kSide : r + 0.5);
    }
  }
}

void RunOpenCv(benchmark::State& state, BakeType type, Mode mode, int16_t planes, bool allThreads) {
  ChunkFixture& chunk = Chunk(planes);
  const int rowBytes = int(chunk.record().inRowBytes);
  cv::Mat source(kSide, kSide, CV_8UC(planes), chunk.input.data(), size_t(rowBytes));
  cv::Mat mapX, mapY, output;
  BuildMap(type.code, &mapX, &mapY);
  const int interpolation = mode.code == interpolationBilinear  ? cv::INTER_LINEAR
                            : mode.code == interpolationBicubic ? cv::INTER_CUBIC
                                                                : cv::INTER_NEAREST;
  const int threads = cv::getNumThreads();
  cv::setNumThreads(allThreads ? int(ProcessorsOfProcess()) : 1);
  for (auto _ : state) {
    cv::remap(source, output, mapX, mapY, interpolation, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(output.data);
  }
  cv::setNumThreads(threads);
  state.counters["MP/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
#endif

void RunEngine(benchmark::State& state, BakeType type, Mode mode, int16_t planes, Engine engine) {
  ChunkFixture& chunk = Chunk(planes);
  BakeParameters& p = chunk.params();
  p.gPrimType = type.code;
  p.gInterpolationMode = mode.code;
  p.gSubdivide = 1;
  p.gTaperRatio = 100;
  p.gInterpolationWrap = 1;
  chunk.record().abortProc = CheapAbort;
  chunk.record().progressProc = CheapProgress;
  SetEngineThreadCountForTesting(engine == Engine::OneThread ? 1 : 0);
  for (auto _ : state) {
    gPolls = 0;
    gProgressCalls = 0;
    chunk.set_result(0);
    switch (engine) {
      case Engine::Shipped:
      case Engine::OneThread: DoFilterRect(chunk.globals(), 1); break;
      case Engine::Baseline: BaselineFilterRect(chunk.globals(), 1); break;
      case Engine::Reference: reference::FilterRect(chunk.globals(), 1); break;
      default: break;  // OpenCV runs in RunOpenCv
    }
    benchmark::DoNotOptimize(chunk.output.data());
  }
  SetEngineThreadCountForTesting(0);
  if (chunk.result() != 0) state.SkipWithError("the bake reported an error");
  state.counters["MP/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["polls"] = double(gPolls);
  if (engine == Engine::Shipped) PollCounts()[CaseName(type, mode, planes)] = gPolls;
  Fingerprints()[CaseName(type, mode, planes) + "/" + kEngineNames[int(engine)]] = Fingerprint(chunk.output);
}

// Keeps the median real time of every benchmark for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool single = run.repetitions <= 1 && run.run_type == Run::RT_Iteration;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (single || median) seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int16_t planes : {int16_t(4), int16_t(3)})
    for (const BakeType& type : kTypes)
      for (const Mode& mode : kModes)
        for (Engine engine : {Engine::Shipped, Engine::OneThread, Engine::Polls, Engine::Baseline,
                              Engine::Reference, Engine::OpenCv, Engine::OpenCvOneThread}) {
          const bool shipped = engine != Engine::Reference;
          const std::string name = CaseName(type, mode, planes) + "/" + kEngineNames[int(engine)];
          benchmark::internal::Benchmark* benchmark = nullptr;
          if (engine == Engine::OpenCv || engine == Engine::OpenCvOneThread) {
#ifdef ORBISFOLD_HAVE_OPENCV
            benchmark = benchmark::RegisterBenchmark(name.c_str(), RunOpenCv, type, mode, planes,
                                                     engine == Engine::OpenCv);
#endif
          } else if (engine == Engine::Polls) {
            benchmark = benchmark::RegisterBenchmark(name.c_str(), RunPolls, type, mode, planes);
          } else {
            benchmark = benchmark::RegisterBenchmark(name.c_str(), RunEngine, type, mode, planes, engine);
          }
          if (!benchmark) continue;
          benchmark->Unit(benchmark::kMillisecond)
              ->Iterations(1)
              // The reference takes seconds per run: one run of it, the
              // median of three of the shipped engine's.
              ->Repetitions(shipped ? 3 : 1)
              ->ReportAggregatesOnly(true)
              ->UseRealTime();
        }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  int failures = 0;
  const double megapixels = double(kSide) * kSide / 1e6;
  const int32_t cores = ProcessorsOfProcess();
  std::printf("\nOutput megapixels per second; ratios measured in this run. Processors: %d.\n", int(cores));
  std::printf("'all' runs on every processor the process may use, '1 thread' on the calling\n"
              "thread alone; 'scaling' is all / 1 thread, against the target (0.7 x processors\n"
              "for nearest, 0.55 x for bilinear and bicubic). 'baseline' is the engine with its\n"
              "row loops built for the baseline instruction set (all processors); 'shipped'\n"
              "picks the AVX2 build where the processor has it. 'x ref' is against the plain\n"
              "reference implementation (one thread). 'bound' is the most 'scaling' can be:\n"
              "1 thread / the case's abort polls alone, which the calling thread makes one\n"
              "after another whatever the thread count.\n\n");
  std::printf("'opencv' is OpenCV's remap of the same picture on all processors (and '1' on one);\n"
              "'x cv' is ours on all processors against it (empty without OpenCV).\n\n");
  std::printf("%-26s %9s %9s %8s %7s %7s %9s %9s %8s %9s %9s %7s  %s\n", "case", "all", "1 thread",
              "scaling", "target", "bound", "baseline", "reference", "x ref", "opencv", "opencv 1", "x cv", "bytes");
  for (int16_t planes : {int16_t(4), int16_t(3)})
    for (const BakeType& type : kTypes)
      for (const Mode& mode : kModes) {
        const std::string name = CaseName(type, mode, planes);
        auto shipped = reporter.seconds.find(name + "/shipped");
        auto one = reporter.seconds.find(name + "/onethread");
        auto baseline = reporter.seconds.find(name + "/baseline");
        auto ref = reporter.seconds.find(name + "/reference");
        if (shipped == reporter.seconds.end() || one == reporter.seconds.end() ||
            baseline == reporter.seconds.end() || ref == reporter.seconds.end())
          continue;
        const uint64_t expected = Fingerprints()[name + "/reference"];
        const bool same = Fingerprints()[name + "/shipped"] == expected &&
                          Fingerprints()[name + "/onethread"] == expected &&
                          Fingerprints()[name + "/baseline"] == expected;
        if (!same) ++failures;
        const double target = (mode.code == interpolationNone ? 0.7 : 0.55) * cores;
        char cv[64] = "";
        auto cvAll = reporter.seconds.find(name + "/opencv");
        auto cvOne = reporter.seconds.find(name + "/opencv1");
        if (cvAll != reporter.seconds.end() && cvOne != reporter.seconds.end())
          std::snprintf(cv, sizeof cv, "%9.1f %9.1f %6.2fx", megapixels / cvAll->second, megapixels / cvOne->second,
                        cvAll->second / shipped->second);
        auto polls = reporter.seconds.find(name + "/polls");
        const double bound = polls == reporter.seconds.end() ? 0 : one->second / polls->second;
        std::printf("%-26s %9.1f %9.1f %7.2fx %6.2fx %6.2fx %9.1f %9.1f %7.2fx %-27s  %s\n", name.c_str(),
                    megapixels / shipped->second, megapixels / one->second, one->second / shipped->second,
                    target, bound, megapixels / baseline->second, megapixels / ref->second,
                    ref->second / shipped->second, cv, same ? "identical" : "DIFFER");
      }
  if (failures) {
    std::fprintf(stderr, "\n%d case(s): the shipped engine's bytes differ from the reference\n", failures);
    return 1;
  }
  return 0;
}
