// Creating, finding and failing to get the per-instance globals.
#include <gtest/gtest.h>

#include "support/module_allocation_faults.h"
#include "plugin/bake_parameters.h"
#include "plugin_test_support.h"

namespace {

// A usable suite whose lock fails, counting what happens to the handle.
struct LockFailingSuite {
  // The counters are static because the suite's procedures are plain function pointers and receive
  // no object to count in.
  static int disposed;
  static Handle lastDisposed;
  // Forwarding to the standard suite yields a real handle, so creation succeeds and
  // LiveHostHandles can reveal a leak.
  static Handle PI_CALL New(int32_t size) {
    return HostHandleSuite(HandleSuiteOffer::Standard)->newProc(size);
  }
  static void PI_CALL Dispose(Handle h) {
    ++disposed;
    lastDisposed = h;
    HostHandleSuite(HandleSuiteOffer::Standard)->disposeProc(h);
  }
  static int32_t PI_CALL GetSize(Handle) { return 0; }
  static OSErr PI_CALL SetSize(Handle, int32_t) { return noErr; }
  // This is the failure under test: the handle exists, but locking it gives no address.
  static char* PI_CALL Lock(Handle, Boolean) { return nullptr; }
  static void PI_CALL Unlock(Handle) {}
  // Building the table also resets the counters, so each test must call this before the action it
  // measures.
  static HandleProcs Procs() {
    disposed = 0;
    lastDisposed = nullptr;
    return HandleProcs{1, 7, New, Dispose, GetSize, SetSize, Lock, Unlock, nullptr, nullptr};
  }
};
int LockFailingSuite::disposed = 0;
Handle LockFailingSuite::lastDisposed = nullptr;

// What the initialisation routine saw when it ran.
struct InitObservation {
  int runs = 0;
  // The -1 starting values differ from the expected 0, so an initialisation that never ran cannot
  // pass for a correct one.
  intptr_t dataWordDuringInit = -1;
  int16_t resultDuringInit = -1;
  FilterRecord* filterRecordDuringInit = nullptr;
};
InitObservation gSeen;
// The initialisation routine is handed only the globals, so the fixture publishes the address of
// the data word here for it to read.
intptr_t* gWatchedDataWord = nullptr;

void ObservingInit(PluginGlobals* globals) {
  ++gSeen.runs;
  gSeen.dataWordDuringInit = *gWatchedDataWord;
  gSeen.resultDuringInit = gResult(globals);
  gSeen.filterRecordDuringInit = globals->filterRecord;
}

class AcquireGlobalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The observation is file-wide and outlives a single test; without this reset, run counts
    // would carry over into the next one.
    gSeen = InitObservation{};
    gWatchedDataWord = &host.dataWord;
  }
  PluginGlobals* Acquire(HandleProcs* procs) {
    // On success the tests unlock the handle found in the data word before they go on, pairing
    // each acquisition with one unlock.
    return AcquireGlobals(&host.resultWord, &host.record, procs, int32_t(sizeof(PluginGlobals)),
                          &host.dataWord, ObservingInit);
  }
  TestFilterRecord host;
};

TEST_F(AcquireGlobalsTest, FirstCallCreatesTheRecordAndHandsItOverOnlyAfterInit) {
  // A non-zero start makes the clearing visible; with 0 the check on the result word would pass
  // even if nothing wrote to it.
  host.resultWord = 77;
  PluginGlobals* globals = Acquire(host.record.handleProcs);
  ASSERT_NE(globals, nullptr);
  EXPECT_EQ(gSeen.runs, 1);
  EXPECT_EQ(gSeen.dataWordDuringInit, 0) << "the data word is written after initialisation";
  EXPECT_EQ(gSeen.resultDuringInit, 0) << "the result word is cleared before initialisation";
  EXPECT_EQ(gSeen.filterRecordDuringInit, &host.record);
  ASSERT_NE(host.dataWord, 0);
  // The data word holds the handle itself, cast to an integer. Dereferencing the handle once gives
  // the address of the record, which must be the pointer returned.
  EXPECT_EQ(reinterpret_cast<char*>(globals), *reinterpret_cast<Handle>(host.dataWord));
  EXPECT_EQ(globals->result, &host.resultWord);
  HostUnlockHandle(host.record.handleProcs, reinterpret_cast<Handle>(host.dataWord));
}

TEST_F(AcquireGlobalsTest, LaterCallFindsTheSameRecordAndRefreshesItsPointers) {
  PluginGlobals* first = Acquire(host.record.handleProcs);
  ASSERT_NE(first, nullptr);
  HostUnlockHandle(host.record.handleProcs, reinterpret_cast<Handle>(host.dataWord));
  const intptr_t dataWord = host.dataWord;

  // A host may pass a different record and result word on each call. Using separate objects here
  // shows that the stored pointers are replaced and not merely still correct from the first call.
  FilterRecord otherRecord = host.record;
  int16_t otherResult = 55;
  PluginGlobals* again =
      AcquireGlobals(&otherResult, &otherRecord, host.record.handleProcs,
                     int32_t(sizeof(PluginGlobals)), &host.dataWord, ObservingInit);
  ASSERT_EQ(again, first);
  EXPECT_EQ(gSeen.runs, 1) << "no second initialisation";
  EXPECT_EQ(host.dataWord, dataWord);
  EXPECT_EQ(again->result, &otherResult);
  // The new result word started at 55, so 0 shows that it is cleared on a repeat call as well.
  EXPECT_EQ(otherResult, 0);
  EXPECT_EQ(again->filterRecord, &otherRecord);
  HostUnlockHandle(host.record.handleProcs, reinterpret_cast<Handle>(host.dataWord));
}

TEST_F(AcquireGlobalsTest, LockFailureOnCreationDisposesTheNewHandleAndLeavesTheDataWordZero) {
  HandleProcs procs = LockFailingSuite::Procs();
  const int before = LiveHostHandles();
  EXPECT_EQ(Acquire(&procs), nullptr);
  EXPECT_EQ(LockFailingSuite::disposed, 1);
  EXPECT_NE(LockFailingSuite::lastDisposed, nullptr);
  EXPECT_EQ(host.dataWord, 0);
  EXPECT_EQ(gSeen.runs, 0);
  // An unchanged count shows that the handle was really released through the suite, beyond the
  // dispose procedure having been entered.
  EXPECT_EQ(LiveHostHandles(), before);
}

TEST_F(AcquireGlobalsTest, LockFailureOfAnExistingHandleGivesNullAndKeepsTheHandle) {
  // The record is first created with the working suite, so that only the later lock can fail.
  ASSERT_NE(Acquire(host.record.handleProcs), nullptr);
  HostUnlockHandle(host.record.handleProcs, reinterpret_cast<Handle>(host.dataWord));
  const intptr_t dataWord = host.dataWord;
  HandleProcs procs = LockFailingSuite::Procs();
  EXPECT_EQ(Acquire(&procs), nullptr);
  // The data word must survive a failed lock, since it is the host's only link to the existing
  // record and a later call may still succeed with it.
  EXPECT_EQ(host.dataWord, dataWord);
  EXPECT_EQ(LockFailingSuite::disposed, 0) << "the host's record is never freed by the module";
}

TEST_F(AcquireGlobalsTest, AllocationFailureGivesNullWithoutRunningInit) {
  HostFailNextHandleAllocations(1);
  EXPECT_EQ(Acquire(host.record.handleProcs), nullptr);
  EXPECT_EQ(host.dataWord, 0);
  EXPECT_EQ(gSeen.runs, 0);
}

// The entry point's answer to memory that cannot be had, through the
// host's suite and through module-made handles.
TEST(EntryPointMemory, AllocationFailureGivesMemFullAndTheNextCallTriesAgain) {
  for (HandleSuiteOffer offer : {HandleSuiteOffer::Standard, HandleSuiteOffer::None}) {
    SCOPED_TRACE(offer == HandleSuiteOffer::Standard ? "host suite" : "module-made handles");
    TestFilterRecord host(offer);
    // Each kind of handle draws on its own allocator, so the failure has to be armed where that
    // kind gets its memory. One failure is enough, because the globals are the first thing
    // allocated.
    if (offer == HandleSuiteOffer::Standard) {
      HostFailNextHandleAllocations(1);
    } else {
      FailNextModuleAllocations(1);
    }
    EXPECT_EQ(host.Call(filterSelectorParameters), memFullErr);
    EXPECT_EQ(host.dataWord, 0);
    EXPECT_EQ(Handle(host.record.parameters), nullptr) << "no handler ran";

    // The single armed failure is used up, so the same host object can now complete the call that
    // failed before.
    EXPECT_EQ(host.Call(filterSelectorParameters), noErr);
    EXPECT_NE(host.dataWord, 0);
    ASSERT_NE(Handle(host.record.parameters), nullptr);
    // The path runs from the data word to the handle, from there to the globals, and through them
    // to the parameters.
    EXPECT_EQ(Parameters(reinterpret_cast<PluginGlobals*>(*reinterpret_cast<Handle>(host.dataWord)))
                  ->gShowDialog,
              1);
  }
}

TEST(EntryPointMemory, ParametersThatCannotBeCreatedGiveMemFullAndAreCreatedOnTheNextCall) {
  TestFilterRecord host(HandleSuiteOffer::None);
  // The globals take a holder and a data block; then both attempts at the
  // parameters (initialisation, then the parameters selector) fail.
  FailModuleAllocationsAfter(2, 2);
  EXPECT_EQ(host.Call(filterSelectorParameters), memFullErr);
  EXPECT_NE(host.dataWord, 0) << "the globals are kept";
  EXPECT_EQ(Handle(host.record.parameters), nullptr);

  // The globals from the failed call are still there, so this call has to create only the
  // parameters.
  EXPECT_EQ(host.Call(filterSelectorParameters), noErr);
  ASSERT_NE(Handle(host.record.parameters), nullptr);
  auto* parameters = reinterpret_cast<BakeParameters*>(*host.record.parameters);
  EXPECT_EQ(parameters->gShowDialog, 1);
  EXPECT_EQ(parameters->gSubdivide, 1);
}

TEST(EntryPointMemory, HandlersThatNeedNoMemoryLeaveTheHostsHandlesUnlocked) {
  TestFilterRecord host;
  const int before = LiveHostHandles();
  ASSERT_EQ(host.Call(filterSelectorParameters), noErr);
  EXPECT_EQ(LiveHostHandles(), before + 2) << "globals and parameters";
  // An unlocked host handle can be resized; a locked one cannot.
  Handle globals = reinterpret_cast<Handle>(host.dataWord);
  // The size asked for is the current one, so nothing changes; the return code serves purely as a
  // probe for a lock left behind.
  EXPECT_EQ(host.record.handleProcs->setSizeProc(globals, int32_t(sizeof(PluginGlobals))), noErr);
  // No selector has the value -1, so this takes the error path, which must release the globals
  // just as the successful path does.
  EXPECT_EQ(host.Call(-1), filterBadParameters);
  EXPECT_EQ(host.record.handleProcs->setSizeProc(globals, int32_t(sizeof(PluginGlobals))), noErr);
}

}  // namespace
