// A whole run through the host on a 4096 x 4096 RGBA picture (sphere,
// bilinear) next to the host's own share of it: delivering the band into the
// host's buffers and writing it back, and the abortProc the engine polls
// once per sample. The difference between the first and the others is the
// engine's time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/run/advance_state.h"
#include "host/run/filter_run.h"
#include "host/run/run_callbacks.h"

namespace {

constexpr int32_t kSide = 4096;

Document& Picture() {
  static Document picture = [] {
    Document d;
    d.width = kSide;
    d.height = kSide;
    d.colorPlanes = 3;
    d.hasTransparency = true;
    d.pixels.resize(size_t(kSide) * kSide * 4);
    uint32_t state = 12345;
    for (uint8_t& b : d.pixels) {
      state = state * 1664525u + 1013904223u;
      b = uint8_t(state >> 24);
    }
    return d;
  }();
  return picture;
}

Descriptor SphereBilinear() {
  Descriptor d;
  d.items.push_back(
      EnumeratedItem(FourCharCode("priM"), FourCharCode("mooD"), FourCharCode("moD1")));
  d.items.push_back(
      EnumeratedItem(FourCharCode("intM"), FourCharCode("mooI"), FourCharCode("moI1")));
  return d;
}

void WholeRun(benchmark::State& state, HostPersonality personality) {
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
  if (!module) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunOptions options;
  options.personality = personality;
  options.play = SphereBilinear();
  for (auto _ : state) {
    state.PauseTiming();
    Document document = Picture();
    state.ResumeTiming();
    const RunResult result = RunFilter(*module, document, options);
    if (result.result != noErr) state.SkipWithError("the run failed");
    benchmark::DoNotOptimize(document.pixels.data());
  }
  state.counters["Mpx/s"] = benchmark::Counter(
      double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// What the host adds to a run besides the engine: the copy of the source,
// one band of the whole picture delivered in and out, and written back.
void HostShare(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Document document = Picture();
    state.ResumeTiming();
    std::vector<uint8_t> source(document.pixels.begin(), document.pixels.end());
    DeliveryState delivery;
    InitDeliveryState(&delivery, &document, &source, false);
    FilterRecord record = {};
    record.inRect = record.outRect = record.maskRect = Rect{0, 0, kSide, kSide};
    record.inHiPlane = record.outHiPlane = 3;
    record.inputRate = record.maskRate = 0x10000;
    record.inputPadding = record.outputPadding = record.maskPadding = 255;
    DeliverRequest(&delivery, &record);
    WriteBackOutput(&delivery);
    benchmark::DoNotOptimize(document.pixels.data());
  }
}

// The engine polls abortProc once per output sample.
void AbortPolls(benchmark::State& state) {
  RunOptions options;
  options.cancelRequested = [] { return false; };
  RunResult result;
  RunContext context;
  context.options = &options;
  context.result = &result;
  ScopedRunContext bound(&context);
  for (auto _ : state) {
    for (int i = 0; i < 4096; ++i) benchmark::DoNotOptimize(HostAbortProc());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
}

BENCHMARK_CAPTURE(WholeRun, full, HostPersonality::Full)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, basic, HostPersonality::Basic)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(HostShare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AbortPolls);

}  // namespace

BENCHMARK_MAIN();
