// A run's time split: what the host's callbacks take while the module has
// control is the host's, not the module's, and the two parts add up to
// the run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/run_fixture.h"

namespace {

using namespace e2e;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RunTimeSplit, CallbacksInsideTheSelectorsCountAsTheHosts) {
  constexpr int kSlowCalls = 4;
  constexpr auto kPause = std::chrono::milliseconds(15);
  const double paused = kSlowCalls * std::chrono::duration<double>(kPause).count();
  Params params;
  params.prim = kSphere;
  params.interpolation = kBilinear;
  // Both band paths: progress comes from inside the selectors either way,
  // the continue path's deliveries from between them.
  for (HostPersonality personality : {HostPersonality::Full, HostPersonality::Basic}) {
    SCOPED_TRACE(personality == HostPersonality::Full ? "full host" : "basic host");
    Document document = Picture(64, 48);
    int calls = 0;
    RunOptions options;
    options.progress = [&](int32_t, int32_t) {
      if (calls++ < kSlowCalls) std::this_thread::sleep_for(kPause);
    };
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = Bake(document, params, personality, options);
    const double wall = SecondsSince(start);
    ASSERT_EQ(result.result, noErr);
    ASSERT_GE(calls, kSlowCalls);
    EXPECT_GE(result.hostSeconds, paused) << "the progress callbacks' time is the host's";
    EXPECT_LT(result.moduleSeconds, wall - paused) << "and none of it the module's";
    EXPECT_GT(result.moduleSeconds, 0.0);
    EXPECT_LE(result.moduleSeconds + result.hostSeconds, wall);
    // The module is loaded before the run's clock starts; the rest of the
    // wall time is the split's.
    EXPECT_GT(result.moduleSeconds + result.hostSeconds, paused);
  }
}

}  // namespace
