/*
 * Forwards the message calls to a table of function pointers installed at run time. Without a
 * table, or where its entry is null, they return FALSE or 0. Only the pointer is stored, so the
 * table must stay alive while installed.
 */
#include "kernel/MessagePump.h"

#include <atomic>

namespace {
std::atomic<const MessagePumpHooks*> g_hooks{nullptr};
}

namespace platform {
void InstallMessagePump(const MessagePumpHooks* hooks) { g_hooks.store(hooks); }

BOOL MessageWaiting(UINT wakeMask) {
  const MessagePumpHooks* h = g_hooks.load();
  if (!h) return FALSE;
  if (h->waiting) return h->waiting(wakeMask);
  // Without a waiting hook, a peek that removes nothing answers instead, and wakeMask plays no
  // part.
  MSG msg;
  return h->peek ? h->peek(&msg, nullptr, 0, 0, PM_NOREMOVE) : FALSE;
}
}  // namespace platform

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  const MessagePumpHooks* h = g_hooks.load();
  return (h && h->peek) ? h->peek(msg, hwnd, first, last, remove) : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  const MessagePumpHooks* h = g_hooks.load();
  return (h && h->translate) ? h->translate(msg) : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  const MessagePumpHooks* h = g_hooks.load();
  return (h && h->dispatch) ? h->dispatch(msg) : 0;
}
