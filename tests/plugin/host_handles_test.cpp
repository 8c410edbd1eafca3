// The handle suite check and the module's own fallback handles.
#include <gtest/gtest.h>

#include <cstring>

#include "support/handle_suite_names.h"
#include "host/loading/module_loader.h"
#include "support/module_allocation_faults.h"
#include "plugin/plugin_globals.h"

namespace {

// These stubs only supply non-null addresses, which is enough for cases that vary one field of the
// table at a time.
Handle PI_CALL NullNew(int32_t) { return nullptr; }
void PI_CALL NullDispose(Handle) {}
int32_t PI_CALL NullGetSize(Handle) { return 0; }
OSErr PI_CALL NullSetSize(Handle, int32_t) { return noErr; }

HandleProcs CompleteSuite() {
  // The lock and unlock procedures stay null on purpose: the first case expects such a suite to be
  // accepted, so they are not among the required ones.
  return HandleProcs{1, 7, NullNew, NullDispose, NullGetSize, NullSetSize, nullptr, nullptr, nullptr,
                     nullptr};
}

TEST(HostHandleProcsUsable, AcceptsOnlyVersionOneWithSevenProceduresAndTheFourNeeded) {
  struct Case {
    const char* reason;
    // Lambdas without captures convert to this plain function pointer, so each row can carry its
    // own edit of the table.
    void (*change)(HandleProcs&);
    bool usable;
  };
  const Case cases[] = {
      {"complete version 1 suite", [](HandleProcs&) {}, true},
      {"more than 7 procedures", [](HandleProcs& p) { p.numHandleProcs = 9; }, true},
      {"version 0", [](HandleProcs& p) { p.handleProcsVersion = 0; }, false},
      {"version 2 is newer than we know", [](HandleProcs& p) { p.handleProcsVersion = 2; }, false},
      {"only 6 procedures", [](HandleProcs& p) { p.numHandleProcs = 6; }, false},
      {"no newProc", [](HandleProcs& p) { p.newProc = nullptr; }, false},
      {"no disposeProc", [](HandleProcs& p) { p.disposeProc = nullptr; }, false},
      {"no getSizeProc", [](HandleProcs& p) { p.getSizeProc = nullptr; }, false},
      {"no setSizeProc", [](HandleProcs& p) { p.setSizeProc = nullptr; }, false},
  };
  for (const Case& c : cases) {
    // A fresh suite per case keeps one row's damage from making the next row fail for the wrong
    // reason.
    HandleProcs procs = CompleteSuite();
    c.change(procs);
    EXPECT_EQ(HostHandleProcsUsable(&procs), c.usable) << c.reason;
  }
  EXPECT_FALSE(HostHandleProcsUsable(nullptr)) << "no suite at all";
  // The remaining checks tie the hand-built cases to the ready-made suites that other tests use,
  // so a suite offered as usable or unusable really is so.
  EXPECT_TRUE(HostHandleProcsUsable(HostHandleSuite(HandleSuiteOffer::Standard)));
  EXPECT_FALSE(HostHandleProcsUsable(HostHandleSuite(HandleSuiteOffer::Version2)));
  EXPECT_FALSE(HostHandleProcsUsable(HostHandleSuite(HandleSuiteOffer::Short)));
}

TEST(HostHandles, UsableSuiteIsUsedForEveryOperation) {
  HandleProcs* suite = HostHandleSuite(HandleSuiteOffer::Standard);
  // Both counters are compared with a starting value, never with zero, because handles and blocks
  // from elsewhere in the process may be alive.
  const int hostBefore = LiveHostHandles();
  const long blocksBefore = ModuleLiveGlobalBlocks();

  Handle handle = HostNewHandle(suite, 24);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(HostOwnsHandle(handle));
  EXPECT_EQ(LiveHostHandles(), hostBefore + 1);
  EXPECT_EQ(ModuleLiveGlobalBlocks(), blocksBefore) << "no module-made memory";
  // Locking must give the address the master pointer already holds, so code may reach the data
  // either way.
  EXPECT_EQ(HostLockHandle(suite, handle, true), *handle);
  HostUnlockHandle(suite, handle);
  HostDisposeHandle(suite, handle);
  EXPECT_EQ(LiveHostHandles(), hostBefore);
}

// Unusable suites of every kind fall back to module-made handles.
class FallbackHandles : public ::testing::TestWithParam<HandleSuiteOffer> {};

TEST_P(FallbackHandles, HaveTheHostShapeAreZeroFilledAndAreFreedOnDispose) {
  // For HandleSuiteOffer::None the test relies on this being accepted as a suite argument by every
  // handle function, just like the unusable tables.
  HandleProcs* suite = HostHandleSuite(GetParam());
  const int hostBefore = LiveHostHandles();
  const long blocksBefore = ModuleLiveGlobalBlocks();

  Handle handle = HostNewHandle(suite, 40);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(LiveHostHandles(), hostBefore) << "the host's suite must not be called";
  // The two blocks explain the failure test below, where skipping 0 or 1 allocations selects which
  // of them cannot be had.
  EXPECT_EQ(ModuleLiveGlobalBlocks(), blocksBefore + 2) << "a holder block and a data block";

  // handle -> holder, whose first member points at the data block.
  char* data = *handle;
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(data[i], 0) << "byte " << i;
  EXPECT_EQ(HostLockHandle(suite, handle, true), data);
  std::memset(data, 0x5A, 40);  // the whole block is writable
  HostUnlockHandle(suite, handle);
  EXPECT_EQ(*handle, data) << "unlocking leaves the block where it is";

  HostDisposeHandle(suite, handle);
  // Returning to the starting count means that both the holder and the data block were freed.
  EXPECT_EQ(ModuleLiveGlobalBlocks(), blocksBefore);
  HostDisposeHandle(suite, nullptr);  // ignored
  EXPECT_EQ(HostLockHandle(suite, nullptr, true), nullptr);
}

TEST_P(FallbackHandles, FailedAllocationOfEitherBlockGivesNullAndLeavesNothingBehind) {
  HandleProcs* suite = HostHandleSuite(GetParam());
  const long blocksBefore = ModuleLiveGlobalBlocks();
  for (int skip : {0, 1}) {  // 0: the holder block fails, 1: the data block
    // With skip 1 the holder is obtained before the data block fails, so the unchanged block count
    // shows that the holder is given back.
    FailModuleAllocationsAfter(skip, 1);
    EXPECT_EQ(HostNewHandle(suite, 16), nullptr) << "skip " << skip;
    EXPECT_EQ(ModuleLiveGlobalBlocks(), blocksBefore) << "skip " << skip;
  }
  // Asking for zero failures disarms the injection, so the null below can come only from the
  // negative size.
  FailNextModuleAllocations(0);
  EXPECT_EQ(HostNewHandle(suite, -1), nullptr) << "negative size";
}

// Each parameterised test runs three times, once per offer, so every reason for falling back meets
// the same expectations.
INSTANTIATE_TEST_SUITE_P(UnusableSuites, FallbackHandles,
                         ::testing::Values(HandleSuiteOffer::None, HandleSuiteOffer::Version2,
                                           HandleSuiteOffer::Short));

TEST(HostHandles, UsableSuiteWithoutLockProceduresStillLocksThroughTheMasterPointer) {
  // The table is copied because HostHandleSuite returns a pointer; clearing fields through it
  // would change the suite for other users.
  HandleProcs procs = *HostHandleSuite(HandleSuiteOffer::Standard);
  procs.lockProc = nullptr;
  procs.unlockProc = nullptr;
  Handle handle = HostNewHandle(&procs, 8);
  ASSERT_NE(handle, nullptr);
  // With no lock procedure to call, the address has to come from dereferencing the handle, and the
  // unlock that follows must cope with the missing procedure too.
  EXPECT_EQ(HostLockHandle(&procs, handle, true), *handle);
  HostUnlockHandle(&procs, handle);
  HostDisposeHandle(&procs, handle);
}

}  // namespace
