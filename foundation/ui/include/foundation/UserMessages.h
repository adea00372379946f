// Messages of the program's own windows (WM_USER + n). Their numbers are
// fixed: tool bars, modules and pop-ups of every subsystem post them to
// one another by number.
#pragma once

#include "user/WinUser.h"

// A tool-bar command for the current module's page: wParam the command,
// lParam its argument (low and high halves).
#ifndef UWM_MODULE_COMMAND
#define UWM_MODULE_COMMAND (WM_USER + 136)
#endif

// To the main window: re-read the state of the tool button whose id is
// lParam (10728 undo, 10729 redo, 10314 the selection tools); wParam unused.
#ifndef UWM_ENABLE_TOOLBUTTON
#define UWM_ENABLE_TOOLBUTTON (WM_USER + 140)
#endif

// Sent to the main window, which offers it to each module in turn:
// wParam and lParam are the asker's (a template's serial number and the
// record to fill, for the diary module).
#ifndef UWM_BROADCAST
#define UWM_BROADCAST (WM_USER + 195)
#endif

// The choice of a pop-up panel to its owner: wParam the panel's control id,
// lParam a pointer to the chosen item's path.
#ifndef UWM_POPUP_RESULT
#define UWM_POPUP_RESULT (WM_USER + 193)
#endif

// A worker's job has ended: posted to its progress dialog; lParam 0 ends
// the dialog with IDOK, non-zero as a cancel.
#ifndef UWM_THREAD_DONE
#define UWM_THREAD_DONE (WM_USER + 188)
#endif

// Cuts a hole into a matte window: wParam left (low word) and top (high
// word), lParam width (low word) and height (high word).
#ifndef UWM_MATTE_HOLE
#define UWM_MATTE_HOLE (WM_USER + 222)
#endif

// To a skinned scroll frame from the window it wraps, after each frame
// recalculation: wParam non-zero with a vertical bar, lParam non-zero when
// the bars are on the left.
#ifndef UWM_SKINSCROLL_LAYOUT
#define UWM_SKINSCROLL_LAYOUT (WM_USER + 100)
#endif

// A drop-down list shown or hidden: wParam 0, lParam the shown flag.
#ifndef UWM_LISTBOX_SHOWN
#define UWM_LISTBOX_SHOWN (WM_USER + 162)
#endif

// A pick in a drop-down list: from the list to its pop-up (wParam -1,
// lParam the index), relayed to the pop-up's owner, and from a combo box to
// its parent (wParam its control id, lParam the index, -1 for none).
#ifndef UWM_LISTBOX_SELCHANGE
#define UWM_LISTBOX_SELCHANGE (WM_USER + 163)
#endif

// A selection or check change of a list control: wParam the item (check
// list) or the number of selected items (grid), lParam the check state.
#ifndef UWM_LIST_CHECKED
#define UWM_LIST_CHECKED (WM_USER + 239)
#endif

// A slider drew its thumb: to its parent, wParam 0, lParam the position.
#ifndef UWM_SLIDER_POS
#define UWM_SLIDER_POS (WM_USER + 224)
#endif

// A numeric edit box's text changed: sent to its parent, wParam its control
// id, lParam 0.
#ifndef UWM_NUMBER_CHANGED
#define UWM_NUMBER_CHANGED (WM_USER + 230)
#endif
