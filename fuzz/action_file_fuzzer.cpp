// Action files are JSON a user may have edited by hand. Any text must end
// in a descriptor or a message; a descriptor that was read must be
// written back and read again to the very same descriptor, and writing it
// a second time gives the same text.
#include <string>

#include "fuzz_target.h"
#include "host/scripting/descriptor_json.h"

namespace {

// Action files are a few hundred bytes; the cap keeps nesting and long
// lists from turning each run into seconds.
constexpr size_t kMaxInputSize = 64 * 1024;

bool SameItems(const std::vector<DescriptorItem>& a, const std::vector<DescriptorItem>& b);

bool SameItem(const DescriptorItem& a, const DescriptorItem& b) {
  // Numbers compare as values: the JSON form keeps every double exactly.
  return a.key == b.key && a.type == b.type && a.integer == b.integer && a.count == b.count &&
         a.number == b.number && a.unit == b.unit && a.boolean == b.boolean &&
         a.enumType == b.enumType && a.enumValue == b.enumValue && a.classID == b.classID &&
         a.text == b.text && SameItems(a.object, b.object);
}

bool SameItems(const std::vector<DescriptorItem>& a, const std::vector<DescriptorItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameItem(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Descriptor read;
  std::string error;
  if (!DescriptorFromActionText(text, &read, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(read.items.empty());
    return 0;
  }

  std::string written;
  error.clear();
  const bool wrote = DescriptorToActionText(read, &written, &error);
  if (!wrote) std::fprintf(stderr, "not written back: %s\n", error.c_str());
  FUZZ_CHECK(wrote);

  Descriptor reread;
  error.clear();
  const bool reparsed = DescriptorFromActionText(written, &reread, &error);
  if (!reparsed) std::fprintf(stderr, "written text not read: %s\n%s", error.c_str(), written.c_str());
  FUZZ_CHECK(reparsed);
  FUZZ_CHECK(SameItems(read.items, reread.items));

  std::string rewritten;
  FUZZ_CHECK(DescriptorToActionText(reread, &rewritten, nullptr));
  FUZZ_CHECK(rewritten == written);
  return 0;
}
