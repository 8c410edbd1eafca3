// Helpers of the parameters dialog that work on any dialog and item:
// numbers from edit fields with range checks, the alert that puts a bad
// field right, showing items, and placing the dialog. None keeps state.
#pragma once

#include <cstdint>

#include "params/counted_string.h"
#include "platform/win32.h"

// Status of FetchNumber.
enum : int16_t {
  fetchInRange = 0,     // an integer within the bounds
  fetchOutOfRange = 1,  // an integer below the lower or above the upper bound
  fetchNotANumber = 2,  // the text is not an integer (the value is then 0)
};

// Appends the item's text (at most 254 characters) to `text`.
void FetchItemText(HWND dialog, int16_t item, CountedString& text);
// Reads the item's text as an integer; `value` receives the number as
// parsed (0 for a text that is not one) whatever the status.
int16_t FetchNumber(HWND dialog, int16_t item, int32_t lower, int32_t upper, int32_t& value);
// After a bad FetchNumber: replaces the value by the nearer bound (the
// lower one for a value below it, else the upper one), writes it into the
// field, beeps, shows "An integer is required between ^1 and ^2." with the
// bounds when `show` is nonzero, and gives the field the focus with its
// text selected.
void AlertNumberRange(HWND dialog, int16_t item, int32_t lower, int32_t upper, int32_t& value,
                      HINSTANCE module, int16_t show);
// Shows string `stringId` of the module's string table with "^1" and "^2"
// replaced by the texts, as a warning (kind 1: an error) with an OK button.
// Answers the box's answer, or 0 when `show` is 0.
int16_t ShowAlert(HINSTANCE module, HWND owner, int16_t show, int16_t stringId,
                  const CountedString* first, const CountedString* second, int16_t kind);
// Selects all of the item's text and gives it the focus.
void SelectItemText(HWND dialog, int16_t item);
void ShowDialogItem(HWND dialog, int16_t item, int16_t show);
// Places the dialog over its parent (or the screen): centred across, a
// third of the free height down, kept on the screen at the right and
// bottom.
void CenterDialog(HWND dialog);

// A number in decimal, with a minus sign when negative.
CountedString DecimalText(int32_t number);
