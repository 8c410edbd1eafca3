// The engine spreads a chunk's rows over worker threads of its own. With
// any number of them (1 to 15) it must give the plain loops' bytes, result,
// abort polls and progress calls, make every host call on the calling
// thread, and stop at a cancel exactly where the plain loop stops.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "bake/engine_threads.h"
#include "bake/filter_rect.h"
#include "reference/chunk_fixture.h"
#include "reference/reference_engine.h"

namespace {

struct Case {
  const char* reason;
  int32_t columns, rows;
  int16_t planes, imageMode;
  uint32_t type, resampling;
  int16_t segments, taper;
  bool wrap, mask, premiere;
  int32_t m;
  bool gimp;
};

const Case kCases[] = {
    {"sphere bilinear RGBA", 41, 29, 4, plugInModeRGBColor, primtypeSphere, interpolationBilinear, 1, 100, false,
     false, false, 1, false},
    {"sphere bicubic RGB, wrap, mask", 37, 31, 3, plugInModeRGBColor, primtypeSphere, interpolationBicubic, 3, 100,
     true, true, false, 1, false},
    {"globe nearest gray, 24 segments", 53, 17, 1, plugInModeGrayScale, primtypeGlobe, interpolationNone, 24, 0,
     false, false, false, 1, false},
    {"globe bilinear CMYK+alpha, mask", 30, 40, 5, plugInModeCMYKColor, primtypeGlobe, interpolationBilinear, 2, 0,
     true, true, true, 1, false},
    {"cone bicubic RGBA, Premiere, mask", 45, 23, 4, plugInModeRGBColor, primtypeCylinder, interpolationBicubic, 1,
     37, false, true, true, 1, false},
    {"cylinder nearest RGB, 7 segments", 64, 33, 3, plugInModeRGBColor, primtypeCylinder, interpolationNone, 7, 0,
     true, false, false, 1, false},
    {"cylinder bilinear multichannel", 29, 19, 4, plugInModeMultichannel, primtypeCylinder, interpolationBilinear,
     1, 100, true, false, false, 1, false},
    {"subsampled preview sphere", 13, 11, 3, plugInModeRGBColor, primtypeSphere, interpolationBilinear, 1, 100,
     false, true, false, 2, true},
    {"two rows", 17, 2, 3, plugInModeRGBColor, primtypeSphere, interpolationBicubic, 1, 100, false, false, false, 1,
     false},
};

struct Outcome {
  std::vector<uint8_t> output;
  int16_t result;
  int64_t polls;
  std::vector<std::pair<int32_t, int32_t>> progress;
  int64_t foreignThreadCalls;
};

// threads 0: the plain reference loops.
Outcome Bake(const Case& c, int32_t threads, int64_t cancelAt) {
  ChunkShape shape;
  shape.columns = c.columns;
  shape.rows = c.rows;
  shape.planes = c.planes;
  shape.imageMode = c.imageMode;
  shape.haveMask = c.mask;
  shape.m = c.m;
  shape.gimp = c.gimp;
  ChunkFixture chunk(shape);
  chunk.Randomize(uint32_t(c.columns * 131 + c.rows));
  BakeParameters& p = chunk.params();
  p.gPrimType = c.type;
  p.gInterpolationMode = c.resampling;
  p.gSubdivide = c.segments;
  p.gTaperRatio = c.taper;
  p.gInterpolationWrap = c.wrap;
  p.gHostIsPremiere = c.premiere;
  FixtureCallbacks& callbacks = FixtureCallbacks::Get();
  callbacks.Reset();
  callbacks.cancelAtPoll = cancelAt;
  if (threads == 0) {
    reference::FilterRect(chunk.globals(), 1);
  } else {
    SetEngineThreadCountForTesting(threads);
    DoFilterRect(chunk.globals(), 1);
    SetEngineThreadCountForTesting(0);
  }
  return {chunk.output, chunk.result(), callbacks.polls, callbacks.progress, callbacks.foreignThreadCalls};
}

void ExpectSame(const Outcome& expected, const Outcome& actual, const std::string& what) {
  ASSERT_EQ(actual.foreignThreadCalls, 0) << what << ": a host callback was made off the calling thread";
  ASSERT_EQ(expected.result, actual.result) << what;
  ASSERT_EQ(expected.polls, actual.polls) << what;
  ASSERT_EQ(expected.progress, actual.progress) << what;
  ASSERT_EQ(expected.output.size(), actual.output.size()) << what;
  for (size_t i = 0; i < expected.output.size(); ++i)
    ASSERT_EQ(int(expected.output[i]), int(actual.output[i])) << what << ": first difference at byte " << i;
}

TEST(ThreadedEngine, EveryThreadCountGivesThePlainResultWithAndWithoutACancel) {
  std::mt19937 rng(14);
  for (const Case& c : kCases) {
    const Outcome whole = Bake(c, 0, 0);
    ASSERT_EQ(whole.result, 0) << c.reason;
    ASSERT_GT(whole.polls, 0) << c.reason;
    const int64_t random = 1 + int64_t(rng() % uint64_t(whole.polls));
    for (int64_t cancelAt : {int64_t(0), int64_t(1), whole.polls, random}) {
      const Outcome expected = cancelAt ? Bake(c, 0, cancelAt) : whole;
      for (int32_t threads = 1; threads <= 15; ++threads) {
        std::ostringstream what;
        what << c.reason << ", " << threads << " threads, cancel at poll " << cancelAt;
        ExpectSame(expected, Bake(c, threads, cancelAt), what.str());
      }
    }
  }
}

// On a small sphere, a cancel at each poll in turn, with a few thread
// counts: every place a cancel can fall inside a row, a step or a block of
// rows handed to the threads.
TEST(ThreadedEngine, ACancelAtEveryPollStopsWhereThePlainLoopStops) {
  const Case small = {"small sphere", 9, 7, 3, plugInModeRGBColor, primtypeSphere, interpolationBilinear, 2, 100,
                      true, true, false, 1, false};
  const int64_t polls = Bake(small, 0, 0).polls;
  ASSERT_GT(polls, 50);
  for (int64_t at = 1; at <= polls; ++at) {
    const Outcome expected = Bake(small, 0, at);
    for (int32_t threads : {2, 3, 8, 15}) {
      std::ostringstream what;
      what << threads << " threads, cancel at poll " << at;
      ExpectSame(expected, Bake(small, threads, at), what.str());
    }
  }
}

#ifdef _WIN32
// Reserves the address space in blocks of 2 MB and more until no such
// block is left: a thread's stack (the program reserves 2 MB for each)
// then has no room, while the heap still grows into the smaller holes.
// Windows has no limit on a process's address space to set, so the space
// is taken instead, for as long as this lives. A 64-bit process has 128 TB
// of it, so the blocks start larger there.
class AddressSpaceTaken {
 public:
  AddressSpaceTaken() {
    blocks_.reserve(4096);
    const size_t largest = sizeof(void*) == 8 ? size_t(1) << 46 : size_t(1) << 30;
    for (size_t size = largest; size >= (size_t(2) << 20); size /= 2) {
      while (blocks_.size() < blocks_.capacity()) {
        void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
        if (!block) break;
        blocks_.push_back(block);
      }
    }
  }
  ~AddressSpaceTaken() {
    for (void* block : blocks_) VirtualFree(block, 0, MEM_RELEASE);
  }
  AddressSpaceTaken(const AddressSpaceTaken&) = delete;
  AddressSpaceTaken& operator=(const AddressSpaceTaken&) = delete;

 private:
  std::vector<void*> blocks_;
};

bool AThreadCanBeCreated() {
  try {
    std::thread thread([] {});
    thread.join();
    return true;
  } catch (...) {
    return false;
  }
}
#endif

// When no thread can be created (here: no address space left for a
// thread's stack), the calling thread writes every row itself: the same
// result, and no exception or crash. On Linux run in a child process, whose
// limits do not reach the test program; on Windows with the address space
// taken for the length of the bake.
TEST(ThreadedEngine, WithoutThreadsTheCallingThreadDoesTheWork) {
#if defined(_WIN32)
  const Case& c = kCases[0];
  const Outcome expected = Bake(c, 0, 0);
  Outcome actual;
  bool threadsLeft = true;
  {
    AddressSpaceTaken taken;
    threadsLeft = AThreadCanBeCreated();
    if (!threadsLeft) actual = Bake(c, 15, 0);
  }
  ASSERT_FALSE(threadsLeft) << "the address space could not be taken";
  ExpectSame(expected, actual, "15 threads asked for, none to be had");
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own address space needs no limit";
#else
  const Case& c = kCases[0];
  const Outcome expected = Bake(c, 0, 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) _exit(3);
    std::fclose(statm);
    const rlim_t used = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (rlim_t(4) << 20), used + (rlim_t(4) << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
    const Outcome actual = Bake(c, 15, 0);
    const bool same = actual.output == expected.output && actual.result == expected.result &&
                      actual.polls == expected.polls && actual.progress == expected.progress;
    _exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: other bytes or calls; 3, 4: the limit could not be set";
#endif
}

TEST(ThreadedEngine, ThreadCountFollowsTheProcessorsAndTheWorkUnlessSet) {
  const int32_t processors = ProcessorsOfProcess();
  EXPECT_GE(processors, 1);
  EXPECT_EQ(EngineThreadCount(int64_t(1) << 40), processors < 64 ? processors : 64);
  EXPECT_EQ(EngineThreadCount(1000), 1) << "a small chunk stays on the calling thread";
  SetEngineThreadCountForTesting(5);
  EXPECT_EQ(EngineThreadCount(1000), 5);
  SetEngineThreadCountForTesting(0);
}

}  // namespace
