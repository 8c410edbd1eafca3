// The parameter block's callbacks against a bound run: abort polling,
// progress forwarding, advanceState faults, and one run per thread.
#include "host/run/run_callbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The context points at members of this same object, so a BoundRun must stay where it was built
// and not be copied or moved. Each test declares its ScopedRunContext after it, so the binding
// ends before the run is destroyed.
struct BoundRun {
  RunOptions options;
  RunResult result;
  RunContext context;
  FilterRecord record = {};
  Document document;
  std::vector<uint8_t> source;

  BoundRun() {
    document.width = 4;
    document.height = 3;
    document.colorPlanes = 1;
    document.pixels.assign(12, 7);
    source.assign(document.pixels.begin(), document.pixels.end());
    context.options = &options;
    context.result = &result;
    context.record = &record;
    InitDeliveryState(&context.delivery, &document, &source, false);
    record.inRect = record.outRect = Rect{0, 0, 3, 4};
    // 0x10000 is a rate of 1.0 in 16.16 fixed point. The rates must be set even without a mask,
    // because a zero rate makes the request invalid.
    record.inputRate = record.maskRate = 0x10000;
  }
};

TEST(RunCallbacks, AbortReportsFromTheFaultPollOnAndLatches) {
  BoundRun run;
  run.options.faults.cancelAtAbortPoll = 5;
  ScopedRunContext bound(&run.context);
  for (int poll = 1; poll <= 8; ++poll) EXPECT_EQ(HostAbortProc(), poll >= 5 ? 1 : 0) << poll;
  EXPECT_EQ(run.context.abortPolls, 8);
}

// The cancel question is asked on the first poll and then every 256th, so
// the per-sample poll stays cheap and a cancel is still seen at once.
TEST(RunCallbacks, CancelQuestionIsAskedSparingly) {
  BoundRun run;
  int asked = 0;
  bool cancel = false;
  run.options.cancelRequested = [&] {
    ++asked;
    return cancel;
  };
  ScopedRunContext bound(&run.context);
  EXPECT_EQ(HostAbortProc(), 0);
  EXPECT_EQ(asked, 1);
  // Polls 2 to 256 pass without a question; the next one is due at poll 1 + 256 = 257.
  for (int i = 2; i <= 256; ++i) EXPECT_EQ(HostAbortProc(), 0);
  EXPECT_EQ(asked, 1);
  cancel = true;
  EXPECT_EQ(HostAbortProc(), 1);  // poll 257
  EXPECT_EQ(asked, 2);
  cancel = false;
  EXPECT_EQ(HostAbortProc(), 1) << "a reported cancel stays reported";
}

TEST(RunCallbacks, ProgressIsForwardedAndThrowingObserversStayOutside) {
  BoundRun run;
  std::vector<std::pair<int32_t, int32_t>> seen;
  run.options.progress = [&](int32_t done, int32_t total) {
    seen.emplace_back(done, total);
    // The exception must end inside HostProgressProc: if it escaped, it would end this test. The
    // third call still reaches the observer, so one failure does not switch progress off.
    if (done == 2) throw std::runtime_error("terminal gone");
  };
  ScopedRunContext bound(&run.context);
  HostProgressProc(1, 10);
  HostProgressProc(2, 10);
  HostProgressProc(3, 10);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(RunCallbacks, AdvanceStateFailsAtTheFaultCallAndDeliversNothing) {
  BoundRun run;
  run.options.faults.failAdvanceStateAtCall = 2;
  run.options.faults.advanceStateError = -36;
  ScopedRunContext bound(&run.context);
  EXPECT_EQ(HostAdvanceState(), noErr);
  void* delivered = run.record.inData;
  ASSERT_NE(delivered, nullptr);
  // A different rectangle is requested, so if the failing call delivered anything, inData could
  // change.
  run.record.inRect = Rect{1, 1, 2, 2};
  EXPECT_EQ(HostAdvanceState(), -36);
  EXPECT_EQ(run.record.inData, delivered);
  // The failed call is counted as a call, but no request is recorded for it.
  EXPECT_EQ(run.result.advanceStateCalls, 2);
  EXPECT_EQ(run.result.requests.size(), 1u);
  EXPECT_EQ(HostAdvanceState(), noErr) << "only the one call fails";
}

TEST(RunCallbacks, OutsideARunTheyAnswerHarmlessly) {
  EXPECT_EQ(HostAbortProc(), 0);
  HostProgressProc(1, 2);
  EXPECT_EQ(HostAdvanceState(), paramErr);
}

TEST(RunCallbacks, EachThreadServesItsOwnRun) {
  constexpr int kThreads = 6;
  // Threads count mismatches here, and the test checks the sum once all are joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      BoundRun run;
      // Each thread cancels at a different poll, 1000 to 1005. If runs shared their context, the
      // poll counts would mix and some thread would see its cancel at the wrong poll.
      run.options.faults.cancelAtAbortPoll = 1000 + t;
      ScopedRunContext bound(&run.context);
      for (int poll = 1; poll <= 2000; ++poll) {
        if (HostAbortProc() != (poll >= 1000 + t ? 1 : 0)) ++wrong;
      }
      if (run.context.abortPolls != 2000) ++wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
