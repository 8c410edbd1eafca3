// What FetchNumber makes of a field's text, and what AlertNumberRange puts
// back into the field with which alert: one table for the stand-in's
// dialogs and for real Win32 dialogs.
#pragma once

#include <cstdint>

namespace ui_test {

struct FetchNumberCase {
  const char* text;
  int32_t lower, upper;
  int16_t status;
  int32_t value;
  const char* corrected;  // null: in range, no alert
  const char* alert;
};

inline constexpr FetchNumberCase kFetchNumberCases[] = {
    {"12", 1, 24, 0, 12, nullptr, nullptr},
    {" -3 ", -5, 5, 0, -3, nullptr, nullptr},
    {"", 1, 24, 2, 0, "1", "An integer is required between 1 and 24."},
    {"30", 1, 24, 1, 30, "24", "An integer is required between 1 and 24."},
    {"0", 1, 24, 1, 0, "1", "An integer is required between 1 and 24."},
    {"abc", 0, 100, 2, 0, "100", "An integer is required between 0 and 100."},
    {"-7", -5, 5, 1, -7, "-5", "An integer is required between -5 and 5."},
    // Leading zeros are no part of the number's size.
    {"0000000001", 1, 24, 0, 1, nullptr, nullptr},
};

}  // namespace ui_test
