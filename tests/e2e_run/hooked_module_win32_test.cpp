// The test-only build of the Windows module, ORBISFOLD_HOOKED.8bf, through
// which the Windows suites fail and count the module's own allocations:
// its operator new and its global memory reach the veto a test hands over,
// and its live blocks are counted.
#include <gtest/gtest.h>

#include <atomic>

#include "support/hooked_module/hooked_module.h"
#include "support/run_fixture.h"

namespace {

using namespace e2e;

std::atomic<long> gAsked{0};
bool CountingVeto(std::size_t) {
  ++gAsked;
  return false;
}
bool RefusingVeto(std::size_t) { return true; }

TEST(HookedModule, AllocationsReachTheVetoAndGlobalBlocksAreCounted) {
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_HOOKED_MODULE_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  const hooked::Exports exports = hooked::Find();
  ASSERT_NE(exports.setVeto, nullptr);
  ASSERT_NE(exports.liveGlobalBlocks, nullptr);
  const Document source = Picture(24, 16);
  RunOptions options;
  options.handleSuite = HandleSuiteOffer::None;  // the module makes its own handles

  // A veto that refuses nothing sees the module's allocations; the module's
  // globals and parameters stay in blocks of its own between runs.
  exports.setVeto(CountingVeto);
  const long before = exports.liveGlobalBlocks();
  Document document = source;
  ASSERT_EQ(RunFilter(*module, document, options).result, noErr);
  EXPECT_GT(gAsked.load(), 0);
  EXPECT_GT(exports.liveGlobalBlocks(), before);
  const Document reference = document;

  // Nothing can be had: memFullErr and the document as it was.
  std::unique_ptr<LoadedModule> starved = LoadedModule::Load(ORBISFOLD_HOOKED_MODULE_PATH, &error);
  ASSERT_NE(starved, nullptr) << error;
  module.reset();
  const hooked::Exports again = hooked::Find();
  ASSERT_NE(again.setVeto, nullptr);
  again.setVeto(RefusingVeto);
  const long held = again.liveGlobalBlocks();
  document = source;
  EXPECT_EQ(RunFilter(*starved, document, options).result, memFullErr);
  EXPECT_TRUE(document.pixels == source.pixels);
  EXPECT_EQ(again.liveGlobalBlocks(), held) << "a refused run leaves no block behind";

  // Without a veto the same module bakes again.
  again.setVeto(nullptr);
  document = source;
  EXPECT_EQ(RunFilter(*starved, document, options).result, noErr);
  EXPECT_TRUE(document.pixels == reference.pixels);
}

}  // namespace
