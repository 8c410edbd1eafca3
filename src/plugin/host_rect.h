// Helpers on the host's rectangles (int16 top, left, bottom, right).
#pragma once

#include "plugin/host_api.h"

// Stores the four coordinates; false, and nothing stored, for a null rect.
bool SetHostRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void CopyHostRect(Rect* destination, const Rect* source);
// Each coordinate := coordinate * num / den, the product in 32 bits and the
// quotient truncated toward zero. A zero den leaves the rect as it is.
void ScaleHostRect(Rect* rect, int16_t num, int16_t den);
// Moves the left and right edges dh inward and the top and bottom dv inward.
void InsetHostRect(Rect* rect, int16_t dh, int16_t dv);
