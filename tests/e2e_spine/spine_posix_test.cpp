// The module's spine through the real shared-library boundary: the host
// library loads the built module and calls its entry point.
//
// Linux only: the stand-in's message box driver; spine_win32_test.cpp is the
// Windows form of its message box cases (the real MessageBoxA, answered by a
// dialog session, and the global blocks of ORBISFOLD_HOOKED.8bf).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/handle_suite_names.h"
#include "host/loading/module_loader.h"
#include "platform/standin.h"
#include "plugin/bake_parameters.h"

namespace {

// One message box as the driver saw it. The strings are copies, so a test can compare them after
// the module's call has returned.
struct ShownBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// `context` is the vector handed over with the driver. A null text or caption is stored as
// "(null)", because a std::string can't be built from a null pointer and the tests must tell null
// from empty. Answering IDOK at once lets the module's call go on without a user.
int RecordBox(void* context, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  static_cast<std::vector<ShownBox>*>(context)->push_back(
      ShownBox{owner, text ? text : "(null)", caption ? caption : "(null)", type});
  return IDOK;
}

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
    // A failed load leaves SetUp here, before the driver is installed; TearDown clears the driver
    // either way.
    ASSERT_NE(module, nullptr) << error;
    StandinSetMessageBoxDriver(RecordBox, &boxes);
  }
  // The driver holds a pointer to this fixture's `boxes`, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { StandinSetMessageBoxDriver(nullptr, nullptr); }

  // Value-initialised, so every field but the handle suite starts at zero.
  FilterRecord RecordWith(HandleSuiteOffer offer) {
    FilterRecord record{};
    record.handleProcs = HostHandleSuite(offer);
    return record;
  }
  // A handle points to a pointer to its block, hence the extra dereference. The result is null
  // while there is no parameter handle; tests that read fields check the handle first.
  BakeParameters* StoredParameters() {
    return module->parameters() ? reinterpret_cast<BakeParameters*>(*module->parameters())
                                : nullptr;
  }

  std::unique_ptr<LoadedModule> module;
  std::vector<ShownBox> boxes;
};

TEST_F(SpineTest, AboutAsFirstCallShowsTheBoxAndAnswersSuccessAllocatingNothing) {
  const int hostHandles = LiveHostHandles();
  const size_t globalBlocks = StandinLiveGlobalBlocks();
  // Not a real window: the value only has to come back as the box's owner.
  PlatformData platform{0x5150};
  AboutRecord about = {};
  about.platformData = &platform;

  EXPECT_EQ(module->Call(filterSelectorAbout, &about, 1), noErr)
        << "a host that presets the result word to a failure reads success";
  EXPECT_EQ(module->dataWord(), 0);
  EXPECT_EQ(module->parameters(), nullptr);
  EXPECT_EQ(LiveHostHandles(), hostHandles);
  EXPECT_EQ(StandinLiveGlobalBlocks(), globalBlocks);

  // An assertion, because `boxes[0]` is read below.
  ASSERT_EQ(boxes.size(), 1u);
  char expected[255] = {};
  HMODULE instance = GetModuleHandleA(ORBISFOLD_MODULE_PATH);
  ASSERT_NE(instance, nullptr) << "the module registers itself when loaded";
  // The expected text comes from the module's own string resource; LoadStringA returns 0 when the
  // string is missing.
  ASSERT_GT(LoadStringA(instance, 16000, expected, int(sizeof expected)), 0);
  EXPECT_EQ(boxes[0].text, expected);
  // With a start position of 0, rfind can match only at the front, so this tests the prefix.
  EXPECT_EQ(boxes[0].text.rfind("Orbisfold", 0), 0u);
  EXPECT_EQ(boxes[0].caption, "") << "string 16001 does not exist";
  EXPECT_EQ(boxes[0].owner, reinterpret_cast<HWND>(intptr_t(0x5150)));
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONINFORMATION | MB_OK));
}

TEST_F(SpineTest, UnknownSelectorOnAFirstCallFailsButKeepsTheNewGlobals) {
  for (int16_t selector : {int16_t(6), int16_t(-1), int16_t(200)}) {
    SCOPED_TRACE(selector);
    std::string error;
    // Loaded anew for each selector, since a second call on the same module would no longer be a
    // first call.
    auto fresh = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
    ASSERT_NE(fresh, nullptr) << error;
    const int before = LiveHostHandles();
    FilterRecord record = RecordWith(HandleSuiteOffer::Standard);
    EXPECT_EQ(fresh->Call(selector, &record), filterBadParameters);
    ASSERT_NE(fresh->dataWord(), 0);
    EXPECT_TRUE(HostOwnsHandle(reinterpret_cast<Handle>(fresh->dataWord())));
    EXPECT_NE(fresh->parameters(), nullptr) << "initialisation created the record";
    // Two handles: the globals in the data word and the parameter record.
    EXPECT_EQ(LiveHostHandles(), before + 2);
    fresh.reset();
    EXPECT_EQ(LiveHostHandles(), before) << "the host releases what it kept for the module";
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SpineTest, SuccessfulCallClearsTheResultWord) {
  FilterRecord record = RecordWith(HandleSuiteOffer::Standard);
  EXPECT_EQ(module->Call(filterSelectorParameters, &record, 4321), noErr);
  // The first call had to create the globals, this one finds them; both must overwrite the preset
  // result.
  EXPECT_EQ(module->Call(filterSelectorParameters, &record, -1), noErr) << "existing globals";
}

class SpineSuiteTest : public SpineTest, public ::testing::WithParamInterface<HandleSuiteOffer> {};

TEST_P(SpineSuiteTest, RecordIsFoundAgainOnTheNextCall) {
  const int hostHandles = LiveHostHandles();
  FilterRecord record = RecordWith(GetParam());
  ASSERT_EQ(module->Call(filterSelectorParameters, &record), noErr);
  const intptr_t dataWord = module->dataWord();
  const Handle parameters = module->parameters();
  ASSERT_NE(dataWord, 0);
  ASSERT_NE(parameters, nullptr);
  // Only the Standard offer adds to the host's count, by two; the other three leave it unchanged.
  EXPECT_EQ(LiveHostHandles(),
            hostHandles + (GetParam() == HandleSuiteOffer::Standard ? 2 : 0))
      << "module-made handles when the suite is unusable";

  BakeParameters* p = StoredParameters();
  EXPECT_EQ(p->gSubdivide, 1);
  EXPECT_EQ(p->gTaperRatio, 100);
  EXPECT_EQ(p->gPrimType, uint32_t(primtypeCylinder));
  EXPECT_EQ(p->gShowDialog, 1);
  // Written straight into the stored block, with values unlike the defaults checked above, so a
  // record created afresh would show.
  p->gPrimType = primtypeGlobe;  // as a previous run left it
  p->gSubdivide = 12;
  p->gShowDialog = 0;

  FilterRecord next = RecordWith(GetParam());
  ASSERT_EQ(module->Call(filterSelectorParameters, &next), noErr);
  EXPECT_EQ(module->dataWord(), dataWord);
  EXPECT_EQ(module->parameters(), parameters);
  EXPECT_EQ(StoredParameters()->gPrimType, uint32_t(primtypeGlobe));
  EXPECT_EQ(StoredParameters()->gSubdivide, 12);
  // The exception: the 0 written above comes back as 1, while the other two edits survive.
  EXPECT_EQ(StoredParameters()->gShowDialog, 1);
}

INSTANTIATE_TEST_SUITE_P(HandleSuites, SpineSuiteTest,
                         ::testing::Values(HandleSuiteOffer::Standard, HandleSuiteOffer::None,
                                           HandleSuiteOffer::Version2, HandleSuiteOffer::Short),
                         [](const ::testing::TestParamInfo<HandleSuiteOffer>& info) {
                           switch (info.param) {
                             case HandleSuiteOffer::Standard: return "Standard";
                             case HandleSuiteOffer::None: return "None";
                             case HandleSuiteOffer::Version2: return "Version2";
                             case HandleSuiteOffer::Short: return "Short";
                           }
                           return "Unknown";
                         });

TEST_F(SpineTest, HostWithoutMemoryGetsMemFullAndTheNextCallSucceeds) {
  FilterRecord record = RecordWith(HandleSuiteOffer::Standard);
  // Just one allocation fails. The data word stays 0, so the second call starts from nothing again
  // and gets its memory.
  HostFailNextHandleAllocations(1);
  EXPECT_EQ(module->Call(filterSelectorParameters, &record), memFullErr);
  EXPECT_EQ(module->dataWord(), 0);
  EXPECT_EQ(module->Call(filterSelectorParameters, &record), noErr);
  EXPECT_NE(module->dataWord(), 0);
}

// A plain TEST, as the fixture would first load the real module.
TEST(SpineLoader, MissingModuleIsReportedNotCrashed) {
  std::string error;
  EXPECT_EQ(LoadedModule::Load("/nonexistent/orbisfold.so", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/orbisfold.so"), std::string::npos) << error;
}

}  // namespace
