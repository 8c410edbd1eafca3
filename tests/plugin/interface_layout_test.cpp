// The interface's records as this build lays them out, against the public
// table: printed, so that a run shows the layout of the platform it ran on,
// and compared member for member (the build has already refused a drift;
// this shows which platform's column was checked).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "plugin/host_api.h"
#include "plugin/interface_layout.h"

namespace {

struct LayoutRow {
  std::string name;
  size_t ours;
  size_t public32;
  size_t public64;
};

constexpr bool k32Bit = sizeof(void*) == 4;

std::vector<LayoutRow> Sizes() {
  std::vector<LayoutRow> rows;
#define ORBISFOLD_SIZE_ROW(record, size32, size64) \
  rows.push_back({#record, sizeof(record), size32, size64});
  ORBISFOLD_INTERFACE_SIZES(ORBISFOLD_SIZE_ROW)
#undef ORBISFOLD_SIZE_ROW
  return rows;
}

std::vector<LayoutRow> Offsets() {
  std::vector<LayoutRow> rows;
#define ORBISFOLD_OFFSET_ROW(record, member, offset32, offset64) \
  rows.push_back({#record "::" #member, offsetof(record, member), offset32, offset64});
  ORBISFOLD_INTERFACE_OFFSETS(ORBISFOLD_OFFSET_ROW)
#undef ORBISFOLD_OFFSET_ROW
  return rows;
}

void Print(const char* title, const std::vector<LayoutRow>& rows) {
  std::printf("%-52s %6s %6s %6s\n", title, "32-bit", "64-bit", "here");
  for (const LayoutRow& row : rows) {
    std::printf("%-52s %6zu %6zu %6zu\n", row.name.c_str(), row.public32, row.public64, row.ours);
  }
}

TEST(InterfaceLayout, EveryRecordHasThePublicSizeOfThisPlatform) {
  const std::vector<LayoutRow> rows = Sizes();
  Print("size of", rows);
  for (const LayoutRow& row : rows) {
    EXPECT_EQ(row.ours, k32Bit ? row.public32 : row.public64) << row.name;
  }
}

TEST(InterfaceLayout, EveryMemberSitsAtThePublicOffsetOfThisPlatform) {
  const std::vector<LayoutRow> rows = Offsets();
  Print("offset of", rows);
  for (const LayoutRow& row : rows) {
    EXPECT_EQ(row.ours, k32Bit ? row.public32 : row.public64) << row.name;
  }
}

}  // namespace
