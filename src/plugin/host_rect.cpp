/*
 * Sets, copies, scales and insets the host's 16-bit rectangles in place; apart from SetHostRect,
 * the functions need non-null pointers.
 */
#include "plugin/host_rect.h"

bool SetHostRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (rect == nullptr) return false;
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
  return true;
}

void CopyHostRect(Rect* destination, const Rect* source) { *destination = *source; }

namespace {

int16_t ScaleCoordinate(int16_t coordinate, int16_t num, int16_t den) {
  // Two int16 factors give at most 2^30 in magnitude, so the product cannot overflow.
  const int32_t product = int32_t{coordinate} * num;
  // For example, -7 scaled by 1/2 gives -3, not -4.
  return static_cast<int16_t>(product / den);  // C++ division truncates toward zero
}

}  // namespace

void ScaleHostRect(Rect* rect, int16_t num, int16_t den) {
  if (den == 0) return;
  rect->top = ScaleCoordinate(rect->top, num, den);
  rect->left = ScaleCoordinate(rect->left, num, den);
  rect->bottom = ScaleCoordinate(rect->bottom, num, den);
  rect->right = ScaleCoordinate(rect->right, num, den);
}

// Negative amounts move the edges outward and enlarge the rectangle.
void InsetHostRect(Rect* rect, int16_t dh, int16_t dv) {
  rect->left = static_cast<int16_t>(rect->left + dh);
  rect->top = static_cast<int16_t>(rect->top + dv);
  rect->right = static_cast<int16_t>(rect->right - dh);
  rect->bottom = static_cast<int16_t>(rect->bottom - dv);
}
