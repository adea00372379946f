// The window layer's side of the per-user window directory: publishing this
// process's top-level windows, answering other processes' requests on the
// windows' own thread, and reaching other processes' windows. Only integer
// message parameters mean anything on the other side.
#include "HostWidget.h"
#include "UserInternal.h"
#include "WindowDirectory.h"

namespace platform::user {
namespace {

namespace dir = platform::user::directory;

LRESULT Incoming(HWND local, dir::Kind kind, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWin(local);
  if (!w || w->parent) return 0;
  switch (kind) {
    case dir::Kind::Post: return PostMessageW(local, msg, wParam, lParam);
    case dir::Kind::Send: {
      DWORD_PTR result = 0;
      return SendMessageTimeoutW(local, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result)
                 ? static_cast<LRESULT>(result)
                 : 0;
    }
    case dir::Kind::Show:
      PostCall(*w->queue, [local, wParam] { ShowWindow(local, static_cast<int>(wParam)); });
      return TRUE;
    case dir::Kind::Foreground:
      PostCall(*w->queue, [local] { SetForegroundWindow(local); });
      return TRUE;
  }
  return 0;
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    dir::SetIncomingHandler(Incoming);
    // A thread waiting for another process answers what is sent to it.
    dir::SetSendWaitHook([] { ProcessSent(CurrentQueue()); });
  });
}

// Publishing is best effort: a window works in its own process whether or
// not the directory could take it, and the caller's last error stays.
template <class Fn>
void KeepingLastError(Fn fn) {
  const DWORD saved = GetLastError();
  fn();
  SetLastError(saved);
}

ForeignWindow FromEntry(const dir::Entry& e) {
  return ForeignWindow{e.hwnd, e.processId, e.className, e.title, e.visible, e.iconic};
}

}  // namespace

void PublishWindow(const Window& w) {
  InstallOnce();
  KeepingLastError([&] { dir::Publish(w.hwnd, w.cls->name.c_str(), w.text.c_str(), IsWindowVisibleChain(w)); });
}

void UnpublishWindow(HWND hwnd) { dir::Unpublish(hwnd); }

void PublishTitle(const Window& w) {
  KeepingLastError([&] { dir::UpdateTitle(w.hwnd, w.text.c_str()); });
}

void PublishState(const Window& w) {
  const bool iconic = w.widget && w.widget->isMinimized();
  KeepingLastError([&] { dir::UpdateState(w.hwnd, IsWindowVisibleChain(w), iconic); });
}

bool IsForeignWindow(HWND hwnd) { return hwnd && dir::IsForeign(hwnd); }

bool LookupForeign(HWND hwnd, ForeignWindow* out) {
  dir::Entry e;
  if (!dir::Lookup(hwnd, &e)) return false;
  if (out) *out = FromEntry(e);
  return true;
}

std::vector<ForeignWindow> ForeignWindows() {
  std::vector<ForeignWindow> out;
  for (const dir::Entry& e : dir::Enumerate()) out.push_back(FromEntry(e));
  return out;
}

BOOL PostForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return dir::PostForeign(hwnd, msg, wParam, lParam);
}

BOOL SendForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  return dir::SendForeign(hwnd, msg, wParam, lParam, timeoutMs, result);
}

BOOL ShowForeign(HWND hwnd, int cmd) { return dir::ShowForeign(hwnd, cmd); }

BOOL ForegroundForeign(HWND hwnd) { return dir::ForegroundForeign(hwnd); }

}  // namespace platform::user
