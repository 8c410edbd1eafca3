/*
 * Checks the rectangle helpers by setting, copying, insetting and scaling small rectangles, then
 * comparing all four edges after each step.
 */
#include <gtest/gtest.h>

#include "plugin/host_rect.h"

namespace {

void ExpectRect(const Rect& r, int top, int left, int bottom, int right) {
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.right, right);
}

TEST(HostRect, SetTakesLeftTopRightBottomAndRefusesNull) {
  Rect r{};
  EXPECT_TRUE(SetHostRect(&r, 1, 2, 3, 4));
  // The record is read as top, left, bottom, right, so left 1 and top 2 come back swapped.
  ExpectRect(r, 2, 1, 4, 3);
  EXPECT_FALSE(SetHostRect(nullptr, 1, 2, 3, 4));
}

TEST(HostRect, CopyAndInset) {
  const Rect source{10, 20, 30, 40};
  Rect r{};
  CopyHostRect(&r, &source);
  ExpectRect(r, 10, 20, 30, 40);
  // The first amount moves left and right, the second top and bottom: left 20 + 2 = 22, bottom 30
  // - 3 = 27.
  InsetHostRect(&r, 2, 3);
  ExpectRect(r, 13, 22, 27, 38);
  InsetHostRect(&r, -2, -3);
  ExpectRect(r, 10, 20, 30, 40);
}

TEST(HostRect, ScaleMultipliesIn32BitsAndTruncatesTowardZero) {
  // 300 * 200 overflows 16 bits; -7 / 2 truncates to -3, not -4.
  Rect r{300, -7, 7, 32767};
  ScaleHostRect(&r, 200, 400);
  ExpectRect(r, 150, -3, 3, 16383);

  Rect down{-9, 9, 1, -1};
  ScaleHostRect(&down, 1, 4);
  ExpectRect(down, -2, 2, 0, 0);

  Rect same{1, 2, 3, 4};
  ScaleHostRect(&same, 5, 0);  // no quotient: left alone
  ExpectRect(same, 1, 2, 3, 4);
}

}  // namespace
