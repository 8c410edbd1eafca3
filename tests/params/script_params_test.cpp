#include <gtest/gtest.h>

#include <cstring>

#include "bake/chunk_processing.h"
#include "support/case_names.h"
#include "fake_descriptor_host.h"
#include "params/script_params.h"
#include "plugin/prepare_start.h"

namespace {

// The array reference of length 5 accepts four characters plus the terminator, so a key literal of
// another length does not compile.
constexpr DescriptorKeyID K(const char (&text)[5]) { return FourCharCode(text); }

// Compares field by field, so padding bytes in the structure cannot make equal records differ. A
// field missing from this list would go unnoticed by the tests that expect an unchanged record.
bool SameRecord(const BakeParameters& a, const BakeParameters& b) {
  return a.gSubdivide == b.gSubdivide && a.gTaperRatio == b.gTaperRatio &&
         a.gShowDialog == b.gShowDialog && a.gChunkRows == b.gChunkRows &&
         a.gPrimType == b.gPrimType && a.gInterpolationMode == b.gInterpolationMode &&
         a.gInterpolationWrap == b.gInterpolationWrap && a.gMakeTemplate == b.gMakeTemplate &&
         a.gIgnoreSelection == b.gIgnoreSelection && a.gUseAdvanceState == b.gUseAdvanceState;
}

TEST(ReadScript, OnlySubdivideAboveItsRangeIsPinnedAndTheRestKept) {
  FakeDescriptorHost host;
  host.entries = {{K("subD"), K("long"), 30}};
  // Copied before the read, so every field except the subdivision is compared with its starting
  // value. The entry of 30 must arrive as 24, the upper bound.
  BakeParameters expected = host.params;
  expected.gSubdivide = 24;

  EXPECT_EQ(ReadScriptParams(&host.globals), noErr);
  EXPECT_TRUE(SameRecord(host.params, expected));
  EXPECT_EQ(host.resultWord, 0);
}

// Nine entries go in, two with keys the module does not know. An unknown key must not end the
// loop: one stands first and the other in the middle, with known keys after both.
TEST(ReadScript, ReadsEveryKeyAndSkipsUnknownOnes) {
  FakeDescriptorHost host;
  host.entries = {
      {K("xtra"), K("long"), 5},                                // unknown: skipped
      {K("priM"), K("enum"), static_cast<int32_t>(primtypeGlobe)},
      {K("subD"), K("long"), 12},
      {K("tapE"), K("long"), -40},                              // pinned to 0
      {K("makT"), K("bool"), 1},
      {K("Nope"), K("bool"), 1},                                // unknown: skipped
      {K("entI"), K("bool"), 0},
      {K("intM"), K("enum"), static_cast<int32_t>(interpolationBicubic)},
      {K("intW"), K("bool"), 0},
  };
  ReadScriptParams(&host.globals);
  EXPECT_EQ(host.params.gPrimType, primtypeGlobe);
  EXPECT_EQ(host.params.gSubdivide, 12);
  EXPECT_EQ(host.params.gTaperRatio, 0);
  EXPECT_EQ(host.params.gMakeTemplate, 1);
  EXPECT_EQ(host.params.gIgnoreSelection, 0);
  EXPECT_EQ(host.params.gInterpolationMode, interpolationBicubic);
  EXPECT_EQ(host.params.gInterpolationWrap, 0);
  EXPECT_EQ(host.getValueCalls, 7);  // no value was read for the unknown keys
  // The chunk rows have no key in the descriptor, so the host's starting value must survive the
  // read.
  EXPECT_EQ(host.params.gChunkRows, 9);
}

TEST(ReadScript, OffersTheSevenKeysInTheirOrder) {
  FakeDescriptorHost host;
  ReadScriptParams(&host.globals);
  const std::vector<DescriptorKeyID> expected = {K("priM"), K("tapE"), K("subD"), K("makT"),
                                                 K("entI"), K("intM"), K("intW")};
  EXPECT_EQ(host.keysOffered, expected);
  // The element one past the count is the 0 that ends the key list, so the array must hold one
  // more element than kScriptKeyCount says.
  EXPECT_EQ(kScriptKeys[kScriptKeyCount], 0u);
}

// Enumerations get no range check on reading, unlike the two integers. An unknown code and a plain
// 0 both have to reach the record as they are.
TEST(ReadScript, EnumerationsOutsideTheCodesAreStoredUnchanged) {
  FakeDescriptorHost host;
  host.entries = {{K("priM"), K("enum"), static_cast<int32_t>(K("zzz9"))},
                  {K("intM"), K("enum"), 0}};
  ReadScriptParams(&host.globals);
  EXPECT_EQ(host.params.gPrimType, K("zzz9"));
  EXPECT_EQ(host.params.gInterpolationMode, 0u);
}

// closeResult is what the host answers when the reader is closed, and ReadScriptParams must return
// it unchanged. expectedResultWord is what may then stand in the host's result word, which is not
// the same in every case.
struct CloseCase {
  const char* why;
  OSErr closeResult;
  int16_t expectedResultWord;
};

class ReadScriptClosing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ReadScriptClosing, OnlyRealErrorsReachTheResultAndTheDescriptorIsFreed) {
  const CloseCase& c = GetParam();
  FakeDescriptorHost host;
  host.entries = {{K("subD"), K("long"), 4}};
  host.closeResult = c.closeResult;
  // Kept before the call, because the read sets the field to null and the handle could not be
  // compared afterwards.
  const Handle handedOver = host.descriptorParameters.descriptor;

  EXPECT_EQ(ReadScriptParams(&host.globals), c.closeResult) << c.why;
  EXPECT_EQ(host.resultWord, c.expectedResultWord) << c.why;
  EXPECT_EQ(host.params.gSubdivide, 4) << c.why;  // what was read stays read
  EXPECT_EQ(host.descriptorParameters.descriptor, nullptr) << c.why;
  // Exactly one disposal: the module owns the descriptor once it has read it, and must free it
  // whether or not closing reported an error. Clearing the field keeps the freed handle from being
  // used again.
  ASSERT_EQ(host.disposed.size(), 1u) << c.why;
  EXPECT_EQ(host.disposed[0], handedOver) << c.why;
}

// A missing key is returned to the caller but leaves the result word at 0, since a descriptor may
// hold only some of the keys. The codes -50 and userCanceledErr go into the result word as they
// are.
INSTANTIATE_TEST_SUITE_P(
    Results, ReadScriptClosing,
    ::testing::Values(CloseCase{"clean close", noErr, 0},
                      CloseCase{"an expected key was missing", errMissingParameter, 0},
                      CloseCase{"any other error", -50, -50},
                      CloseCase{"a cancel from the host", userCanceledErr, userCanceledErr}),
    NameFromWhy());

// The descriptor is empty here, so the error comes from closing alone. The 4 by 4 area with 3
// planes gives the start selector something to process, and the 7s in inRect are a marker that
// requesting a band would overwrite.
TEST(ReadScript, AClosingErrorStopsTheStartSelectorBeforeAnyBand) {
  FakeDescriptorHost host;
  host.closeResult = -50;
  host.record.filterRect = {0, 0, 4, 4};
  host.record.planes = 3;
  host.record.inRect = {7, 7, 7, 7};
  DoStart(&host.globals);
  EXPECT_EQ(host.resultWord, -50);
  EXPECT_EQ(host.record.inRect.top, 7);  // no band was requested
  EXPECT_EQ(host.record.inRect.bottom, 7);
}

// In the cases below, playInfo 1 turns the dialog flag on, while 0 and 2 turn it off.
// showDialogBefore is the opposite of the expected value in each case, so a read that leaves the
// flag alone fails.
struct PlayCase {
  const char* why;
  bool readerAvailable;
  int16_t playInfo;
  uint8_t showDialogBefore;
  uint8_t expectedShowDialog;
};

class ReadScriptPlayInfo : public ::testing::TestWithParam<PlayCase> {};

TEST_P(ReadScriptPlayInfo, ThePlayInformationAloneDecidesTheDialog) {
  const PlayCase& c = GetParam();
  FakeDescriptorHost host;
  host.entries = {{K("tapE"), K("long"), 20}};
  host.readerAvailable = c.readerAvailable;
  host.descriptorParameters.playInfo = c.playInfo;
  host.params.gShowDialog = c.showDialogBefore;

  // A reader that cannot be opened is not an error. The flag is still set from playInfo, the taper
  // keeps its starting 55, and close is not called because there is nothing to close.
  EXPECT_EQ(ReadScriptParams(&host.globals), noErr) << c.why;
  EXPECT_EQ(host.params.gShowDialog, c.expectedShowDialog) << c.why;
  // The descriptor's value is applied whenever a reader could be opened.
  EXPECT_EQ(host.params.gTaperRatio, c.readerAvailable ? 20 : 55) << c.why;
  EXPECT_EQ(host.closeReadCalls, c.readerAvailable ? 1 : 0) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadScriptPlayInfo,
    ::testing::Values(
        PlayCase{"dialog asked for although a descriptor was applied", true, 1, 0, 1},
        PlayCase{"no dialog: the descriptor's values are used", true, 0, 1, 0},
        PlayCase{"silent playback", true, 2, 1, 0},
        PlayCase{"nothing to read: only the dialog flag changes", false, 1, 0, 1},
        PlayCase{"nothing to read, no dialog", false, 0, 1, 0}),
    NameFromWhy());

// Breaks the descriptor service in one way.
struct UnusableCase {
  const char* why;
  // A plain function pointer is enough, as the lambdas in the table capture nothing and change
  // only the host passed to them.
  void (*breakIt)(FakeDescriptorHost&);
};

class UnusableSuite : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableSuite, NeitherReadsNorWritesNorTouchesTheDialogFlag) {
  const UnusableCase& c = GetParam();
  FakeDescriptorHost host;
  host.entries = {{K("subD"), K("long"), 2}};
  // The play information asks for the dialog while the flag is 0, so a module that looked at it
  // despite the broken service would set the flag to 1.
  host.descriptorParameters.playInfo = plugInDialogDisplay;
  host.params.gShowDialog = 0;
  c.breakIt(host);
  // Taken after the break, so the comparison covers just what the module does.
  const BakeParameters before = host.params;

  // Goes through the pointer in the filter record, not the host's own structure, because the first
  // case sets that pointer to null.
  EXPECT_FALSE(DescriptorSuiteUsable(host.record.descriptorParameters)) << c.why;
  EXPECT_EQ(ReadScriptParams(&host.globals), noErr) << c.why;
  EXPECT_TRUE(SameRecord(host.params, before)) << c.why;
  // One check guards both directions: a fault on the write side also stops reading, and the
  // reverse. An unusable service counts as success with nothing done, so the filter can still run
  // with its present parameters.
  EXPECT_EQ(WriteScriptParams(&host.globals), noErr) << c.why;
  EXPECT_EQ(host.openReadCalls, 0) << c.why;
  EXPECT_EQ(host.openWriteCalls, 0) << c.why;
  EXPECT_TRUE(host.disposed.empty()) << c.why;
  EXPECT_EQ(host.resultWord, 0) << c.why;
}

// Each case breaks one thing in an otherwise usable host. Suite versions must match, 17 read or 15
// write procedures are too few, and a null procedure disqualifies its suite even if the module
// does not call it.
INSTANTIATE_TEST_SUITE_P(
    Hosts, UnusableSuite,
    ::testing::Values(
        UnusableCase{"no service", [](FakeDescriptorHost& h) { h.record.descriptorParameters = nullptr; }},
        UnusableCase{"service version 1",
                     [](FakeDescriptorHost& h) { h.descriptorParameters.descriptorParametersVersion = 1; }},
        UnusableCase{"service version -1",
                     [](FakeDescriptorHost& h) { h.descriptorParameters.descriptorParametersVersion = -1; }},
        UnusableCase{"no read suite",
                     [](FakeDescriptorHost& h) { h.descriptorParameters.readDescriptorProcs = nullptr; }},
        UnusableCase{"no write suite",
                     [](FakeDescriptorHost& h) { h.descriptorParameters.writeDescriptorProcs = nullptr; }},
        UnusableCase{"read suite version 1", [](FakeDescriptorHost& h) { h.readProcs.readDescriptorProcsVersion = 1; }},
        UnusableCase{"write suite version 1", [](FakeDescriptorHost& h) { h.writeProcs.writeDescriptorProcsVersion = 1; }},
        UnusableCase{"17 read procedures", [](FakeDescriptorHost& h) { h.readProcs.numReadDescriptorProcs = 17; }},
        UnusableCase{"15 write procedures", [](FakeDescriptorHost& h) { h.writeProcs.numWriteDescriptorProcs = 15; }},
        UnusableCase{"last read procedure missing",
                     [](FakeDescriptorHost& h) { h.readProcs.getPinnedUnitFloatProc = nullptr; }},
        UnusableCase{"an unused read procedure missing",
                     [](FakeDescriptorHost& h) { h.readProcs.getAliasProc = nullptr; }},
        UnusableCase{"last write procedure missing",
                     [](FakeDescriptorHost& h) { h.writeProcs.putScopedObjectProc = nullptr; }},
        UnusableCase{"first write procedure missing",
                     [](FakeDescriptorHost& h) { h.writeProcs.openWriteDescriptorProc = nullptr; }}),
    NameFromWhy());

// The procedure counts are lower limits, not exact values: 20 and 18 pass where 17 and 15 are
// refused above.
TEST(ReadScript, LongerSuitesAreUsable) {
  FakeDescriptorHost host;
  host.readProcs.numReadDescriptorProcs = 20;
  host.writeProcs.numWriteDescriptorProcs = 18;
  EXPECT_TRUE(DescriptorSuiteUsable(&host.descriptorParameters));
}

// before is the field's value when the host fails to deliver the key, and expected is its value
// after the read.
struct PinnedFailureCase {
  const char* why;
  DescriptorKeyID key;
  int16_t before;
  int16_t expected;
};

class ReadScriptPinnedFailure : public ::testing::TestWithParam<PinnedFailureCase> {};

// The failing get call delivers nothing, so the 7 in the descriptor must not appear. The module
// instead brings the field's present value into range: a subdivision of 30 becomes 24, while 5
// stays 5.
TEST_P(ReadScriptPinnedFailure, KeepsAValueInRangeOrTakesTheNearestBound) {
  const PinnedFailureCase& c = GetParam();
  FakeDescriptorHost host;
  host.entries = {{c.key, K("long"), 7}, {K("makT"), K("bool"), 1}};
  host.failingKeys = {c.key};
  // A reference, so the value set here and the one checked after the read are the same field of
  // the host's parameters. Keys other than subD select the taper.
  int16_t& field = c.key == K("subD") ? host.params.gSubdivide : host.params.gTaperRatio;
  field = c.before;

  ReadScriptParams(&host.globals);
  EXPECT_EQ(field, c.expected) << c.why;
  EXPECT_EQ(host.params.gMakeTemplate, 1) << c.why << ": the next key is still read";
  EXPECT_EQ(host.resultWord, 0) << c.why;
}

// The bounds are 1 to 24 for the subdivision and 0 to 100 for the taper. A taper of 0 is therefore
// valid, while a subdivision of 0 is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadScriptPinnedFailure,
    ::testing::Values(PinnedFailureCase{"subdivide in range", K("subD"), 5, 5},
                      PinnedFailureCase{"subdivide below", K("subD"), 0, 1},
                      PinnedFailureCase{"subdivide above", K("subD"), 30, 24},
                      PinnedFailureCase{"taper in range", K("tapE"), 0, 0},
                      PinnedFailureCase{"taper below", K("tapE"), -3, 0},
                      PinnedFailureCase{"taper above", K("tapE"), 140, 100}),
    NameFromWhy());

// Writing applies no range check: the taper of -1 must be recorded as -1, not as 65535 or pinned
// to 0. The enumerations carry their type, mooD or mooI, and the other entries have type 0.
TEST(WriteScript, FinishWritesTheSevenKeysInOrderAndHandsTheDescriptorOver) {
  FakeDescriptorHost host;
  host.params.gPrimType = primtypeGlobe;
  host.params.gTaperRatio = -1;  // widened with its sign
  host.params.gSubdivide = 24;
  host.params.gMakeTemplate = 1;
  host.params.gIgnoreSelection = 0;
  host.params.gInterpolationMode = 0;  // never set: written as the plain 0
  host.params.gInterpolationWrap = 1;
  host.resultWord = -128;  // the outcome of the bands does not matter
  const Handle old = host.descriptorParameters.descriptor;

  DoFinish(&host.globals);

  const std::vector<WrittenEntry> expected = {
      {'e', K("priM"), K("mooD"), static_cast<int32_t>(primtypeGlobe)},
      {'i', K("tapE"), 0, -1},
      {'i', K("subD"), 0, 24},
      {'b', K("makT"), 0, 1},
      {'b', K("entI"), 0, 0},
      {'e', K("intM"), K("mooI"), 0},
      {'b', K("intW"), 0, 1},
  };
  // Must stop the test on a mismatch, since the loop indexes both lists by the expected size.
  ASSERT_EQ(host.written.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.written[i].kind, expected[i].kind) << "entry " << i;
    EXPECT_EQ(host.written[i].key, expected[i].key) << "entry " << i;
    EXPECT_EQ(host.written[i].type, expected[i].type) << "entry " << i;
    EXPECT_EQ(host.written[i].value, expected[i].value) << "entry " << i;
  }
  EXPECT_EQ(host.resultWord, -128);
  // The old descriptor is freed once and replaced by the handle from closing the writer. Freeing
  // without replacing would leave the host a dead handle.
  ASSERT_EQ(host.disposed.size(), 1u);
  EXPECT_EQ(host.disposed[0], old);
  EXPECT_EQ(host.descriptorParameters.descriptor, host.writtenDescriptor);
  EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogOptional);
  EXPECT_EQ(host.closeWriteCalls, 1);
}

// Without a writer the old descriptor stays in place and is not freed. The record info must not
// take the optional value that a completed write sets.
TEST(WriteScript, NoWriterMeansNothingIsWritten) {
  FakeDescriptorHost host;
  host.writerToken = 0;
  EXPECT_EQ(WriteScriptParams(&host.globals), noErr);
  EXPECT_TRUE(host.written.empty());
  EXPECT_EQ(host.closeWriteCalls, 0);
  EXPECT_TRUE(host.disposed.empty());
  EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogRequired);
}

// Feeds what one host recorded into a second one, so the parameters can reach the reader only
// through the descriptor entries.
TEST(WriteScript, WrittenValuesReadBackUnchanged) {
  FakeDescriptorHost host;
  host.params.gPrimType = K("moD7");
  host.params.gInterpolationMode = 0;
  host.params.gSubdivide = 17;
  WriteScriptParams(&host.globals);

  FakeDescriptorHost reader;
  // The kind is dropped, and integers and booleans arrive with type 0. They still read back,
  // because the module finds its fields by key.
  for (const WrittenEntry& w : host.written) reader.entries.push_back({w.key, w.type, w.value});
  ReadScriptParams(&reader.globals);
  EXPECT_EQ(reader.params.gPrimType, K("moD7"));
  EXPECT_EQ(reader.params.gInterpolationMode, 0u);
  EXPECT_EQ(reader.params.gSubdivide, 17);
  EXPECT_EQ(reader.params.gTaperRatio, host.params.gTaperRatio);
  EXPECT_EQ(reader.params.gIgnoreSelection, host.params.gIgnoreSelection);
}

}  // namespace
