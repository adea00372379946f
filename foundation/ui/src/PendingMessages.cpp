/*
 * Drains the thread's message queue without waiting, and posts a WM_QUIT again so that the outer
 * loop still ends.
 */
#include "foundation/PendingMessages.h"

#include "mfc/Afx.h"

void DispatchPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}
