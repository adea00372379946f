// The message pump as the kernel sees it.
//
// Queues and windows belong to the window layer (platform/user). Code that
// lives below it (the worker-thread base, waits that must keep a thread's
// windows alive) still pumps the calling thread's messages through the
// ordinary calls declared here. Until the window layer installs its pump,
// PeekMessageW finds nothing, so kernel-only programs and tests run unchanged.
#pragma once

#include "kernel/WinTypes.h"

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
// The message that ends a thread's message loop.
#define WM_QUIT 0x0012

struct MessagePumpHooks {
  BOOL (*peek)(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
  BOOL (*translate)(const MSG* msg);
  LRESULT (*dispatch)(const MSG* msg);
  // For a message wait: TRUE when the calling thread has what a wait with
  // this wake mask (QS_*) ends for. Null: whatever peek finds.
  BOOL (*waiting)(UINT wakeMask);
};

namespace platform {
// Installed once by the window layer at start-up; a null argument removes it.
void InstallMessagePump(const MessagePumpHooks* hooks);
// Asks the installed pump whether a message wait with this mask should end;
// FALSE without a pump.
BOOL MessageWaiting(UINT wakeMask);
}  // namespace platform

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
