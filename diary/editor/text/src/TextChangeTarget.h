// Where the text editor and its panels send their changes: the canvas owns
// the editor's pop-up window, and the canvas's parent (the edit page) takes
// UWM_TEXT_CHANGED. Finding it through the windows keeps the editor free of
// the canvas's code.
#pragma once

#include "user/WinUser.h"

namespace textedit {

// The parent of the window that owns the pop-up holding hwnd; null when
// there is none.
inline HWND ChangeReceiver(HWND hwnd) {
  HWND top = hwnd;
  while (top && (::GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
  HWND canvas = top ? ::GetWindow(top, GW_OWNER) : nullptr;
  return canvas ? ::GetParent(canvas) : nullptr;
}

// Posts UWM_TEXT_CHANGED with the working object to the receiver of hwnd.
void PostTextChanged(HWND hwnd, const void* textObj);

// The layout profile of the editor and its panels.
inline const wchar_t* LayoutProfileName() { return L"DiaryModule.xml"; }

}  // namespace textedit
