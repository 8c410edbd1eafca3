// The parameters record: defaults of a new record, reuse of an old one.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/bake_parameters.h"
#include "plugin_test_support.h"

namespace {

// The globals point into the host's result word and filter record, so a result set through them
// shows up in the host, and the host must outlive them.
PluginGlobals GlobalsFor(TestFilterRecord& host) {
  PluginGlobals globals{};
  globals.result = &host.resultWord;
  globals.filterRecord = &host.record;
  return globals;
}

TEST(EnsureParameters, NewRecordHoldsTheDefaults) {
  // The record's handle can come from the host's handle suite or, when the host offers none, from
  // the module itself. The defaults must not depend on which of them allocated it.
  for (HandleSuiteOffer offer : {HandleSuiteOffer::Standard, HandleSuiteOffer::None}) {
    SCOPED_TRACE(offer == HandleSuiteOffer::Standard ? "host suite" : "module-made handle");
    TestFilterRecord host(offer);
    PluginGlobals globals = GlobalsFor(host);
    EnsureParameters(&globals);
    EXPECT_EQ(host.resultWord, noErr);
    ASSERT_NE(Handle(host.record.parameters), nullptr);
    const BakeParameters& p = *Parameters(&globals);
    EXPECT_EQ(p.gSubdivide, 1);
    EXPECT_EQ(p.gTaperRatio, 100);
    EXPECT_EQ(p.gPrimType, primtypeCylinder);
    EXPECT_EQ(p.gPrimType, 0x6D6F4430u);
    EXPECT_EQ(p.gChunkRows, 1);
    EXPECT_EQ(p.gMakeTemplate, 0);
    EXPECT_EQ(p.gIgnoreSelection, 0);
    EXPECT_EQ(p.gInterpolationWrap, 0);
    EXPECT_EQ(p.gUseAdvanceState, 0);
    EXPECT_EQ(p.gHostIsPremiere, 0);
    // No resampling is the plain number 0, not the 'moI0' code.
    EXPECT_EQ(p.gInterpolationMode, 0u);
    EXPECT_NE(p.gInterpolationMode, uint32_t(interpolationNone));
    // Not written: they hold what the zero-filled allocation gave.
    EXPECT_EQ(p.gShowDialog, 0);
    EXPECT_EQ(p.ScaleFactor, 0);
  }
}

TEST(EnsureParameters, FailedAllocationGivesMemFullAndLeavesNoRecord) {
  TestFilterRecord host;
  PluginGlobals globals = GlobalsFor(host);
  // Fails one allocation only, so the retry further down succeeds without any reset.
  HostFailNextHandleAllocations(1);
  EnsureParameters(&globals);
  EXPECT_EQ(host.resultWord, memFullErr);
  EXPECT_EQ(Handle(host.record.parameters), nullptr);

  // The first attempt left memFullErr in the shared result word; it is cleared so that the check
  // below sees the outcome of the retry alone.
  host.resultWord = noErr;
  ValidateParameters(&globals);  // tries again
  EXPECT_EQ(host.resultWord, noErr);
  ASSERT_NE(Handle(host.record.parameters), nullptr);
  // EnsureParameters alone leaves this field at 0, so the 1 shows that ValidateParameters both
  // created the record and then asked for the dialog.
  EXPECT_EQ(Parameters(&globals)->gShowDialog, 1);
}

TEST(ValidateParameters, ExistingRecordIsReusedAndOnlyShowDialogChanges) {
  TestFilterRecord host;
  PluginGlobals globals = GlobalsFor(host);
  EnsureParameters(&globals);
  ASSERT_NE(Handle(host.record.parameters), nullptr);
  // Kept to compare with later: equal values would not prove that the record is the same one.
  const Handle handle = host.record.parameters;

  // The previous run's choices, some of them out of range: kept as they are.
  BakeParameters& p = *Parameters(&globals);
  p.gPrimType = primtypeGlobe;
  p.gSubdivide = 99;
  p.gTaperRatio = -5;
  p.gInterpolationMode = interpolationBicubic;
  p.gInterpolationWrap = 1;
  p.gMakeTemplate = 1;
  p.gIgnoreSelection = 1;
  p.gChunkRows = 17;
  p.ScaleFactor = 3;
  p.gUseAdvanceState = 1;
  p.gHostIsPremiere = 1;
  // Set to 0 first, or the change to 1 could not be seen.
  p.gShowDialog = 0;
  // The expected record is a byte copy of the current one with a single field changed. Copying
  // with memcpy takes any padding along, so the memcmp at the end can cover the whole record,
  // including fields this test doesn't name.
  BakeParameters expected;
  std::memcpy(&expected, &p, sizeof expected);
  expected.gShowDialog = 1;

  ValidateParameters(&globals);
  EXPECT_EQ(host.resultWord, noErr);
  EXPECT_EQ(Handle(host.record.parameters), handle) << "the same record, not a new one";
  EXPECT_EQ(Parameters(&globals)->gPrimType, uint32_t(primtypeGlobe));
  EXPECT_EQ(std::memcmp(Parameters(&globals), &expected, sizeof expected), 0);
}

// The numbers are spelled out so that a change of byte order in the constants is noticed. For
// 'moI0' the bytes from the top are 6D, 6F, 49 and 30, one for each character, which gives
// 0x6D6F4930.
TEST(BakeParameters, CodesAreFourCharacterCodesWithTheFirstCharacterOnTop) {
  EXPECT_EQ(uint32_t(primtypeCylinder), 0x6D6F4430u);
  EXPECT_EQ(uint32_t(primtypeSphere), 0x6D6F4431u);
  EXPECT_EQ(uint32_t(primtypeGlobe), 0x6D6F4432u);
  EXPECT_EQ(uint32_t(interpolationNone), 0x6D6F4930u);
  EXPECT_EQ(uint32_t(interpolationBilinear), 0x6D6F4931u);
  EXPECT_EQ(uint32_t(interpolationBicubic), 0x6D6F4932u);
}

}  // namespace
