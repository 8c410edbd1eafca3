#include "bake/engine_threads.h"

#include <new>
#include <system_error>

namespace {

std::atomic<int32_t> threadCountForTesting{0};

// No more threads than this, whatever the machine: beyond it the calling
// thread's polls decide the speed anyway.
constexpr int32_t kMaxEngineThreads = 64;

// Samples a thread should have to write before another one pays for its
// start (some tens of microseconds each): a small chunk, a preview, runs
// on fewer threads or on the calling thread alone.
constexpr int64_t kSamplesPerThread = 64 * 1024;

}  // namespace

int32_t EngineThreadCount(int64_t samples) {
  int32_t threads = threadCountForTesting.load(std::memory_order_relaxed);
  if (threads <= 0) {
    threads = ProcessorsOfProcess();
    const int64_t worthwhile = samples / kSamplesPerThread;
    if (worthwhile < threads) threads = int32_t(worthwhile);
  }
  if (threads < 1) threads = 1;
  return threads < kMaxEngineThreads ? threads : kMaxEngineThreads;
}

void SetEngineThreadCountForTesting(int32_t threads) {
  threadCountForTesting.store(threads, std::memory_order_relaxed);
}

RowPipeline::RowPipeline(int32_t threads, int32_t tasks, Task task, const void* context) noexcept
    : task_(task), context_(context) {
  if (threads < 1) threads = 1;
  // About eight batches per thread: enough to keep every worker busy to
  // the end, few enough that wake-ups are rare.
  batch_ = tasks / (8 * threads);
  if (batch_ < 1) batch_ = 1;
  // Every failure to get a thread (no memory for its record, the system's
  // limit on threads) leaves the work to those that exist.
  try {
    workers_.reserve(size_t(threads - 1));
  } catch (...) {
    return;
  }
  for (int32_t t = 1; t < threads; ++t) {
    try {
      workers_.emplace_back([this] { WorkerLoop(); });
    } catch (...) {
      break;
    }
  }
}

RowPipeline::~RowPipeline() { Finish(); }

bool RowPipeline::RunOne() noexcept {
  int32_t index = next_.load(std::memory_order_relaxed);
  for (;;) {
    if (index >= published_.load(std::memory_order_acquire)) return false;
    if (next_.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel)) break;
  }
  task_(context_, index);
  return true;
}

namespace {

// A short wait for the next batch before going to sleep: waking a
// sleeping worker costs the calling thread a system call. Only one worker
// waits this way at a time, so that idle ones do not take processor time from the calling
// thread, whose polls set the pace (all the more on a busy machine).
void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

constexpr int kSpinsBeforeSleep = 300;
constexpr int32_t kMaxSpinners = 1;

}  // namespace

void RowPipeline::WorkerLoop() noexcept {
  for (;;) {
    if (RunOne()) continue;
    if (spinning_.fetch_add(1, std::memory_order_seq_cst) < kMaxSpinners) {
      for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
        SpinPause();
        if (next_.load(std::memory_order_relaxed) < published_.load(std::memory_order_acquire) ||
            finished_.load(std::memory_order_relaxed))
          break;
      }
    }
    spinning_.fetch_sub(1, std::memory_order_seq_cst);
    if (RunOne()) continue;
    // Nothing free: sleep until a task is published or the pipeline ends.
    // The count of sleepers (and of spinners) changes before the last look
    // at the queue, and Publish reads them after raising the queue's end,
    // so one of the two always sees the other.
    std::unique_lock<std::mutex> lock(mutex_);
    sleeping_.fetch_add(1, std::memory_order_seq_cst);
    wake_.wait(lock, [this] {
      return finished_.load(std::memory_order_seq_cst) ||
             next_.load(std::memory_order_seq_cst) < published_.load(std::memory_order_seq_cst);
    });
    sleeping_.fetch_sub(1, std::memory_order_seq_cst);
    if (finished_.load(std::memory_order_seq_cst) &&
        next_.load(std::memory_order_seq_cst) >= published_.load(std::memory_order_seq_cst))
      return;
  }
}

void RowPipeline::Publish(int32_t count) noexcept {
  if (count <= pending_) return;
  pending_ = count;
  if (!workers_.empty() && count - published_.load(std::memory_order_relaxed) < batch_) return;
  HandOver();
}

void RowPipeline::HandOver() noexcept {
  const int32_t count = pending_;
  if (count <= published_.load(std::memory_order_relaxed)) return;
  published_.store(count, std::memory_order_seq_cst);
  if (workers_.empty()) {
    while (RunOne()) {
    }
    return;
  }
  // A spinning worker takes the batch without a wake-up.
  if (spinning_.load(std::memory_order_seq_cst) == 0 && sleeping_.load(std::memory_order_seq_cst) > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_all();
  }
  // When the workers fall behind the polls, the calling thread writes a
  // row too instead of running further ahead.
  const int32_t backlog = count - next_.load(std::memory_order_relaxed);
  if (backlog > 2 * int32_t(workers_.size()) + 2) RunOne();
}

void RowPipeline::Finish() noexcept {
  if (joined_) return;
  joined_ = true;
  HandOver();
  while (RunOne()) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.store(true, std::memory_order_seq_cst);
    wake_.notify_all();
  }
  for (std::thread& worker : workers_) {
    try {
      worker.join();
    } catch (...) {
    }
  }
  workers_.clear();
}
