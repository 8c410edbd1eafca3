// Version blocks: the tree of a version resource (VS_VERSIONINFO and its
// StringFileInfo and VarFileInfo children), read with every length checked
// against the block, converted to the single-byte layout whose texts are
// ANSI, and built from values for a program that has no PE file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How the block is laid out: the resource of a 32-bit PE file holds UTF-16
// keys and texts with a type word in every node (wide); the ANSI form has
// single-byte keys and texts and no type word (narrow).
enum class VersionLayout { Wide, Narrow };

// One node of the tree. Offsets count from the start of the block.
struct VersionNode {
  uint32_t offset = 0;
  uint32_t end = 0;  // offset + the node's length
  uint16_t valueLength = 0;
  uint16_t type = 0;  // wide layout: 1 for text, 0 for binary
  std::string key;    // ANSI (wide keys: characters above 255 become '?')
  uint32_t valueOffset = 0;
  uint32_t valueSize = 0;  // in bytes, cut to what the node holds
  uint32_t childrenOffset = 0;
  bool text = false;  // the value is text
};

// The layout of a block whose root is "VS_VERSION_INFO", or nothing when
// the block is too short or its root is damaged.
std::optional<VersionLayout> VersionBlockLayout(const uint8_t* block, size_t size);

// The root node, its length checked against `size`.
bool ReadVersionRoot(const uint8_t* block, size_t size, VersionLayout layout, VersionNode* root);

// The children of a node, in order. A child that does not fit in its parent
// or has a length of zero ends the list.
std::vector<VersionNode> VersionChildren(const uint8_t* block, size_t size, VersionLayout layout,
                                         const VersionNode& parent);

// The node at `path`: "\" is the root, "\StringFileInfo\040904b0\InternalName"
// a string; keys compare without regard to ASCII case.
bool FindVersionNode(const uint8_t* block, size_t size, VersionLayout layout,
                     const std::string& path, VersionNode* node);

// A text value as ANSI text, up to its first zero.
std::string VersionText(const uint8_t* block, size_t size, VersionLayout layout,
                        const VersionNode& node);

// The narrow (ANSI) form of a wide block: the same tree, with single-byte
// keys and texts (UTF-16 characters above 255 become '?') and binary values
// copied as they are. Nodes are aligned to 4 bytes counted from the start
// of the narrow block, which must itself start at such an offset.
bool NarrowVersionBlock(const uint8_t* block, size_t size, std::vector<uint8_t>* narrow);

// What a version block built in memory holds.
struct VersionStringTable {
  std::string key;  // "040904b0": language and code page in hexadecimal
  std::vector<std::pair<std::string, std::string>> values;  // name, text
};

struct VersionBlockContents {
  bool hasFixedInfo = true;
  uint32_t fileVersionMS = 0x00010000;
  uint32_t fileVersionLS = 0;
  uint32_t productVersionMS = 0x00010000;
  uint32_t productVersionLS = 0;
  uint32_t fileOS = 0x00040004;  // VOS_NT_WINDOWS32
  uint32_t fileType = 1;         // an application
  std::vector<uint32_t> translations;  // language << 16 | code page
  std::vector<VersionStringTable> stringTables;
};

// A wide block with these contents, laid out as a PE file's version
// resource is.
std::vector<uint8_t> BuildVersionBlock(const VersionBlockContents& contents);
