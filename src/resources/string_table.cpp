#include "resources/string_table.h"

// 16002 is the about text with each line break written as the two
// characters backslash and n, and four more such pairs at the end.
const StringTableEntry kStringTable[] = {
    {kStringAboutText,
     "Orbisfold\n"
     "Texture baking filter for cylinders, cones and spheres\n"
     "\n"
     "Copyright \xA9 2026 the Orbisfold developers.\n"
     "All rights reserved."},
    {kStringAboutTextEscaped,
     "Orbisfold\\n"
     "Texture baking filter for cylinders, cones and spheres\\n"
     "\\n"
     "Copyright \xA9 2026 the Orbisfold developers.\\n"
     "All rights reserved.\\n\\n\\n\\n"},
    {kStringIntegerRange, "An integer is required between ^1 and ^2."},
    {kStringDecimalRange, "A decimal number is required between ^1 and ^2."},
    {kStringHostTooOld, "This plug-in requires Adobe Photoshop\xAE ^1 or later functionality."},
    {kStringHostIncompatible, "This plug-in is incompatible with this version of the host program."},
    {kStringSuiteUnavailable, "the required suite \\'^0\\' is unavailable"},
};

const size_t kStringTableCount = sizeof(kStringTable) / sizeof(kStringTable[0]);

const char* FindTableString(uint16_t id) {
  for (size_t i = 0; i < kStringTableCount; ++i) {
    if (kStringTable[i].id == id) return kStringTable[i].text;
  }
  return nullptr;
}
