// Damaged input must fail through the normal error path, never read out of
// bounds or throw: the good blocks with random bytes changed or cut off.
// (Run under the sanitizer build for the full effect.)
#include <gtest/gtest.h>

#include <random>

#include "host/scripting/descriptor_json.h"
#include "host/loading/plugin_info.h"
#include "support/resource_bytes.h"

namespace {

// Returns a copy with one to four byte writes and, one time in three, a cut tail. The input must
// not be empty, since its size is the divisor for the positions. Writes can hit one place twice or
// put back the value already there, so a result may equal the input and callers cannot expect each
// one to be refused.
std::vector<uint8_t> Damaged(const std::vector<uint8_t>& good, std::mt19937& random) {
  std::vector<uint8_t> bytes = good;
  const int changes = 1 + int(random() % 4);
  for (int i = 0; i < changes; ++i) {
    const size_t at = random() % bytes.size();
    // Mostly small and boundary values, which make lengths and counts lie.
    static const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE};
    bytes[at] = (random() % 2) ? values[random() % 6] : uint8_t(random());
  }
  // The remainder is below the current size, so a cut drops at least one byte and may leave none.
  if (random() % 3 == 0) bytes.resize(random() % bytes.size());
  return bytes;
}

TEST(DamagedInput, ResourceParsersFailCleanly) {
  // The fixed seed makes each run damage the same bytes. Both blocks draw from this one generator,
  // so adding or reordering draws changes the rounds that follow.
  std::mt19937 random(20261222);
  const std::vector<uint8_t> list = ModulePropertyList().bytes();
  const std::vector<uint8_t> terms = ModuleTerminology().bytes();
  int refused = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::vector<uint8_t> a = Damaged(list, random);
    const std::vector<uint8_t> b = Damaged(terms, random);
    PluginProperties p;
    Terminology t;
    std::string error;
    error.clear();
    if (!ParsePluginProperties(a.data(), a.size(), &p, &error)) {
      ++refused;
      EXPECT_FALSE(error.empty());
    }
    // Cleared again so that a message left by the property parser cannot pass for one from the
    // terminology parser.
    error.clear();
    if (!ParseTerminology(b.data(), b.size(), &t, &error)) {
      ++refused;
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(DamagedInput, ActionTextReaderFailsCleanly) {
  Descriptor d;
  DescriptorItem item;
  item.key = FourCharCode("objA");
  item.type = typeObject;
  item.classID = FourCharCode("Pnt ");
  DescriptorItem inner;
  inner.key = FourCharCode("subD");
  inner.type = typeInteger;
  inner.integer = 3;
  item.object.push_back(inner);
  d.items.push_back(item);
  inner.key = FourCharCode("priM");
  inner.type = typeEnumerated;
  inner.enumType = FourCharCode("mooD");
  d.items.push_back(inner);
  std::string text, error;
  ASSERT_TRUE(DescriptorToActionText(d, &text, &error)) << error;
  const std::vector<uint8_t> good(text.begin(), text.end());

  std::mt19937 random(5);
  for (int round = 0; round < 5000; ++round) {
    const std::vector<uint8_t> bytes = Damaged(good, random);
    Descriptor out;
    error.clear();
    // A throw fails this round only, and the loop goes on. The string is built from a range, so
    // zero bytes written by Damaged stay part of the text.
    EXPECT_NO_THROW({
      if (!DescriptorFromActionText(std::string(bytes.begin(), bytes.end()), &out, &error)) {
        EXPECT_FALSE(error.empty());
      }
    });
  }
}

}  // namespace
