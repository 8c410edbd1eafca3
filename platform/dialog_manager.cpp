// The stand-in's headless dialog manager: dialogs built from a module's
// binary dialog template, their items with texts, check states, focus and
// visibility, the notifications Win32 controls send to their dialog, and
// the modal loop, which a driver installed by the host feeds with user
// actions.
//
// Everything runs on the thread that called DialogBoxParamA, as on Win32.
// Notifications are delivered synchronously and re-entrantly: writing a
// field's text sends its EN_CHANGE before the write returns.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog_window.h"

namespace {

// Fixed dialog base units: a dialog unit is a quarter of 6 pixels across
// and an eighth of 13 pixels down. The template's font does not exist
// here, so its size does not decide them.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kCaptionButtonWidth = 18;

// The registry behind handle checks. A handle is the window's address and StandinLookUp accepts it
// only while it is in this set, so insert a window before giving out its handle and erase it
// before freeing it. The set is allocated once and not destroyed, so it can still be used while
// static objects are torn down.
std::set<StandinWindow*>& LiveWindows() {
  static auto* windows = new std::set<StandinWindow*>();
  return *windows;
}

// Created and registered on first use, so its handle passes StandinLookUp like any other. Calls
// that must not move or free it compare against this address.
StandinWindow& Desktop() {
  static StandinWindow* desktop = [] {
    auto* window = new StandinWindow();
    window->rect = RECT{0, 0, kScreenWidth, kScreenHeight};
    window->style = WS_VISIBLE;
    LiveWindows().insert(window);
    return window;
  }();
  return *desktop;
}

// A stack of the modal loops now running: a dialog opened from another's procedure goes to the
// back, and the back entry counts as the active dialog.
std::vector<StandinWindow*>& OpenDialogs() {
  static auto* dialogs = new std::vector<StandinWindow*>();
  return *dialogs;
}

StandinDialogDriver gDriver = {};
bool gHaveDriver = false;
int gBeepCount = 0;
UINT gLastBeep = 0;

// Rounds half away from zero, as MulDiv does.
int MulDiv(int value, int numerator, int denominator) {
  // The product of two ints fits in 64 bits, so nothing overflows before the division.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  // Negative products are rounded by magnitude: 3 * 6 / 4 is (18 + 2) / 4 = 5, and -3 gives -5.
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

// Reads a binary dialog template (DLGTEMPLATE and its items); false when
// it is damaged. Texts are UTF-16; characters beyond one byte become '?'.
class TemplateReader {
 public:
  // Keeps a pointer to the bytes without copying them, so they must outlive the reader.
  TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // On failure neither the position nor the output changes.
  bool Word(uint16_t* value) {
    if (offset_ + 2 > size_) return false;
    *value = static_cast<uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return true;
  }
  bool Dword(uint32_t* value) {
    uint16_t low, high;
    if (!Word(&low) || !Word(&high)) return false;
    *value = low | (uint32_t{high} << 16);
    return true;
  }
  bool Short(int16_t* value) {
    uint16_t word;
    if (!Word(&word)) return false;
    *value = static_cast<int16_t>(word);
    return true;
  }
  // A text without its zero fails when the bytes run out; what was read until then stays in the
  // output.
  bool Text(std::string* text) {
    text->clear();
    for (;;) {
      uint16_t c;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      text->push_back(c < 256 ? static_cast<char>(c) : '?');
    }
  }
  // A name or an ordinal (0xFFFF followed by a number).
  bool NameOrOrdinal(std::string* text, uint16_t* ordinal) {
    uint16_t first;
    if (!Word(&first)) return false;
    *ordinal = 0;
    text->clear();
    // A zero word means the entry is absent: success with an empty name and ordinal 0.
    if (first == 0) return true;
    if (first == 0xFFFF) return Word(ordinal);
    // The word was the first letter of a name, so step back and let Text read it again.
    offset_ -= 2;
    return Text(text);
  }
  bool Skip(size_t bytes) {
    if (offset_ + bytes > size_) return false;
    offset_ += bytes;
    return true;
  }
  // Alignment counts from the start of the template. The position may land past the end; the next
  // read then fails.
  void AlignTo4() { offset_ = (offset_ + 3) & ~size_t{3}; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

// The size is scaled on its own and added to the corner, so equal sizes stay equal wherever the
// box stands. A box at 10, 8 of 50 by 14 units becomes left 15, top 13, right 90 and bottom 36.
RECT DialogUnitsToPixels(int16_t x, int16_t y, int16_t cx, int16_t cy) {
  const int left = MulDiv(x, kBaseUnitX, 4);
  const int top = MulDiv(y, kBaseUnitY, 8);
  return RECT{left, top, left + MulDiv(cx, kBaseUnitX, 4), top + MulDiv(cy, kBaseUnitY, 8)};
}

// Every failed read returns null, and the partly built tree is freed with its unique_ptr. The
// result is not registered yet, so its handles are not accepted until Register has run.
std::unique_ptr<StandinWindow> BuildDialog(const uint8_t* data, size_t size, StandinWindow* owner) {
  TemplateReader in(data, size);
  auto dialog = std::make_unique<StandinWindow>();
  uint32_t style, exStyle;
  uint16_t count, ordinal;
  int16_t x, y, cx, cy;
  std::string name;
  if (!in.Dword(&style) || !in.Dword(&exStyle) || !in.Word(&count) || !in.Short(&x) ||
      !in.Short(&y) || !in.Short(&cx) || !in.Short(&cy)) {
    return nullptr;
  }
  if (style == 0xFFFF0001u) return nullptr;  // extended templates are not read here
  // The menu and the window class are read to get past them and are not used; the caption follows.
  if (!in.NameOrOrdinal(&name, &ordinal) || !in.NameOrOrdinal(&name, &ordinal) ||
      !in.Text(&dialog->text)) {
    return nullptr;
  }
  // The point size and font name are present only with this style. They have to be consumed, or
  // the items would be read from the wrong place.
  if (style & DS_SETFONT) {
    uint16_t points;
    std::string font;
    if (!in.Word(&points) || !in.Text(&font)) return nullptr;
  }
  dialog->isDialog = true;
  dialog->parent = owner;
  dialog->style = style & ~WS_VISIBLE;  // shown after WM_INITDIALOG
  const RECT client = DialogUnitsToPixels(x, y, cx, cy);
  dialog->clientWidth = client.right - client.left;
  dialog->clientHeight = client.bottom - client.top;
  // Placed relative to the owner's client area, as without DS_ABSALIGN.
  POINT base = owner ? StandinClientOrigin(owner) : POINT{0, 0};
  dialog->rect.left = base.x + client.left;
  dialog->rect.top = base.y + client.top;
  // The template sizes the client area, so the frame on both sides and the caption are added to
  // it.
  dialog->rect.right = dialog->rect.left + dialog->clientWidth + 2 * kStandinDialogFrame;
  dialog->rect.bottom =
      dialog->rect.top + dialog->clientHeight + 2 * kStandinDialogFrame + kStandinCaptionHeight;
  dialog->framebuffer.assign(size_t(dialog->clientWidth) * size_t(dialog->clientHeight),
                             kStandinDialogFace);

  for (uint16_t i = 0; i < count; ++i) {
    // Items start at 4-byte boundaries, while the texts before them can end on any even offset.
    in.AlignTo4();
    auto item = std::make_unique<StandinWindow>();
    uint32_t itemStyle, itemExStyle;
    uint16_t id, classOrdinal, extra;
    std::string className;
    // The last field is a byte count of creation data, which is stepped over unread.
    if (!in.Dword(&itemStyle) || !in.Dword(&itemExStyle) || !in.Short(&x) || !in.Short(&y) ||
        !in.Short(&cx) || !in.Short(&cy) || !in.Word(&id) ||
        !in.NameOrOrdinal(&className, &classOrdinal) || !in.NameOrOrdinal(&item->text, &ordinal) ||
        !in.Word(&extra) || !in.Skip(extra)) {
      return nullptr;
    }
    // A class given by name is mapped to its predefined ordinal. A name that matches none leaves
    // 0, which is refused below.
    if (classOrdinal == 0) {
      if (className == "Button" || className == "BUTTON") classOrdinal = 0x80;
      if (className == "Edit" || className == "EDIT") classOrdinal = 0x81;
      if (className == "Static" || className == "STATIC") classOrdinal = 0x82;
    }
    // The cast below covers these three classes. An item of another class, such as a list box,
    // makes the whole dialog fail.
    if (classOrdinal < 0x80 || classOrdinal > 0x82) return nullptr;
    item->windowClass = static_cast<StandinClass>(classOrdinal);
    item->parent = dialog.get();
    // The signed cast turns 0xFFFF into -1, so such an item is found when a caller passes -1.
    item->id = static_cast<int16_t>(id);
    item->style = itemStyle;
    item->rect = DialogUnitsToPixels(x, y, cx, cy);
    // If several items have the default style, the last one in the template wins.
    if (item->windowClass == StandinClass::Button &&
        (itemStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      dialog->defaultId = item->id;
    }
    dialog->items.push_back(std::move(item));
  }
  return dialog;
}

// Makes the handles of the dialog and of its present items valid; an item added later would not be
// covered.
void Register(StandinWindow* window) {
  LiveWindows().insert(window);
  for (auto& item : window->items) LiveWindows().insert(item.get());
}

// Has to run while the tree still exists, as it walks the items. Afterwards StandinLookUp rejects
// handles the module kept.
void Unregister(StandinWindow* window) {
  for (auto& item : window->items) LiveWindows().erase(item.get());
  LiveWindows().erase(window);
}

// Accepts null, so callers can pass the result of StandinLookUp straight in. Where ids repeat, the
// first item in template order is found.
StandinWindow* Item(StandinWindow* dialog, int id) {
  if (!dialog || !dialog->isDialog) return nullptr;
  for (auto& item : dialog->items) {
    if (item->id == id) return item.get();
  }
  return nullptr;
}

// The masked bits hold one number, not separate flags, so compare the result with == and do not
// test single bits.
int ButtonType(const StandinWindow* window) { return window->style & BS_TYPEMASK; }

bool IsPushButton(const StandinWindow* window) {
  return window->windowClass == StandinClass::Button &&
         (ButtonType(window) == BS_PUSHBUTTON || ButtonType(window) == BS_DEFPUSHBUTTON);
}

bool IsRadioButton(const StandinWindow* window) {
  return window->windowClass == StandinClass::Button &&
         (ButtonType(window) == BS_RADIOBUTTON || ButtonType(window) == BS_AUTORADIOBUTTON);
}

// Looks at the window's own style and not at its parent's, so it also works for items while their
// dialog is still hidden.
bool Reachable(const StandinWindow* window) {
  return (window->style & WS_VISIBLE) && !(window->style & WS_DISABLED);
}

HWND Handle(StandinWindow* window) { return reinterpret_cast<HWND>(window); }

// Runs the module's code at once. That code can call back into this file, write texts, move the
// focus or end the dialog, so callers recheck such state afterwards.
INT_PTR Send(StandinWindow* dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!dialog || !dialog->procedure) return 0;
  return dialog->procedure(Handle(dialog), message, wParam, lParam);
}

// The low word of wParam is the item's id, the high word the notification code, and lParam the
// item's handle.
void Notify(StandinWindow* item, WORD code) {
  Send(item->parent, WM_COMMAND, MAKEWPARAM(item->id, code), reinterpret_cast<LPARAM>(item));
}

void NotifyFocus(StandinWindow* item, bool gained) {
  // Edit fields report focus changes unasked, buttons only when they have BS_NOTIFY, and statics
  // not at all.
  if (item->windowClass == StandinClass::Edit) {
    Notify(item, gained ? EN_SETFOCUS : EN_KILLFOCUS);
  } else if (item->windowClass == StandinClass::Button && (item->style & BS_NOTIFY)) {
    Notify(item, gained ? BN_SETFOCUS : BN_KILLFOCUS);
  }
  // A radio button that gets the focus from the keyboard, unchecked, is
  // clicked by it, as Win32's buttons do; a mouse press leaves the click to
  // the button's release.
  if (gained && IsRadioButton(item) && item->check == BST_UNCHECKED &&
      item->parent->mouseDown != item && item->parent->focus == item) {
    // Comes after the focus notification and only if that left the focus here, so a dialog that
    // moved the focus on gets no click.
    Notify(item, BN_CLICKED);
  }
}

void ReplaceSelection(StandinWindow* edit, const std::string& replacement) {
  const int length = static_cast<int>(edit->text.size());
  // A selection can run backwards, so its ends are ordered and clamped to the text. With "abcd"
  // selected from 3 to 1, typing x replaces "bc": the text becomes "axd" and the caret stands at
  // 2.
  const int start = std::clamp(std::min(edit->selectionStart, edit->selectionEnd), 0, length);
  const int end = std::clamp(std::max(edit->selectionStart, edit->selectionEnd), 0, length);
  edit->text.replace(size_t(start), size_t(end - start), replacement);
  edit->selectionStart = edit->selectionEnd = start + static_cast<int>(replacement.size());
  // Sent last, when text and caret are settled, because the handler may read or write this field
  // again.
  Notify(edit, EN_CHANGE);
}

void SetText(StandinWindow* window, const char* text) {
  window->text = text ? text : "";
  if (window->windowClass == StandinClass::Edit) {
    window->selectionStart = window->selectionEnd = 0;
    // Sent even when the text is the same as before, so a handler that rewrites its own field has
    // to stop the recursion itself.
    Notify(window, EN_CHANGE);
  }
}

// The next item the Tab key reaches after `from`, in template order.
StandinWindow* NextTabItem(StandinWindow* dialog, StandinWindow* from) {
  const size_t count = dialog->items.size();
  if (count == 0) return nullptr;
  // When `from` is null or not an item, the search starts at the last one, so the first step wraps
  // round to item 0.
  size_t start = count - 1;
  for (size_t i = 0; i < count; ++i) {
    if (dialog->items[i].get() == from) start = i;
  }
  // The last step returns to the start, so a lone tab stop finds itself again. With 4 items and
  // start 2 the order is 3, 0, 1, 2.
  for (size_t step = 1; step <= count; ++step) {
    StandinWindow* candidate = dialog->items[(start + step) % count].get();
    if ((candidate->style & WS_TABSTOP) && Reachable(candidate)) return candidate;
  }
  return nullptr;
}

StandinWindow* FirstTabItem(StandinWindow* dialog) { return NextTabItem(dialog, nullptr); }

// Paints what is due: sends WM_PAINT for an invalid area; what the dialog
// does not paint itself is validated by the default handling (erasing the
// background when asked), as DefDlgProc does.
void PaintPending(StandinWindow* dialog) {
  if (!dialog->hasInvalid || dialog->ended) return;
  Send(dialog, WM_PAINT, 0, 0);
  // An area left invalid would make the modal loop send WM_PAINT again on every turn.
  if (dialog->hasInvalid) {
    PAINTSTRUCT paint;
    BeginPaint(Handle(dialog), &paint);
    EndPaint(Handle(dialog), &paint);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the painting calls and pictures.

StandinWindow* StandinLookUp(HWND window) {
  // The cast reads nothing; the address is looked up before it is used, so a null or stale handle
  // gives null. If a new window reuses an old address, the old handle refers to the new window.
  auto* pointer = reinterpret_cast<StandinWindow*>(window);
  return LiveWindows().count(pointer) ? pointer : nullptr;
}

POINT StandinClientOrigin(const StandinWindow* window) {
  if (window->isDialog) {
    return POINT{window->rect.left + kStandinDialogFrame,
                 window->rect.top + kStandinDialogFrame + kStandinCaptionHeight};
  }
  // An item's rectangle is relative to its dialog's client area, while dialogs and plain windows
  // are placed in screen coordinates. The parent's origin therefore has to be added here.
  if (window->parent && window->parent->isDialog) {
    const POINT origin = StandinClientOrigin(window->parent);
    return POINT{origin.x + window->rect.left, origin.y + window->rect.top};
  }
  return POINT{window->rect.left, window->rect.top};
}

// A dialog gives itself and an item its dialog; a plain window, the desktop or null gives null.
StandinWindow* StandinDialogOf(StandinWindow* window) {
  if (!window) return nullptr;
  if (window->isDialog) return window;
  return window->parent && window->parent->isDialog ? window->parent : nullptr;
}

// ---------------------------------------------------------------------------
// Dialogs.

STANDIN_API void StandinSetDialogDriver(const StandinDialogDriver* driver) {
  // A driver without a step function counts as none, so the modal loop can call step unchecked.
  // Null removes the driver.
  gHaveDriver = driver != nullptr && driver->step != nullptr;
  gDriver = gHaveDriver ? *driver : StandinDialogDriver{};
}

// Runs a dialog from template to result in one call; each failure before the window exists returns
// -1. The local unique_ptr owns the window, and its handle is accepted from Register to
// Unregister.
STANDIN_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                    DLGPROC dialogProc, LPARAM initParam) {
  if (!gHaveDriver || !dialogProc) return -1;
  HRSRC found = FindResourceA(instance, templateName, RT_DIALOG);
  if (!found) return -1;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
  StandinWindow* ownerWindow = StandinLookUp(owner);
  // A dialog owned by the desktop is treated as having no owner, so its parent stays null.
  if (ownerWindow == &Desktop()) ownerWindow = nullptr;
  std::unique_ptr<StandinWindow> dialog =
      BuildDialog(data, SizeofResource(instance, found), ownerWindow);
  if (!dialog) return -1;
  // A copy, so a driver replaced while this dialog runs takes effect only for dialogs opened
  // later.
  const StandinDialogDriver driver = gDriver;

  StandinWindow* window = dialog.get();
  window->procedure = dialogProc;
  Register(window);
  OpenDialogs().push_back(window);

  // Comes before WM_INITDIALOG, so the host sees the items as the template made them, through a
  // handle that already works.
  if (driver.opening) driver.opening(driver.context, Handle(window));
  StandinWindow* firstItem = FirstTabItem(window);
  // A nonzero answer asks for the default focus; zero means the procedure chose the focus itself.
  // The procedure may also have ended the dialog already, and then no focus notifications are
  // sent.
  if (Send(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstItem), initParam) && firstItem &&
      !window->ended) {
    SetFocus(Handle(firstItem));
  }
  window->style |= WS_VISIBLE;
  // Marks the whole client area, so the first turn of the loop paints before the driver first
  // acts.
  InvalidateRect(Handle(window), nullptr, TRUE);

  bool driverDone = false;
  // Each turn paints what is due and then lets the driver act once. Painting runs the procedure,
  // which can end the dialog, hence the second test.
  while (!window->ended) {
    PaintPending(window);
    if (window->ended) break;
    if (!driverDone) {
      // A step result of 0 means no more actions. The loop still goes round again, so the effects
      // of the last action are painted before Escape is sent.
      driverDone = driver.step(driver.context, Handle(window)) == 0;
      continue;
    }
    // The driver has nothing more to do: cancel as the Escape key does,
    // and end the dialog outright if its procedure does not.
    StandinPressKey(Handle(window), VK_ESCAPE);
    if (!window->ended) EndDialog(Handle(window), IDCANCEL);
  }
  const INT_PTR result = window->endResult;
  // The handle still works here, so the host can read the final texts and check states.
  if (driver.closing) driver.closing(driver.context, Handle(window), result);

  // Removed by value, so the entry goes wherever it stands in the stack.
  OpenDialogs().erase(std::remove(OpenDialogs().begin(), OpenDialogs().end(), window),
                      OpenDialogs().end());
  Unregister(window);
  return result;
}

// Only marks the dialog. The modal loop sees the mark once the procedure has returned, so the
// window stays usable until then. A second call replaces the result.
STANDIN_API BOOL EndDialog(HWND dialogHandle, INT_PTR result) {
  StandinWindow* dialog = StandinLookUp(dialogHandle);
  if (!dialog || !dialog->isDialog) return FALSE;
  dialog->ended = true;
  dialog->endResult = result;
  return TRUE;
}

STANDIN_API HWND StandinActiveDialog() {
  return OpenDialogs().empty() ? nullptr : Handle(OpenDialogs().back());
}

STANDIN_API HWND GetDlgItem(HWND dialog, int item) {
  return Handle(Item(StandinLookUp(dialog), item));
}

STANDIN_API int GetDlgCtrlID(HWND window) {
  StandinWindow* w = StandinLookUp(window);
  return w && !w->isDialog ? w->id : 0;
}

STANDIN_API BOOL SetDlgItemTextA(HWND dialog, int item, LPCSTR text) {
  StandinWindow* w = Item(StandinLookUp(dialog), item);
  if (!w) return FALSE;
  SetText(w, text);
  return TRUE;
}

STANDIN_API BOOL SetDlgItemInt(HWND dialog, int item, UINT value, BOOL isSigned) {
  // The longest text, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemTextA(dialog, item, text);
}

STANDIN_API UINT GetDlgItemTextA(HWND dialog, int item, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  // Terminated first, so an unknown item leaves an empty text and not the buffer's old contents.
  buffer[0] = '\0';
  StandinWindow* w = Item(StandinLookUp(dialog), item);
  if (!w) return 0;
  // One byte is kept for the terminator: a buffer of 4 receives "Wid" from "Width", and the result
  // is 3.
  const size_t length = std::min(w->text.size(), size_t(bufferMax - 1));
  std::memcpy(buffer, w->text.data(), length);
  buffer[length] = '\0';
  return static_cast<UINT>(length);
}

STANDIN_API BOOL CheckRadioButton(HWND dialog, int firstItem, int lastItem, int checkItem) {
  StandinWindow* d = StandinLookUp(dialog);
  if (!d || !d->isDialog) return FALSE;
  // Ids in the range that have no item are passed over. A checkItem outside the range clears the
  // whole group. No click notifications are sent.
  for (int id = firstItem; id <= lastItem; ++id) {
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, id == checkItem ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

STANDIN_API BOOL CheckDlgButton(HWND dialog, int item, UINT check) {
  // The comma discards the result of BM_SETCHECK, which is 0, and yields TRUE whenever the item
  // exists.
  return Item(StandinLookUp(dialog), item) != nullptr &&
         (SendDlgItemMessageA(dialog, item, BM_SETCHECK, check, 0), TRUE);
}

// A missing item and one that is not a button both read as 0, unchecked.
STANDIN_API UINT IsDlgButtonChecked(HWND dialog, int item) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, item, BM_GETCHECK, 0, 0));
}

STANDIN_API LRESULT SendDlgItemMessageA(HWND dialog, int item, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
  StandinWindow* w = Item(StandinLookUp(dialog), item);
  return w ? SendMessageA(Handle(w), message, wParam, lParam) : 0;
}

// Dialogs get the message through their procedure. Items have none, so the switch below is their
// whole behaviour, and a message it does not list returns 0.
STANDIN_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StandinWindow* w = StandinLookUp(window);
  if (!w) return 0;
  if (w->isDialog) return Send(w, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT:
      SetText(w, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      // wParam is the buffer size with the terminator. Zero must be refused first, as wParam - 1
      // would wrap to a huge size.
      if (!buffer || wParam == 0) return 0;
      const size_t length = std::min(w->text.size(), size_t(wParam - 1));
      std::memcpy(buffer, w->text.data(), length);
      buffer[length] = '\0';
      return static_cast<LRESULT>(length);
    }
    case BM_GETCHECK:
      return w->windowClass == StandinClass::Button ? w->check : 0;
    case BM_SETCHECK:
      // Push buttons and group boxes keep no check state and ignore the message. A value other
      // than BST_CHECKED is stored as unchecked.
      if (w->windowClass == StandinClass::Button && ButtonType(w) != BS_GROUPBOX &&
          !IsPushButton(w)) {
        w->check = static_cast<int>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      }
      return 0;
    case BM_CLICK:
      // Takes the path of a driver's click, so a hidden or disabled button does not react and the
      // focus moves before the click is reported.
      if (StandinWindow* dialog = StandinDialogOf(w)) StandinClickItem(Handle(dialog), w->id);
      return 0;
    case EM_SETSEL: {
      if (w->windowClass != StandinClass::Edit) return 0;
      const int length = static_cast<int>(w->text.size());
      int start = static_cast<int>(static_cast<intptr_t>(wParam));
      int end = static_cast<int>(lParam);
      if (start < 0) {  // -1: no selection, the caret stays
        // selectionEnd is the caret's position, so the start joins it there.
        w->selectionStart = w->selectionEnd;
        return 0;
      }
      // A range of 0 to -1 selects everything: with 5 characters it becomes 0 to 5.
      if (end < 0 || end > length) end = length;
      start = std::min(start, length);
      w->selectionStart = start;
      w->selectionEnd = end;
      return 0;
    }
    case EM_GETSEL: {
      const int start = std::min(w->selectionStart, w->selectionEnd);
      const int end = std::max(w->selectionStart, w->selectionEnd);
      // Either pointer may be null; the pair is also packed into the result with the start in the
      // low word.
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
      return MAKELPARAM(start, end);
    }
    case WM_CHAR:
      // Control characters below 32 are dropped; Backspace and Delete arrive through
      // StandinPressKey.
      if (w->windowClass == StandinClass::Edit && wParam >= 32 && wParam < 256) {
        ReplaceSelection(w, std::string(1, static_cast<char>(wParam)));
      }
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Focus and visibility.

STANDIN_API HWND SetFocus(HWND window) {
  StandinWindow* w = StandinLookUp(window);
  StandinWindow* dialog = StandinDialogOf(w);
  // Each dialog keeps its own focus, held by one of its items. A dialog itself, the desktop and
  // plain windows are refused with null.
  if (!w || !dialog || w == dialog) return nullptr;
  StandinWindow* previous = dialog->focus;
  if (previous == w) return Handle(previous);
  // Changed before anyone is told, so a handler that looks sees the new owner, and one that moves
  // the focus on is noticed below.
  dialog->focus = w;
  if (previous) NotifyFocus(previous, false);
  // A notification of the window that lost the focus may have moved it on.
  if (dialog->focus == w) NotifyFocus(w, true);
  return Handle(previous);
}

STANDIN_API HWND GetFocus() {
  if (OpenDialogs().empty()) return nullptr;
  return Handle(OpenDialogs().back()->focus);
}

STANDIN_API BOOL ShowWindow(HWND window, int command) {
  StandinWindow* w = StandinLookUp(window);
  if (!w) return FALSE;
  // The result is the earlier visibility, not success. Every command except SW_HIDE just shows the
  // window.
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (command == SW_HIDE) {
    w->style &= ~WS_VISIBLE;
  } else {
    w->style |= WS_VISIBLE;
  }
  return wasVisible;
}

STANDIN_API BOOL IsWindowVisible(HWND window) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || !(w->style & WS_VISIBLE)) return FALSE;
  // An item is visible only together with its dialog, so items report FALSE during WM_INITDIALOG.
  // A dialog's owner is not considered.
  return w->parent && !w->isDialog ? ((w->parent->style & WS_VISIBLE) ? TRUE : FALSE) : TRUE;
}

STANDIN_API BOOL IsWindow(HWND window) { return StandinLookUp(window) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// Geometry.

STANDIN_API BOOL GetWindowRect(HWND window, LPRECT rect) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || !rect) return FALSE;
  // Item rectangles are shifted to the screen: left 15 in a dialog whose client area starts at 103
  // gives 118.
  if (w->parent && !w->isDialog) {
    const POINT origin = StandinClientOrigin(w->parent);
    *rect = RECT{origin.x + w->rect.left, origin.y + w->rect.top, origin.x + w->rect.right,
                 origin.y + w->rect.bottom};
  } else {
    *rect = w->rect;
  }
  return TRUE;
}

STANDIN_API BOOL GetClientRect(HWND window, LPRECT rect) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || !rect) return FALSE;
  // A dialog's client area leaves out the frame and caption; other windows have neither here, so
  // theirs is the whole rectangle.
  if (w->isDialog) {
    *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
  } else {
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  return TRUE;
}

STANDIN_API BOOL ScreenToClient(HWND window, POINT* point) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || !point) return FALSE;
  // For an item this is the item's own top left corner, not that of its dialog.
  const POINT origin = StandinClientOrigin(w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

STANDIN_API BOOL ClientToScreen(HWND window, POINT* point) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || !point) return FALSE;
  const POINT origin = StandinClientOrigin(w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// For a dialog this is its owner, which BuildDialog stores in the same field.
STANDIN_API HWND GetParent(HWND window) {
  StandinWindow* w = StandinLookUp(window);
  return w && w->parent ? Handle(w->parent) : nullptr;
}

STANDIN_API HWND GetDesktopWindow() { return Handle(&Desktop()); }

STANDIN_API int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return kScreenWidth;
    case SM_CYSCREEN:
      return kScreenHeight;
    case SM_CXSIZE:
      return kCaptionButtonWidth;
    case SM_CYCAPTION:
      return kStandinCaptionHeight;
    default:
      return 0;
  }
}

// Moves a window; a dialog keeps its size (its client area is fixed by
// its template).
STANDIN_API BOOL SetWindowPos(HWND window, HWND, int x, int y, int, int, UINT flags) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || w == &Desktop()) return FALSE;
  // The size arguments are ignored. x and y are stored as given, so they are client coordinates of
  // the dialog for an item and screen coordinates for a dialog.
  if (!(flags & SWP_NOMOVE)) {
    const LONG width = w->rect.right - w->rect.left;
    const LONG height = w->rect.bottom - w->rect.top;
    w->rect = RECT{x, y, x + width, y + height};
  }
  return TRUE;
}

STANDIN_API LONG GetWindowLongA(HWND window, int index) {
  StandinWindow* w = StandinLookUp(window);
  if (!w || index != GWL_STYLE) return 0;
  return static_cast<LONG>(w->style);
}

// Makes a plain window without items or a procedure, which can serve as a dialog's owner. It stays
// allocated until StandinDestroyWindow is called.
STANDIN_API HWND StandinCreateWindow(const RECT* screenRect) {
  auto* window = new StandinWindow();
  if (screenRect) window->rect = *screenRect;
  window->style = WS_VISIBLE;
  LiveWindows().insert(window);
  return Handle(window);
}

STANDIN_API void StandinDestroyWindow(HWND window) {
  StandinWindow* w = StandinLookUp(window);
  // Dialogs belong to DialogBoxParamA, items to their dialog, and the desktop stays for the whole
  // process. Deleting one here would leave its owner with a dangling pointer.
  if (!w || w->isDialog || w == &Desktop() || (w->parent && !w->isDialog)) return;
  LiveWindows().erase(w);
  delete w;
}

// ---------------------------------------------------------------------------
// Invalidation.

STANDIN_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  StandinWindow* dialog = StandinLookUp(window);
  if (!dialog || !dialog->isDialog) return FALSE;
  RECT area = rect ? *rect : RECT{0, 0, dialog->clientWidth, dialog->clientHeight};
  // Clipped to the client area, so the stored rectangle does not reach outside what the dialog can
  // paint. An area that is empty afterwards counts as success with nothing to do.
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, dialog->clientWidth);
  area.bottom = std::min<LONG>(area.bottom, dialog->clientHeight);
  if (area.left >= area.right || area.top >= area.bottom) return TRUE;
  // One bounding rectangle is kept: 0, 0, 10, 10 and 50, 50, 60, 60 merge into 0, 0, 60, 60, so
  // the space between them is repainted too.
  if (dialog->hasInvalid) {
    dialog->invalid.left = std::min(dialog->invalid.left, area.left);
    dialog->invalid.top = std::min(dialog->invalid.top, area.top);
    dialog->invalid.right = std::max(dialog->invalid.right, area.right);
    dialog->invalid.bottom = std::max(dialog->invalid.bottom, area.bottom);
  } else {
    dialog->invalid = area;
    dialog->hasInvalid = true;
  }
  // A later call without erase does not take back an earlier request for it.
  dialog->eraseInvalid = dialog->eraseInvalid || erase;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Input from the driver.

STANDIN_API void StandinClickItem(HWND dialogHandle, int id) {
  StandinWindow* dialog = StandinLookUp(dialogHandle);
  StandinWindow* item = Item(dialog, id);
  if (!item || !Reachable(item)) return;
  if (item->windowClass == StandinClass::Static) return;  // statics do not take clicks
  if (item->windowClass == StandinClass::Button && ButtonType(item) == BS_GROUPBOX) return;
  // Tells NotifyFocus that the focus comes from a mouse press; otherwise an unchecked radio button
  // would be clicked twice, by the focus and again below.
  dialog->mouseDown = item;
  SetFocus(Handle(item));
  // The focus notifications can move the focus or end the dialog, and the click is then dropped.
  const bool stillPressed = dialog->focus == item && !dialog->ended;
  // Cleared before the click is reported, so focus changes made by its handler are not taken for
  // mouse presses.
  dialog->mouseDown = nullptr;
  if (item->windowClass == StandinClass::Edit) {
    // The caret goes where the click was: taken as the end of the text.
    if (stillPressed) item->selectionStart = item->selectionEnd = int(item->text.size());
    return;
  }
  if (stillPressed) Notify(item, BN_CLICKED);
}

STANDIN_API void StandinPressKey(HWND dialogHandle, UINT key) {
  StandinWindow* dialog = StandinLookUp(dialogHandle);
  if (!dialog || !dialog->isDialog || dialog->ended) return;
  StandinWindow* focus = dialog->focus;
  switch (key) {
    case VK_TAB: {
      StandinWindow* next = NextTabItem(dialog, focus);
      if (!next) return;
      SetFocus(Handle(next));
      // An edit field reached by Tab has all its text selected.
      if (next->windowClass == StandinClass::Edit && dialog->focus == next) {
        SendMessageA(Handle(next), EM_SETSEL, 0, -1);
      }
      return;
    }
    case VK_RETURN: {
      // The focused push button, else the default button.
      const int id = focus && IsPushButton(focus) ? focus->id : dialog->defaultId;
      StandinWindow* button = Item(dialog, id);
      // A disabled button swallows the key. When no item has the id, the command is still sent,
      // with a null handle.
      if (button && (button->style & WS_DISABLED)) return;
      Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return;
    }
    case VK_ESCAPE: {
      // The command goes out whether or not the dialog has a Cancel button; without one the handle
      // is null.
      StandinWindow* button = Item(dialog, IDCANCEL);
      Send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return;
    }
    case VK_BACK:
    case VK_DELETE:
      if (focus && focus->windowClass == StandinClass::Edit) {
        // A selection is deleted by either key. With a bare caret one character is selected first:
        // in "abc" with the caret at 2, Backspace removes "b" and Delete removes "c".
        if (focus->selectionStart == focus->selectionEnd) {
          const int caret = focus->selectionEnd;
          if (key == VK_BACK && caret > 0) focus->selectionStart = caret - 1;
          if (key == VK_DELETE && caret < int(focus->text.size())) focus->selectionEnd = caret + 1;
          if (focus->selectionStart == focus->selectionEnd) return;  // nothing to delete
        }
        ReplaceSelection(focus, "");
      }
      return;
    default:
      return;
  }
}

STANDIN_API void StandinTypeChar(HWND dialogHandle, char character) {
  StandinWindow* dialog = StandinLookUp(dialogHandle);
  if (!dialog || !dialog->isDialog || !dialog->focus) return;
  // The unsigned cast keeps characters above 127 below 256; sign-extended they would fail the
  // range check of WM_CHAR.
  SendMessageA(Handle(dialog->focus), WM_CHAR, static_cast<unsigned char>(character), 0);
}

STANDIN_API BOOL StandinSaveDialogPicture(HWND dialogHandle, LPCSTR pngPath, char* error,
                                          int errorMax) {
  StandinWindow* dialog = StandinLookUp(dialogHandle);
  std::string reason;
  bool saved = false;
  if (!dialog || !dialog->isDialog) {
    reason = "no such dialog";
  } else if (!pngPath) {
    reason = "no file name";
  } else {
    saved = StandinRenderDialogPicture(*dialog, pngPath, &reason);
  }
  // Written on success as well as on failure, cut to the buffer and terminated.
  if (error && errorMax > 0) std::snprintf(error, size_t(errorMax), "%s", reason.c_str());
  return saved ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Sounds.

STANDIN_API BOOL MessageBeep(UINT type) {
  // Nothing is played; the call is only recorded for StandinMessageBeepCount.
  ++gBeepCount;
  gLastBeep = type;
  return TRUE;
}

// The count covers the whole run of the process, as reading it does not reset it. Callers
// interested in one action compare the values before and after.
STANDIN_API int StandinMessageBeepCount(UINT* lastType) {
  if (lastType) *lastType = gLastBeep;
  return gBeepCount;
}
