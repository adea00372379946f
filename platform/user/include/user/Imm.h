// The input-method context of a window: what an input method composed (a
// Chinese text committed by the user) is read here while the window handles
// WM_IME_COMPOSITION. The layer hands a commit to the focus window as
// WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (lParam GCS_RESULTSTR) and
// WM_IME_ENDCOMPOSITION, each through the pre-translate filter; a window that
// leaves WM_IME_COMPOSITION to DefWindowProc gets the text as WM_CHARs.
#pragma once

#include "user/WinUser.h"

OVELLE_DECLARE_HANDLE(HIMC);

#define GCS_COMPSTR 0x0008
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800

// The window's context (null for a window of another thread or none); give
// it back with ImmReleaseContext.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC imc);
// Copies the string of the kind asked (GCS_RESULTSTR: the commit being
// delivered; GCS_COMPSTR: the text being composed) into buf and returns the
// bytes copied; with bufBytes 0 returns the bytes needed. GCS_CURSORPOS
// returns the caret's place in the text being composed. Negative on a bad
// context.
LONG ImmGetCompositionStringW(HIMC imc, DWORD index, LPVOID buf, DWORD bufBytes);
#define ImmGetCompositionString ImmGetCompositionStringW

