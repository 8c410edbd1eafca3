// The engine on one 4096 x 4096 chunk, every bake type and resampling mode
// with 4 and 3 planes, side by side with the plain reference implementation
// in the same run. The host's abortProc (polled once per sample) and
// progressProc are cheap counters, as a host's are.
//
// The shipped engine runs twice per case: as shipped (AVX2 row loops where
// the processor has them) and with its baseline x86-64 row loops. After the
// runs the program prints, per case, the output megapixels per second of
// each, their ratios to the reference, and checks that all three produced
// the same bytes; a difference makes it fail.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/reference/chunk_fixture.h"
#include "../tests/reference/engine_variants.h"
#include "../tests/reference/reference_engine.h"
#include "bake/filter_rect.h"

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

enum class Engine { Shipped, Baseline, Reference };
const char* const kEngineNames[] = {"shipped", "baseline", "reference"};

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
  for (auto _ : state) {
    gPolls = 0;
    gProgressCalls = 0;
    chunk.set_result(0);
    switch (engine) {
      case Engine::Shipped: DoFilterRect(chunk.globals(), 1); break;
      case Engine::Baseline: BaselineFilterRect(chunk.globals(), 1); break;
      case Engine::Reference: reference::FilterRect(chunk.globals(), 1); break;
    }
    benchmark::DoNotOptimize(chunk.output.data());
  }
  if (chunk.result() != 0) state.SkipWithError("the bake reported an error");
  state.counters["MP/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["polls"] = double(gPolls);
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
        for (Engine engine : {Engine::Shipped, Engine::Baseline, Engine::Reference}) {
          const bool shipped = engine != Engine::Reference;
          const std::string name = CaseName(type, mode, planes) + "/" + kEngineNames[int(engine)];
          benchmark::RegisterBenchmark(name.c_str(), RunEngine, type, mode, planes, engine)
              ->Unit(benchmark::kMillisecond)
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
  std::printf("\nOutput megapixels per second; ratios against the reference in this run.\n");
  std::printf("'baseline' is the shipped engine with its row loops built for the baseline\n"
              "instruction set; 'shipped' picks the AVX2 build where the processor has it.\n\n");
  std::printf("%-26s %9s %9s %9s %9s %9s  %s\n", "case", "shipped", "baseline", "reference", "ratio",
              "baseline", "bytes");
  for (int16_t planes : {int16_t(4), int16_t(3)})
    for (const BakeType& type : kTypes)
      for (const Mode& mode : kModes) {
        const std::string name = CaseName(type, mode, planes);
        auto shipped = reporter.seconds.find(name + "/shipped");
        auto baseline = reporter.seconds.find(name + "/baseline");
        auto ref = reporter.seconds.find(name + "/reference");
        if (shipped == reporter.seconds.end() || baseline == reporter.seconds.end() ||
            ref == reporter.seconds.end())
          continue;
        const uint64_t expected = Fingerprints()[name + "/reference"];
        const bool same = Fingerprints()[name + "/shipped"] == expected && Fingerprints()[name + "/baseline"] == expected;
        if (!same) ++failures;
        std::printf("%-26s %9.1f %9.1f %9.1f %8.2fx %8.2fx  %s\n", name.c_str(), megapixels / shipped->second,
                    megapixels / baseline->second, megapixels / ref->second, ref->second / shipped->second,
                    ref->second / baseline->second, same ? "identical" : "DIFFER");
      }
  if (failures) {
    std::fprintf(stderr, "\n%d case(s): the shipped engine's bytes differ from the reference\n", failures);
    return 1;
  }
  return 0;
}
