// Pointer input by position, for hosts that show a stand-in dialog in a
// real window: a click at a point of the dialog's picture goes to the item
// under it, as a mouse click does.
#include "platform/dialog_window.h"

namespace {

constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kGroupBoxStyle = 0x07;

bool Takes(const StandinWindow& item, int x, int y) {
  if ((item.style & WS_VISIBLE) == 0 || (item.style & WS_DISABLED) != 0) return false;
  if (item.windowClass == StandinClass::Static) return false;
  if (item.windowClass == StandinClass::Button && (item.style & kButtonTypeMask) == kGroupBoxStyle)
    return false;
  return x >= item.rect.left && x < item.rect.right && y >= item.rect.top && y < item.rect.bottom;
}

}  // namespace

STANDIN_API int StandinItemAtPicturePoint(HWND dialog, int x, int y) {
  StandinWindow* window = StandinLookUp(dialog);
  if (!window || !window->isDialog) return 0;
  const int clientX = x - kStandinDialogFrame;
  const int clientY = y - kStandinDialogFrame - kStandinCaptionHeight;
  // Later items lie over earlier ones (a field inside its group box).
  for (auto item = window->items.rbegin(); item != window->items.rend(); ++item)
    if (Takes(**item, clientX, clientY)) return (*item)->id;
  return 0;
}
