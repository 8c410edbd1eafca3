/*
 * Moves text and numbers between dialog controls and counted strings, raises alerts and places the
 * window. A caller reads a field with FetchNumber and answers a bad status with AlertNumberRange,
 * which corrects the field, turns the bounds into text with DecimalText and passes them to
 * ShowAlert. What one call leaves for the next is in the controls themselves and in the caller's
 * value.
 */
#include "ui/dialog_fields.h"

#include <algorithm>

#include "resources/string_table.h"

void FetchItemText(HWND dialog, int16_t item, CountedString& text) {
  char buffer[255] = {};
  GetDlgItemTextA(dialog, item, buffer, sizeof buffer);
  AppendChars(text, buffer, 0, CStringLength(buffer));
}

int16_t FetchNumber(HWND dialog, int16_t item, int32_t lower, int32_t upper, int32_t& value) {
  CountedString text{};
  FetchItemText(dialog, item, text);
  int32_t number = 0;
  int16_t status;
  if (ParseInteger(text, number) == parseInvalid) {
    // Gives the caller 0 whatever the failed parse left in the number.
    number = 0;
    status = fetchNotANumber;
  } else if (number < lower || number > upper) {
    status = fetchOutOfRange;
  } else {
    status = fetchInRange;
  }
  value = number;
  return status;
}

CountedString DecimalText(int32_t number) {
  char digits[12];
  int count = 0;
  // In 64 bits, so that the most negative number has a magnitude too.
  int64_t magnitude = number < 0 ? -int64_t{number} : int64_t{number};
  // Digits come out lowest first and are reversed below: -305 yields 5, 0, 3 and then the text
  // -305. The body runs before the test, so that 0 still gives one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  char text[13];
  int length = 0;
  if (number < 0) text[length++] = '-';
  while (count > 0) text[length++] = digits[--count];
  CountedString out{};
  AppendChars(out, text, 0, static_cast<int16_t>(length));
  return out;
}

void AlertNumberRange(HWND dialog, int16_t item, int32_t lower, int32_t upper, int32_t& value,
                      HINSTANCE module, int16_t show) {
  // A text that is no number arrives as 0: bounds 1 and 24 turn it into 1, but with 0 and 100 it
  // is not below the lower bound and becomes 100.
  value = value < lower ? lower : upper;
  // Raises the field's change notification, handled like typed input.
  SetDlgItemInt(dialog, item, static_cast<UINT>(value), TRUE);
  const CountedString lowerText = DecimalText(lower);
  const CountedString upperText = DecimalText(upper);
  MessageBeep(MB_ICONWARNING);
  ShowAlert(module, dialog, show, static_cast<int16_t>(kStringIntegerRange), &lowerText, &upperText,
            0);
  // The box is modal, so this runs after it closes and takes back the focus the box had.
  SelectItemText(dialog, item);
  SetFocus(GetDlgItem(dialog, item));
}

int16_t ShowAlert(HINSTANCE module, HWND owner, int16_t show, int16_t stringId,
                  const CountedString* first, const CountedString* second, int16_t kind) {
  if (show == 0) return 0;
  CountedString message{};
  if (stringId > 0) {
    char buffer[255] = {};
    LoadStringA(module, static_cast<UINT>(stringId), buffer, sizeof buffer);
    AppendChars(message, buffer, 0, CStringLength(buffer));
  }
  ReplacePlaceholders(message, nullptr, first, second);
  const UINT icon = kind == 1 ? MB_ICONERROR : MB_ICONWARNING;
  return static_cast<int16_t>(MessageBoxA(owner, CountedText(message), nullptr, MB_OK | icon));
}

void SelectItemText(HWND dialog, int16_t item) {
  SendDlgItemMessageA(dialog, item, EM_SETSEL, 0, -1);
  SetFocus(GetDlgItem(dialog, item));
}

void ShowDialogItem(HWND dialog, int16_t item, int16_t show) {
  ShowWindow(GetDlgItem(dialog, item), show != 0 ? SW_SHOW : SW_HIDE);
}

void CenterDialog(HWND dialog) {
  HWND reference = GetParent(dialog);
  if (reference == nullptr) reference = GetDesktopWindow();
  RECT client = {};
  GetClientRect(reference, &client);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  ClientToScreen(reference, &topLeft);
  ClientToScreen(reference, &bottomRight);
  const int referenceWidth = bottomRight.x - topLeft.x;
  const int referenceHeight = bottomRight.y - topLeft.y;

  // Without a system menu the caption has fewer buttons to allow for.
  int caption = GetSystemMetrics(SM_CXSIZE);
  if ((static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & WS_SYSMENU) == 0) {
    caption -= caption / 3;
  }

  RECT window = {};
  GetWindowRect(dialog, &window);
  const int w = window.right - window.left;
  const int h = window.bottom - window.top;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

  // The caption allowance shifts the dialog left: a reference 1000 wide at 100, a dialog 400 wide
  // and an allowance of 36 give 300 + 100 - 36 = 364. A dialog wider than its reference has no
  // free width, and max keeps that from turning negative.
  int x = std::max(referenceWidth - w, 0) / 2 + topLeft.x - caption;
  if (x + w > screenWidth) x = std::max(screenWidth - w, 0);
  int y = std::max(referenceHeight - h, 0) / 3 + topLeft.y;
  if (y + h > screenHeight) y = std::max(screenHeight - h, 0);
  SetWindowPos(dialog, nullptr, x, y, w, h, SWP_NOZORDER);
}
