// What the standard controls share: their state record in the window's extra
// bytes, notifying the parent, the WM_CTLCOLOR* exchange, fonts, frames and
// the clipboard text. The controls are written on the public window and GDI
// calls only, as any window procedure is.
#pragma once

#include <string>

#include "user/CommCtrl.h"
#include "user/RichEdit.h"

namespace platform::user::ctl {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Every control class keeps a pointer to its state in its first extra bytes.
constexpr int kStateSlot = 0;
constexpr int kExtraBytes = static_cast<int>(sizeof(LONG_PTR));

template <class T>
T* StateOf(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, kStateSlot));
}
// Made on WM_NCCREATE, dropped on WM_NCDESTROY.
template <class T>
T* MakeState(HWND hwnd) {
  T* s = new T();
  SetWindowLongPtrW(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(s));
  return s;
}
template <class T>
void DropState(HWND hwnd) {
  delete StateOf<T>(hwnd);
  SetWindowLongPtrW(hwnd, kStateSlot, 0);
}

DWORD StyleOf(HWND hwnd);
UINT IdOf(HWND hwnd);
// WM_COMMAND (id, code) from a control to its parent.
void NotifyCommand(HWND ctl, UINT code);
// WM_NOTIFY from a control to its parent; fills the header first.
LRESULT NotifyParent(HWND ctl, UINT code, NMHDR* hdr);
// Asks the parent for the control's colours (WM_CTLCOLOR*); the parent sets
// text colour and background mode on dc and returns the background brush.
HBRUSH ControlColour(HWND ctl, HDC dc, UINT msg);

// The font a control draws with: its WM_SETFONT font or the default face.
HFONT DrawFont(HFONT font);
int LineHeight(HDC dc);
std::wstring WindowText(HWND hwnd);

void Frame3d(HDC dc, RECT rc, COLORREF topLeft, COLORREF bottomRight);
void FillSolid(HDC dc, const RECT& rc, COLORREF colour);
bool PointIn(const RECT& rc, POINT pt);
POINT PointOf(LPARAM lParam);
bool KeyDown(int vk);

// Plain text on the system clipboard.
bool SetClipboardText(HWND owner, const std::wstring& text);
std::wstring ClipboardText(HWND owner);

}  // namespace platform::user::ctl
