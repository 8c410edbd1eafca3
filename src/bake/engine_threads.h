// Worker threads of the engine's own. A chunk's output rows are written by
// several threads while the calling (host's) thread makes every host call:
// it polls abortProc and reports progress exactly as the plain loop does,
// in the same order, and publishes each row once its polls have passed.
// Workers only read the input, mask and per-chunk tables and write output
// rows of their own, so the bytes are the same with any number of them.
//
// The threads are created for one chunk and joined before it returns, so
// nothing outlives a selector call. When a thread cannot be created the
// work goes on with those that exist, down to the calling thread alone; no
// exception leaves this code.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/processor_count.h"  // ProcessorsOfProcess

// Threads to write a chunk of `samples` samples with: the processors the
// process may run on (its affinity mask), fewer for a chunk too small to
// share out, unless a test has set the count. At least 1.
int32_t EngineThreadCount(int64_t samples);

// For tests: the thread count of every later chunk; 0 goes back to the
// processor count. Not reachable through the module's entry point.
void SetEngineThreadCountForTesting(int32_t threads);

// Runs `task`(context, index) for the indices the calling thread
// publishes, in any order and on any thread of the pipeline. Tasks must
// touch disjoint output and may not call the host.
class RowPipeline {
 public:
  using Task = void (*)(const void* context, int32_t index);

  // `threads` counts the calling thread; with 1 the calling thread runs
  // each task as it is published (Publish returns after running it).
  // `tasks` is how many tasks the chunk will publish at most; the workers
  // are handed them in batches of a few, so that waking them costs the
  // calling thread little.
  RowPipeline(int32_t threads, int32_t tasks, Task task, const void* context) noexcept;
  ~RowPipeline();  // Finish()
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;

  // Tasks [0, count) may run; count only grows. Called by the calling
  // thread after it has written the tasks' data.
  void Publish(int32_t count) noexcept;

  // Runs what is left (the calling thread helps), then joins the workers.
  void Finish() noexcept;

  // Worker threads running besides the calling thread.
  int32_t Workers() const { return int32_t(workers_.size()); }

 private:
  bool RunOne() noexcept;  // claims and runs one published task; false when none is free
  void HandOver() noexcept;  // makes the pending tasks visible to the workers
  void WorkerLoop() noexcept;

  Task task_;
  const void* context_;
  int32_t batch_ = 1;    // tasks handed over at once
  int32_t pending_ = 0;  // published by the caller, not yet handed over
  std::atomic<int32_t> published_{0};
  std::atomic<int32_t> next_{0};      // first task not yet claimed
  std::atomic<int32_t> spinning_{0};  // workers waiting briefly for work
  std::atomic<int32_t> sleeping_{0};  // workers asleep until woken
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> workers_;
  bool joined_ = false;
};
