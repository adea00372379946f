// The window half of the framework's per-thread state, shared by the window
// procedure, creation and the handlers' Default().
#pragma once

#include "mfc/Wnd.h"

namespace platform::mfc {

// Binds `wnd` to `hwnd` and routes the window through AfxWndProc, keeping
// its previous procedure for the default handling.
void BindWindow(CWnd* wnd, HWND hwnd);
// The object a window being created on this thread is to be bound to.
CWnd*& PendingWindow();
// Routes every queued message through the PreTranslateMessage chain (once).
void InstallPreTranslateFilter();
// Installs this thread's creation hook and the pre-translate filter, once.
void HookWindowCreate(CWnd* wnd);
// Ends the creation hook's watch; TRUE when the pending object was bound.
BOOL UnhookWindowCreate();

}  // namespace platform::mfc
