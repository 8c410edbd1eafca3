// Message boxes of the stand-in. There is no desktop: a box goes to the
// driver the host installed (its stand-in for the user), or, without one,
// is written to standard error and answered with OK.
#include <cstdio>
#include <mutex>

#include "platform/standin.h"

namespace {

struct MessageBoxDriverSlot {
  std::mutex mutex;
  StandinMessageBoxDriver driver = nullptr;
  void* context = nullptr;
};

MessageBoxDriverSlot& Slot() {
  static MessageBoxDriverSlot slot;
  return slot;
}

}  // namespace

STANDIN_API void StandinSetMessageBoxDriver(StandinMessageBoxDriver driver, void* context) {
  std::lock_guard<std::mutex> lock(Slot().mutex);
  Slot().driver = driver;
  Slot().context = context;
}

STANDIN_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  StandinMessageBoxDriver driver;
  void* context;
  {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    driver = Slot().driver;
    context = Slot().context;
  }
  // The driver runs outside the lock: it may show further boxes or change
  // the driver itself.
  if (driver) return driver(context, owner, text, caption, type);
  std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
  return IDOK;
}
