/*
 * Reads, converts and builds version blocks: trees of nodes, each with a length, a key, a value
 * and children. ReadNode decodes one node and keeps its parts inside the node's end;
 * VersionChildren uses it to step through siblings, and FindVersionNode descends a path that way.
 * NarrowVersionBlock rewrites a wide tree with 8-bit text, and BuildVersionBlock makes a wide tree
 * from contents. Both writers reserve a node's header, write value and children, then go back to
 * fill in the lengths. Alignment counts from the start of the block.
 */
#include "pe/version_block.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint32_t kWideHeader = 6;    // length, value length, type
constexpr uint32_t kNarrowHeader = 4;  // length, value length
constexpr int kMaxDepth = 16;          // far deeper than any real block
constexpr char kRootKey[] = "VS_VERSION_INFO";

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays. The 64-bit parameter keeps the
// added 3 from wrapping.
uint32_t Align4(uint64_t offset) { return uint32_t((offset + 3) & ~uint64_t(3)); }

uint16_t Read16(const uint8_t* block, uint32_t offset) {
  return uint16_t(block[offset] | block[offset + 1] << 8);
}

// One character for each unit, so lengths are kept; units above 0xFF become '?'.
char AnsiOf(uint16_t unit) { return unit <= 0xFF ? char(unit) : '?'; }

// Reads the node at `offset` that must end by `limit` (at most the block's size).
bool ReadNode(const uint8_t* block, uint32_t limit, VersionLayout layout, uint32_t offset,
              VersionNode* node) {
  const uint32_t header = layout == VersionLayout::Wide ? kWideHeader : kNarrowHeader;
  if (offset > limit || limit - offset < header) return false;
  const uint16_t length = Read16(block, offset);
  // Demanding at least a header's length makes each node end beyond its start, which is what lets
  // a walk over siblings finish.
  if (length < header || length > limit - offset) return false;
  *node = VersionNode{};
  node->offset = offset;
  node->end = offset + length;
  node->valueLength = Read16(block, offset + 2);
  uint32_t at = offset + header;
  bool terminated = false;
  if (layout == VersionLayout::Wide) {
    node->type = Read16(block, offset + 4);
    node->text = node->type == 1;
    while (at + 2 <= node->end) {
      const uint16_t unit = Read16(block, at);
      at += 2;
      if (unit == 0) {
        terminated = true;
        break;
      }
      node->key += AnsiOf(unit);
    }
  } else {
    while (at < node->end) {
      const uint8_t c = block[at++];
      if (c == 0) {
        terminated = true;
        break;
      }
      node->key += char(c);
    }
  }
  // A key that runs to the node's end without a zero makes the node invalid, as the value's place
  // could not be told.
  if (!terminated) return false;
  // Padding may point past a node that ends right after its key, hence the min. For a wide root at
  // 0 the key takes 32 bytes after the 6 of the header, so 38 is aligned to 40.
  node->valueOffset = std::min(Align4(at), node->end);
  // Wide text values give their length in 16-bit units, other values in bytes: a wide "1.0" with
  // its zero declares 4 and takes 8 bytes.
  const uint64_t declared =
      layout == VersionLayout::Wide && node->text ? uint64_t(node->valueLength) * 2 : node->valueLength;
  node->valueSize = uint32_t(std::min<uint64_t>(declared, node->end - node->valueOffset));
  node->childrenOffset = std::min(Align4(uint64_t(node->valueOffset) + node->valueSize), node->end);
  return true;
}

bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 0x7F can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

void Put16(std::vector<uint8_t>* out, uint32_t offset, uint16_t value) {
  (*out)[offset] = uint8_t(value);
  (*out)[offset + 1] = uint8_t(value >> 8);
}

void Pad4(std::vector<uint8_t>* out) {
  while (out->size() % 4) out->push_back(0);
}

void EmitNarrow(const uint8_t* block, uint32_t size, const VersionNode& node, int depth,
                std::vector<uint8_t>* out) {
  // Padding comes before `start` is taken, so that it belongs to the parent's length and not to
  // this node's.
  Pad4(out);
  const uint32_t start = uint32_t(out->size());
  out->resize(out->size() + kNarrowHeader, 0);
  out->insert(out->end(), node.key.begin(), node.key.end());
  out->push_back(0);
  Pad4(out);
  // The length is counted anew, because the narrow form counts bytes and VersionText stops at the
  // first zero. A text value of size 0 gets no closing zero and keeps length 0.
  uint16_t valueLength = 0;
  if (node.text) {
    if (node.valueSize > 0) {
      const std::string text = VersionText(block, size, VersionLayout::Wide, node);
      out->insert(out->end(), text.begin(), text.end());
      out->push_back(0);
      valueLength = uint16_t(text.size() + 1);
    }
  } else {
    out->insert(out->end(), block + node.valueOffset, block + node.valueOffset + node.valueSize);
    valueLength = uint16_t(node.valueSize);
  }
  // Nodes at depth 16 are written without their children, which bounds the recursion on a deeply
  // nested block.
  if (depth < kMaxDepth) {
    for (const VersionNode& child : VersionChildren(block, size, VersionLayout::Wide, node))
      EmitNarrow(block, size, child, depth + 1, out);
  }
  // Lengths are written through an offset, not a pointer, since the vector may have moved while
  // the children were added.
  Put16(out, start, uint16_t(out->size() - start));
  Put16(out, start + 2, valueLength);
}

// Widens each byte to one unit without decoding it, so a multi-byte character would come out as
// several units.
void AppendWide(std::vector<uint8_t>* out, const std::string& text) {
  for (char c : text) {
    out->push_back(uint8_t(c));
    out->push_back(0);
  }
  out->push_back(0);
  out->push_back(0);
}

// Appends a wide node with its children, which `children` emits.
template <class Children>
void EmitWide(std::vector<uint8_t>* out, const std::string& key, uint16_t type,
              const std::vector<uint8_t>& value, uint16_t valueLength, Children children) {
  Pad4(out);
  const uint32_t start = uint32_t(out->size());
  out->resize(out->size() + kWideHeader, 0);
  AppendWide(out, key);
  Pad4(out);
  out->insert(out->end(), value.begin(), value.end());
  // No padding is needed after the value, because each child pads before its own start.
  children();
  Put16(out, start, uint16_t(out->size() - start));
  Put16(out, start + 2, valueLength);
  Put16(out, start + 4, type);
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::optional<VersionLayout> VersionBlockLayout(const uint8_t* block, size_t size) {
  if (!block || size < kWideHeader) return std::nullopt;
  // A root's length is a 16-bit field, so bytes past 65535 cannot belong to it.
  const uint32_t limit = uint32_t(std::min<size_t>(size, UINT16_MAX));
  // A narrow root has its key's first letter where a wide one has its type.
  const VersionLayout layout = block[4] == 'V' ? VersionLayout::Narrow : VersionLayout::Wide;
  VersionNode root;
  if (!ReadNode(block, limit, layout, 0, &root) || root.key != kRootKey) return std::nullopt;
  return layout;
}

bool ReadVersionRoot(const uint8_t* block, size_t size, VersionLayout layout, VersionNode* root) {
  if (!block) return false;
  const uint32_t limit = uint32_t(std::min<size_t>(size, UINT16_MAX));
  return ReadNode(block, limit, layout, 0, root) && root->key == kRootKey;
}

std::vector<VersionNode> VersionChildren(const uint8_t* block, size_t size, VersionLayout layout,
                                         const VersionNode& parent) {
  std::vector<VersionNode> children;
  // Children are bounded by their parent's end as well as the block's, so one cannot reach into
  // the parent's next sibling.
  const uint32_t limit = uint32_t(std::min<size_t>({size, size_t(parent.end)}));
  uint32_t at = parent.childrenOffset;
  VersionNode child;
  // A damaged child ends the list, and those read before it are kept.
  while (at < limit && ReadNode(block, limit, layout, at, &child)) {
    children.push_back(child);
    at = Align4(child.end);  // a length of zero was refused by ReadNode
  }
  return children;
}

bool FindVersionNode(const uint8_t* block, size_t size, VersionLayout layout,
                     const std::string& path, VersionNode* node) {
  VersionNode current;
  if (!ReadVersionRoot(block, size, layout, &current)) return false;
  size_t at = 0;
  while (at < path.size()) {
    // Leading, doubled and trailing separators are skipped, so an empty path or a lone backslash
    // yields the root.
    if (path[at] == '\\') {
      ++at;
      continue;
    }
    const size_t next = path.find('\\', at);
    const std::string key = path.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next == std::string::npos ? path.size() : next;
    bool found = false;
    for (const VersionNode& child : VersionChildren(block, size, layout, current)) {
      if (SameKey(child.key, key)) {
        // The first child with a matching key is taken; there is no return to a later one with the
        // same key if the rest of the path fails.
        current = child;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  *node = current;
  return true;
}

std::string VersionText(const uint8_t* block, size_t size, VersionLayout layout,
                        const VersionNode& node) {
  std::string text;
  // The text ends at its first zero or at the value's end, whichever comes first, so an
  // unterminated value is read no further than its size.
  const uint64_t end = std::min<uint64_t>(uint64_t(node.valueOffset) + node.valueSize, size);
  if (layout == VersionLayout::Wide) {
    for (uint64_t at = node.valueOffset; at + 2 <= end; at += 2) {
      const uint16_t unit = Read16(block, uint32_t(at));
      if (unit == 0) break;
      text += AnsiOf(unit);
    }
  } else {
    for (uint64_t at = node.valueOffset; at < end && block[at] != 0; ++at) text += char(block[at]);
  }
  return text;
}

bool NarrowVersionBlock(const uint8_t* block, size_t size, std::vector<uint8_t>* narrow) {
  narrow->clear();
  VersionNode root;
  if (!ReadVersionRoot(block, size, VersionLayout::Wide, &root)) return false;
  EmitNarrow(block, uint32_t(std::min<size_t>(size, UINT16_MAX)), root, 0, narrow);
  return true;
}

std::vector<uint8_t> BuildVersionBlock(const VersionBlockContents& contents) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> fixed;
  if (contents.hasFixedInfo) {
    // The thirteen 32-bit fields of VS_FIXEDFILEINFO in their fixed order, 52 bytes in all.
    for (uint32_t value : {0xFEEF04BDu, 0x00010000u, contents.fileVersionMS, contents.fileVersionLS,
                           contents.productVersionMS, contents.productVersionLS, 0x3Fu, 0u,
                           contents.fileOS, contents.fileType, 0u, 0u, 0u})
      Put32(&fixed, value);
  }
  EmitWide(&out, kRootKey, 0, fixed, uint16_t(fixed.size()), [&] {
    if (!contents.stringTables.empty()) {
      EmitWide(&out, "StringFileInfo", 1, {}, 0, [&] {
        for (const VersionStringTable& table : contents.stringTables) {
          EmitWide(&out, table.key, 1, {}, 0, [&] {
            for (const auto& [name, text] : table.values) {
              std::vector<uint8_t> value;
              AppendWide(&value, text);
              // The length counts units with the closing zero: "Adobe Premiere" has 14 characters
              // and declares 15, though its value takes 30 bytes.
              EmitWide(&out, name, 1, value, uint16_t(text.size() + 1), [] {});
            }
          });
        }
      });
    }
    if (!contents.translations.empty()) {
      EmitWide(&out, "VarFileInfo", 1, {}, 0, [&] {
        std::vector<uint8_t> pairs;
        for (uint32_t translation : contents.translations) {
          // The language word goes first, each word little-endian: 0x040904B0 becomes the bytes 09
          // 04 B0 04.
          for (uint16_t word : {uint16_t(translation >> 16), uint16_t(translation)}) {
            pairs.push_back(uint8_t(word));
            pairs.push_back(uint8_t(word >> 8));
          }
        }
        // Type 0 marks a binary value, so its length is in bytes: 4 for one translation.
        EmitWide(&out, "Translation", 0, pairs, uint16_t(pairs.size()), [] {});
      });
    }
  });
  return out;
}
