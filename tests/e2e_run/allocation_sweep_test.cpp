// Whole runs under faults at every point: an allocation that fails at
// index N of a run (in the host or in the module, for every N the run
// reaches), and a cancel at every abort poll. Each run either ends with the
// reference bytes or fails with its code (memFullErr, userCanceledErr)
// with the document as it was, never a success with other bytes: a played
// descriptor that cannot be read must not turn into a default bake.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "support/case_names.h"
#include "support/run_fixture.h"
#ifdef _WIN32
#include "support/hooked_module/hooked_module.h"
#endif

namespace {

// Counting allocator: while armed, the allocation with index gFailAt
// throws (and the nothrow forms, which call this one, give null).
std::atomic<bool> gArmed{false};
std::atomic<long> gCount{0};
std::atomic<long> gFailAt{-1};

// Counts one allocation; true for the one to fail.
bool Vetoed(std::size_t) {
  return gArmed.load(std::memory_order_relaxed) && gCount.fetch_add(1) == gFailAt.load();
}

}  // namespace

bool AllocationVetoed(std::size_t size) { return Vetoed(size); }

#include "support/vetoed_operator_new.inc"

namespace {

using namespace e2e;

#ifdef _WIN32
// The Windows module links its own runtime, which the operator new above
// does not reach. Its test-only build (ORBISFOLD_HOOKED.8bf) takes the same
// veto for its operator new and its global memory, so that host and module
// allocations are counted in one sequence, as on Linux.
std::unique_ptr<LoadedModule> LoadSweptModule() {
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_HOOKED_MODULE_PATH, &error);
  EXPECT_NE(module, nullptr) << error;
  if (!module) return module;
  const hooked::Exports exports = hooked::Find();
  EXPECT_NE(exports.setVeto, nullptr) << "the test-only exports are missing";
  if (exports.setVeto) exports.setVeto(Vetoed);
  return module;
}
#else
// The module shares the process's operator new.
std::unique_ptr<LoadedModule> LoadSweptModule() { return LoadModule(); }
#endif

struct SweepCase {
  const char* why;
  HostPersonality personality;
  Params params;
};

Params SphereBicubic() {
  Params p;
  p.prim = kSphere;
  p.interpolation = kBicubic;
  return p;
}

Params ConeTemplate() {
  Params p;
  p.taper = 40;
  p.subdivide = 3;
  p.makeTemplate = true;
  p.interpolation = kBilinear;
  return p;
}

const SweepCase kSweeps[] = {
    {"sphere bicubic played on the full host", HostPersonality::Full, SphereBicubic()},
    {"sphere bicubic played on the basic host", HostPersonality::Basic, SphereBicubic()},
    {"cone template played on the gimp host", HostPersonality::Gimp, ConeTemplate()},
};

class AllocationSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweep, EveryFailedAllocationEndsInMemFullErrOrTheReferenceBytes) {
  const SweepCase& c = GetParam();
  const Document source = Picture(24, 16);
  RunOptions options;
  options.personality = c.personality;
  options.play = ParamsDescriptor(c.params);

  // Each run gets a module of its own: the parameters a module keeps from
  // its last run would hide parameters that were never read.
  Document reference = source;
  ASSERT_EQ(RunFilter(*LoadSweptModule(), reference, options).result, noErr);
  // The played parameters take effect: the reference is no default bake.
  Document defaults = source;
  RunOptions plain = options;
  plain.play.reset();
  ASSERT_EQ(RunFilter(*LoadSweptModule(), defaults, plain).result, noErr);
  ASSERT_FALSE(reference.pixels == defaults.pixels);

  int failures = 0, successes = 0;
  for (long index = 0;; ++index) {
    Document document = source;
    std::unique_ptr<LoadedModule> module = LoadSweptModule();
    ASSERT_NE(module, nullptr);
    gCount = 0;
    gFailAt = index;
    gArmed = true;
    const RunResult result = RunFilter(*module, document, options);
    gArmed = false;
    const long reached = gCount.load();
    if (result.result == noErr) {
      ++successes;
      EXPECT_TRUE(document.pixels == reference.pixels) << "allocation " << index << ": success with other bytes";
    } else {
      ++failures;
      EXPECT_EQ(result.result, memFullErr) << "allocation " << index;
      EXPECT_TRUE(document.pixels == source.pixels) << "allocation " << index << ": a failed run changed the document";
    }
    if (reached <= index) break;  // the run no longer reaches this index: every one was tried
    ASSERT_LT(index, 200000) << "the sweep does not end";
  }
  EXPECT_GT(failures, 0);
  EXPECT_GT(successes, 0);
  RecordProperty("allocation_indices", failures + successes);
}

INSTANTIATE_TEST_SUITE_P(Runs, AllocationSweep, ::testing::ValuesIn(kSweeps), NameFromWhy());

#ifndef _WIN32
// The module registers itself as it loads, where nothing may throw: an
// allocation that fails at any point of the load leaves the load failed
// with a message (or bad_alloc from the host's own side), never an abort.
TEST(LoadSweep, EveryFailedAllocationWhileTheModuleLoadsFailsTheLoadWithAMessage) {
  int refused = 0;
  for (long index = 0;; ++index) {
    std::string error;
    std::unique_ptr<LoadedModule> module;
    gCount = 0;
    gFailAt = index;
    gArmed = true;
    try {
      module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
    } catch (const std::bad_alloc&) {
      error = "bad_alloc";
    }
    gArmed = false;
    const long reached = gCount.load();
    if (!module) {
      ++refused;
      EXPECT_FALSE(error.empty()) << "allocation " << index;
    }
    module.reset();
    if (reached <= index) break;
    ASSERT_LT(index, 100000) << "the sweep does not end";
  }
  EXPECT_GT(refused, 0);
  // A load after them all works as ever.
  EXPECT_NE(LoadModule(), nullptr);
}
#endif

// A large picture is copied by a few threads; an allocation that fails
// while they start leaves the copy to the threads that did, which are
// joined (a thread left joinable ended the process).
TEST(LoadSweep, AFailedAllocationWhileTheCopyThreadsStartEndsTheRunCleanly) {
  const Document source = Picture(2400, 2400);
  RunOptions options;
  options.personality = HostPersonality::Basic;
  for (long index = 0; index < 12; ++index) {
    Document document = source;
    std::unique_ptr<LoadedModule> module = LoadSweptModule();
    ASSERT_NE(module, nullptr);
    gCount = 0;
    gFailAt = index;
    gArmed = true;
    RunResult result;
    try {
      result = RunFilter(*module, document, options);
    } catch (const std::bad_alloc&) {
      result.result = memFullErr;
    }
    gArmed = false;
    EXPECT_TRUE(result.result == noErr || result.result == memFullErr) << "allocation " << index;
  }
}

TEST(CancelSweep, ACancelAtEveryPollEndsInUserCanceledErrOrTheReferenceBytes) {
  std::unique_ptr<LoadedModule> module = LoadModule();
  ASSERT_NE(module, nullptr);
  const Document source = Picture(12, 8);
  RunOptions options;
  options.play = ParamsDescriptor(SphereBicubic());
  Document reference = source;
  const RunResult all = RunFilter(*module, reference, options);
  ASSERT_EQ(all.result, noErr);
  ASSERT_GT(all.abortPolls, 1);
  for (int64_t poll = 1; poll <= all.abortPolls + 1; ++poll) {
    Document document = source;
    options.faults.cancelAtAbortPoll = int(poll);
    const RunResult result = RunFilter(*module, document, options);
    if (result.result == noErr) {
      EXPECT_GT(poll, all.abortPolls);
      EXPECT_TRUE(document.pixels == reference.pixels) << "poll " << poll;
    } else {
      EXPECT_EQ(result.result, userCanceledErr) << "poll " << poll;
      // One band: a cancelled band is dropped whole.
      EXPECT_TRUE(document.pixels == source.pixels) << "poll " << poll;
    }
  }
}

}  // namespace
