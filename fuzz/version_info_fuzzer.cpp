// PE files and version blocks: any bytes, read as a PE file and as a
// version block, must end in a result; whatever is found lies inside the
// input, and the narrow form of a block reads back with the same keys.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "pe/pe_file.h"
#include "pe/version_block.h"

namespace {

// Version resources stay below 64 KB; a PE file's headers and resource
// directory fit in far less than this.
constexpr size_t kMaxInputSize = 256 * 1024;

const char* const kPaths[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo",
                              "\\StringFileInfo\\040904b0\\InternalName",
                              "\\StringFileInfo\\080904b0\\InternalName"};

void CheckNode(const VersionNode& node, size_t size) {
  FUZZ_CHECK(node.offset < node.end && node.end <= size);
  FUZZ_CHECK(node.valueOffset <= node.end && node.valueSize <= node.end - node.valueOffset);
  FUZZ_CHECK(node.childrenOffset <= node.end);
}

// Walks the tree, checking every node, and returns its keys in order.
void Walk(const uint8_t* block, size_t size, VersionLayout layout, const VersionNode& node, int depth,
          std::vector<std::string>* keys) {
  CheckNode(node, size);
  keys->push_back(node.key);
  VersionText(block, size, layout, node);
  if (depth >= 16) return;
  for (const VersionNode& child : VersionChildren(block, size, layout, node))
    Walk(block, size, layout, child, depth + 1, keys);
}

void ReadBlock(const uint8_t* block, size_t size) {
  const auto layout = VersionBlockLayout(block, size);
  if (!layout) return;
  VersionNode root;
  FUZZ_CHECK(ReadVersionRoot(block, size, *layout, &root));
  std::vector<std::string> keys;
  Walk(block, size, *layout, root, 0, &keys);
  for (const char* path : kPaths) {
    VersionNode node;
    if (FindVersionNode(block, size, *layout, path, &node)) CheckNode(node, size);
  }
  if (*layout != VersionLayout::Wide) return;
  std::vector<uint8_t> narrow;
  FUZZ_CHECK(NarrowVersionBlock(block, size, &narrow));
  FUZZ_CHECK(narrow.size() <= size + 8 * keys.size());
  const auto narrowLayout = VersionBlockLayout(narrow.data(), narrow.size());
  FUZZ_CHECK(narrowLayout && *narrowLayout == VersionLayout::Narrow);
  VersionNode narrowRoot;
  FUZZ_CHECK(ReadVersionRoot(narrow.data(), narrow.size(), VersionLayout::Narrow, &narrowRoot));
  std::vector<std::string> narrowKeys;
  Walk(narrow.data(), narrow.size(), VersionLayout::Narrow, narrowRoot, 0, &narrowKeys);
  FUZZ_CHECK(narrowKeys == keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  // An exact copy, so that a read past the input is a read past the block.
  const std::vector<uint8_t> input(data, data + size);
  const PeBytes file{input.data(), input.size()};
  PeImage image;
  std::string error;
  if (ParsePeImage(file, &image, &error)) {
    std::vector<PeResource> found;
    if (FindPeResources(image, file, kPeResourceVersion, &found, &error)) {
      for (const PeResource& r : found) {
        FUZZ_CHECK(uint64_t(r.offset) + r.size <= size);
        ReadBlock(input.data() + r.offset, r.size);
      }
    } else {
      FUZZ_CHECK(!error.empty());
    }
    std::vector<std::string> names;
    if (!ReadPeExportNames(image, file, &names, &error)) FUZZ_CHECK(!error.empty());
  } else {
    FUZZ_CHECK(!error.empty());
  }
  ReadBlock(input.data(), input.size());
  return 0;
}
