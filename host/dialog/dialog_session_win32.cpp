// Dialog sessions on Windows. The module runs its dialog's modal loop on
// the thread that made the session (the UI thread); a second thread, the
// watcher, plays the user. Hooks on the UI thread tell the watcher what the
// module opens: its dialog as it is initialised (OnOpening runs there, on
// the UI thread, which owns the run's state) and each message box with its
// text. The dialog's end state is read on the UI thread as EndDialog hides
// it, while the dialog and its items still exist (OnClosing).
//
// Every input is posted to the dialog's thread, so it goes through the
// dialog's own modal loop as a user's would. An input counts as handled
// when a marker posted after it has come through that loop with no message
// box open; message boxes that open meanwhile are answered with OK, and a
// fresh marker is posted after each answer. No wait lasts longer than the
// session's patience: the script then fails with what did not happen, and
// the dialog is cancelled.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "host/dialog/dialog_session.h"
#include "host/dialog/window_picture.h"

namespace {

constexpr UINT kMarker = WM_APP + 0x51;  // wParam: its number
constexpr UINT kCall = WM_APP + 0x52;    // lParam: a std::function<void()>*, wParam 1 when posted
constexpr int kMessageBoxText = 0xFFFF;  // the item that holds a message box's text
constexpr char kAgentClass[] = "OrbisfoldDialogAgent";

bool HasClass(HWND window, const char* wanted) {
  char name[32] = {};
  return window != nullptr && GetClassNameA(window, name, sizeof name) > 0 &&
         lstrcmpiA(name, wanted) == 0;
}

// A message box is a dialog whose text item is a static control; the
// module's own dialog has no such item.
bool IsMessageBox(HWND window) {
  return HasClass(window, "#32770") && HasClass(GetDlgItem(window, kMessageBoxText), "Static");
}

std::string WindowText(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string Seconds(std::chrono::milliseconds span) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", double(span.count()) / 1000);
  return text;
}

struct PendingBox {
  HWND window;
  std::string text;
};

}  // namespace

class DialogSession::Watcher {
 public:
  Watcher(DialogScriptRunner* runner, std::chrono::milliseconds patience);
  ~Watcher();

  // The driver's actions, on the watcher's thread (the script runs there).
  void Click(HWND dialog, int item);
  void PressKey(HWND dialog, DialogKey key);
  void TypeChar(HWND dialog, char character);
  bool SavePicture(HWND dialog, const std::string& path, std::string* error);
  DWORD Pixel(HWND dialog, int x, int y);

  // Hook and window procedures of the UI thread.
  static LRESULT CALLBACK BeforeHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK AfterHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK AgentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void Before(const CWPSTRUCT& m);
  void After(const CWPRETSTRUCT& m);
  void Close(HWND dialog);

  void Watch();
  void Play(HWND dialog);
  // Waits, answering message boxes, until `done` holds (under the lock);
  // false after the patience, with the runner aborted with `what`.
  bool WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                 const std::string& what);
  // Waits until everything posted so far has been handled.
  bool Settle(const std::string& what);
  void AnswerBoxes(std::unique_lock<std::mutex>& lock);
  // Runs `call` on the UI thread and returns when it has (a sent message:
  // the UI thread runs it as soon as it looks at its messages).
  void OnUiThread(const std::function<void()>& call);
  void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  DialogScriptRunner* runner_;
  const std::chrono::milliseconds patience_;
  const DWORD uiThread_;
  HWND agent_ = nullptr;
  HHOOK before_ = nullptr;
  HHOOK after_ = nullptr;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_:
  HWND dialog_ = nullptr;  // the module's open dialog
  bool shown_ = false;
  bool closed_ = true;
  bool played_ = true;
  bool broken_ = false;  // a wait ran out: nothing more is played
  bool stopping_ = false;
  std::deque<PendingBox> boxes_;  // opened, not answered yet
  std::set<HWND> openBoxes_;      // opened, not destroyed yet
  unsigned long posted_ = 0;      // the last marker posted
  unsigned long seen_ = 0;        // the last marker handled with no message box open
  unsigned long required_ = 0;    // the marker that ends the current wait

  std::thread thread_;  // last: starts once everything above is ready
};

namespace {

DialogSession::Watcher* gWatcher = nullptr;  // one session at a time

class Win32Driver : public DialogDriver {
 public:
  void Click(HWND dialog, int item) override {
    if (gWatcher) gWatcher->Click(dialog, item);
  }
  void PressKey(HWND dialog, DialogKey key) override {
    if (gWatcher) gWatcher->PressKey(dialog, key);
  }
  void TypeChar(HWND dialog, char character) override {
    if (gWatcher) gWatcher->TypeChar(dialog, character);
  }
  bool SavePicture(HWND dialog, const std::string& path, std::string* error) override {
    if (gWatcher) return gWatcher->SavePicture(dialog, path, error);
    *error = "no dialog session is running";
    return false;
  }
};

}  // namespace

DialogSession::Watcher::Watcher(DialogScriptRunner* runner, std::chrono::milliseconds patience)
    : runner_(runner), patience_(patience), uiThread_(GetCurrentThreadId()) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = AgentProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kAgentClass;
  RegisterClassA(&windowClass);  // fails harmlessly when registered before
  agent_ = CreateWindowExA(0, kAgentClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  before_ = SetWindowsHookExA(WH_CALLWNDPROC, BeforeHook, nullptr, uiThread_);
  after_ = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterHook, nullptr, uiThread_);
  if (agent_ == nullptr || before_ == nullptr || after_ == nullptr) {
    runner_->Abort("cannot watch the module's dialogs (no hook or helper window)");
  }
  thread_ = std::thread([this] { Watch(); });
}

DialogSession::Watcher::~Watcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (before_) UnhookWindowsHookEx(before_);
  if (after_) UnhookWindowsHookEx(after_);
  if (agent_) DestroyWindow(agent_);
}

// ---------------------------------------------------------------------------
// The UI thread's side.

LRESULT CALLBACK DialogSession::Watcher::BeforeHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && gWatcher) gWatcher->Before(*reinterpret_cast<const CWPSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK DialogSession::Watcher::AfterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && gWatcher) gWatcher->After(*reinterpret_cast<const CWPRETSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK DialogSession::Watcher::AgentProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  if (message == kCall) {
    auto* call = reinterpret_cast<std::function<void()>*>(lParam);
    (*call)();
    if (wParam == 1) delete call;
    return 0;
  }
  if (message == kMarker) {
    if (gWatcher) {
      Watcher& w = *gWatcher;
      {
        std::lock_guard<std::mutex> lock(w.mutex_);
        // One handled inside a message box's loop says nothing of the input.
        if (w.openBoxes_.empty() && wParam > w.seen_) w.seen_ = wParam;
      }
      w.changed_.notify_all();
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void DialogSession::Watcher::Before(const CWPSTRUCT& m) {
  switch (m.message) {
    case WM_INITDIALOG: {
      if (!HasClass(m.hwnd, "#32770") || IsMessageBox(m.hwnd)) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (dialog_ != nullptr) return;  // a dialog of the dialog's own: not played
        dialog_ = m.hwnd;
        shown_ = false;
        closed_ = false;
        played_ = false;
      }
      // What the module asks the host for while it initialises is for the
      // preview already.
      runner_->OnOpening(m.hwnd);
      changed_.notify_all();
      return;
    }
    case WM_WINDOWPOSCHANGING: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.lParam);
      if (pos != nullptr && (pos->flags & SWP_HIDEWINDOW) != 0) Close(m.hwnd);
      return;
    }
    case WM_DESTROY: {
      Close(m.hwnd);
      bool changed = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        changed = openBoxes_.erase(m.hwnd) > 0;
      }
      if (changed) changed_.notify_all();
      return;
    }
    default:
      return;
  }
}

void DialogSession::Watcher::After(const CWPRETSTRUCT& m) {
  switch (m.message) {
    case WM_INITDIALOG:
      if (IsMessageBox(m.hwnd)) {
        const std::string text = WindowText(GetDlgItem(m.hwnd, kMessageBoxText));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          openBoxes_.insert(m.hwnd);
          boxes_.push_back(PendingBox{m.hwnd, text});
        }
        changed_.notify_all();
      }
      return;
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED: {
      const bool showing =
          m.message == WM_SHOWWINDOW
              ? m.wParam != 0
              : (reinterpret_cast<const WINDOWPOS*>(m.lParam)->flags & SWP_SHOWWINDOW) != 0;
      if (!showing) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (m.hwnd != dialog_ || shown_) return;
        shown_ = true;
      }
      changed_.notify_all();
      return;
    }
    default:
      return;
  }
}

// The dialog ends: EndDialog hides it before its loop destroys it. The
// script's last lines see it as it was, on this thread.
void DialogSession::Watcher::Close(HWND dialog) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dialog != dialog_ || closed_) return;
  }
  runner_->OnClosing(dialog);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    dialog_ = nullptr;
  }
  changed_.notify_all();
}

// ---------------------------------------------------------------------------
// The watcher's side.

void DialogSession::Watcher::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !boxes_.empty() || !played_; });
    if (!boxes_.empty()) {
      AnswerBoxes(lock);
      continue;
    }
    if (!played_) {
      played_ = true;
      HWND dialog = dialog_;
      lock.unlock();
      Play(dialog);
      lock.lock();
      continue;
    }
    if (stopping_) return;
  }
}

void DialogSession::Watcher::Play(HWND dialog) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!WaitUntil(lock, [this] { return shown_ || closed_; }, "the dialog to be shown")) return;
  }
  if (!Settle("the dialog to be ready for input")) return;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ || broken_) break;
    }
    if (!runner_->Step(dialog)) break;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_) return;
  if (!broken_ && WaitUntil(lock, [this] { return closed_; }, "the dialog to close")) return;
  // Cancelled the way the module itself would: EndDialog on its thread.
  broken_ = false;
  lock.unlock();
  Post(agent_, kCall, 1,
       reinterpret_cast<LPARAM>(new std::function<void()>([dialog] { EndDialog(dialog, IDCANCEL); })));
  lock.lock();
  WaitUntil(lock, [this] { return closed_; }, "the dialog to close when cancelled");
}

bool DialogSession::Watcher::WaitUntil(std::unique_lock<std::mutex>& lock,
                                       const std::function<bool()>& done, const std::string& what) {
  auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    if (done()) return true;
    if (broken_) return false;
    if (!boxes_.empty()) {
      AnswerBoxes(lock);
      deadline = std::chrono::steady_clock::now() + patience_;
      continue;
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && !done() &&
        boxes_.empty()) {
      broken_ = true;
      lock.unlock();
      runner_->Abort("waited " + Seconds(patience_) + " for " + what + "; the dialog was cancelled");
      lock.lock();
      return false;
    }
  }
}

void DialogSession::Watcher::AnswerBoxes(std::unique_lock<std::mutex>& lock) {
  while (!boxes_.empty()) {
    const PendingBox box = boxes_.front();
    boxes_.pop_front();
    const unsigned long marker = ++posted_;
    required_ = marker;
    lock.unlock();
    runner_->OnAlert(box.text);
    // OK, then a marker that the box's loop, ended by the OK, never sees.
    Post(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
         reinterpret_cast<LPARAM>(GetDlgItem(box.window, IDOK)));
    Post(agent_, kMarker, marker, 0);
    lock.lock();
  }
}

bool DialogSession::Watcher::Settle(const std::string& what) {
  // Two rounds: the second one also covers what the first one's messages
  // posted in turn (the character a key press makes, say), and first has
  // the dialog paint what the input invalidated. Windows paints only when
  // nothing else is queued, so without it two quick inputs would share one
  // paint, where a user looks at the screen between them.
  for (int round = 0; round < 2; ++round) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (broken_) return false;
    if (closed_) return true;
    required_ = ++posted_;
    const unsigned long marker = required_;
    HWND dialog = dialog_;
    lock.unlock();
    if (round == 1) {
      auto* paint = new std::function<void()>([dialog] {
        if (IsWindow(dialog)) RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      });
      if (!PostMessageA(agent_, kCall, 1, reinterpret_cast<LPARAM>(paint))) delete paint;
    }
    Post(agent_, kMarker, marker, 0);
    lock.lock();
    if (!WaitUntil(lock, [this] { return closed_ || (seen_ >= required_ && openBoxes_.empty()); },
                   what)) {
      return false;
    }
  }
  return true;
}

void DialogSession::Watcher::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!PostMessageA(window, message, wParam, lParam)) {
    // An input whose window has gone meanwhile goes nowhere, as for a user:
    // the press of Enter can close the dialog before the key's release.
    const DWORD error = GetLastError();
    if (window != agent_ && !IsWindow(window)) return;
    runner_->Abort("cannot post a message to the dialog's thread (error " +
                   std::to_string(error) + ")");
  }
}

void DialogSession::Watcher::OnUiThread(const std::function<void()>& call) {
  if (GetCurrentThreadId() == uiThread_) {
    call();
    return;
  }
  std::function<void()> copy = call;
  SendMessageA(agent_, kCall, 0, reinterpret_cast<LPARAM>(&copy));
}

void DialogSession::Watcher::Click(HWND dialog, int item) {
  HWND control = GetDlgItem(dialog, item);
  if (control == nullptr) return;
  // A press and a release at the item's centre: the item takes the focus
  // (and the mouse) on the press, a button is clicked on the release.
  RECT client = {};
  GetClientRect(control, &client);
  const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
  Post(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Post(control, WM_LBUTTONUP, 0, at);
  Settle("a click on item " + std::to_string(item) + " to be handled");
}

void DialogSession::Watcher::PressKey(HWND dialog, DialogKey key) {
  const UINT code = VirtualKeyOf(key);
  HWND target = DialogFocus(dialog);
  if (target == nullptr) target = dialog;
  const LPARAM scan = LPARAM(MapVirtualKeyA(code, MAPVK_VK_TO_VSC)) << 16;
  const bool extended = code == VK_DELETE;
  const LPARAM flags = 1 | scan | (extended ? LPARAM(1) << 24 : 0);
  Post(target, WM_KEYDOWN, code, flags);
  Post(target, WM_KEYUP, code, flags | (LPARAM(3) << 30));
  Settle("a key press to be handled");
}

void DialogSession::Watcher::TypeChar(HWND dialog, char character) {
  HWND target = DialogFocus(dialog);
  if (target == nullptr) target = dialog;
  const UINT code = static_cast<unsigned char>(character);
  const LPARAM scan = LPARAM(VkKeyScanA(character) & 0xFF) << 16;
  Post(target, WM_CHAR, code, 1 | scan);
  Settle("a typed character to be handled");
}

bool DialogSession::Watcher::SavePicture(HWND dialog, const std::string& path, std::string* error) {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool captured = false;
  OnUiThread([&] {
    // Whatever is due to be painted first, the preview included.
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    captured = CaptureWindow(dialog, &width, &height, &rgb);
  });
  if (!captured) {
    *error = "cannot read the dialog's picture from the screen";
    return false;
  }
  return WriteRgbPng(path, rgb, width, height, error);
}

DWORD DialogSession::Watcher::Pixel(HWND dialog, int x, int y) {
  COLORREF colour = CLR_INVALID;
  OnUiThread([&] {
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(dialog);
    colour = GetPixel(dc, x, y);
    ReleaseDC(dialog, dc);
  });
  if (colour == CLR_INVALID) return 0xFFFFFFFF;
  return (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) | GetBValue(colour);
}

// ---------------------------------------------------------------------------

HWND DialogFocus(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

DWORD DialogPixel(HWND dialog, int x, int y) {
  return gWatcher ? gWatcher->Pixel(dialog, x, y) : 0xFFFFFFFF;
}

DialogDriver* PlatformDialogDriver() {
  static Win32Driver driver;
  return &driver;
}

DialogSession::DialogSession(DialogScriptRunner* runner, int patienceMs) : runner_(runner) {
  watcher_ = new Watcher(runner_, std::chrono::milliseconds(patienceMs));
  gWatcher = watcher_;
}

DialogSession::~DialogSession() {
  delete watcher_;
  gWatcher = nullptr;
}
