// What the standard controls share: their state record in the window's extra
// bytes, notifying the parent, the WM_CTLCOLOR* exchange, fonts, frames and
// the clipboard text. The controls are written on the public window and GDI
// calls only, as any window procedure is.
#pragma once

#include <string>
#include <vector>

#include "user/CommCtrl.h"
#include "user/RichEdit.h"

namespace platform::user::ctl {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The pop-up list a combo box drops ("ComboLBox").
LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A control class the layer registers itself.
struct BuiltinClass {
  LPCWSTR name;
  WNDPROC proc;
  UINT style;
  LPCWSTR cursor;
};
// The system classes ("Button", "Edit", "Static", "ListBox", "ComboBox",
// "ScrollBar"):
// the class table holds them from its first use, in every program, so
// dialog templates need no InitCommonControls.
const std::vector<BuiltinClass>& SystemClasses();
// The class record of a control class (global, its state slot, its cursor).
WNDCLASSEXW ClassRecord(const BuiltinClass& c);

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

// Messages that most controls handle alike, beyond their state's lifecycle.
enum CommonMessages : unsigned {
  kKeepsFont = 1,         // WM_SETFONT keeps s->font (repaints when asked), WM_GETFONT returns it
  kRepaintsOnText = 2,    // WM_SETTEXT stores the text, then repaints
  kRepaintsOnEnable = 4,  // WM_ENABLE repaints
};

// The head of a control's window procedure: makes the state on WM_NCCREATE,
// drops it on WM_NCDESTROY, passes on what comes before the state exists and
// handles the messages named in Handles. Returns true, with the result in
// result, when msg needs nothing more from the control.
template <unsigned Handles, class T>
bool CommonMessage(HWND hwnd, T* s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!s && msg != WM_NCCREATE) {
    result = DefWindowProcW(hwnd, msg, wParam, lParam);
    return true;
  }
  switch (msg) {
    case WM_NCCREATE:
      MakeState<T>(hwnd);
      result = DefWindowProcW(hwnd, msg, wParam, lParam);
      return true;
    case WM_NCDESTROY:
      DropState<T>(hwnd);
      result = DefWindowProcW(hwnd, msg, wParam, lParam);
      return true;
    default: break;
  }
  if constexpr ((Handles & kKeepsFont) != 0) {
    if (msg == WM_SETFONT) {
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      result = 0;
      return true;
    }
    if (msg == WM_GETFONT) {
      result = reinterpret_cast<LRESULT>(s->font);
      return true;
    }
  }
  if constexpr ((Handles & kRepaintsOnText) != 0) {
    if (msg == WM_SETTEXT) {
      result = DefWindowProcW(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return true;
    }
  }
  if constexpr ((Handles & kRepaintsOnEnable) != 0) {
    if (msg == WM_ENABLE) {
      InvalidateRect(hwnd, nullptr, TRUE);
      result = 0;
      return true;
    }
  }
  return false;
}

// WM_PAINT: paint(dc) draws the control between BeginPaint and EndPaint.
template <class PaintFn>
LRESULT PaintMessage(HWND hwnd, PaintFn paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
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
// Wipes what the control drew before, so that the parent beneath shows, as
// it does where nothing was ever drawn: the background of a control that
// draws none of its own.
void ClearToTransparent(HDC dc, const RECT& rc);
bool PointIn(const RECT& rc, POINT pt);
POINT PointOf(LPARAM lParam);
bool KeyDown(int vk);

// ---- scroll bars: the control and a window's own bars share these -------------
enum class BarPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };
struct BarInfo {
  int min = 0, max = 0;
  UINT page = 0;
  int pos = 0;
};
// Where a bar's parts lie along it (from its top or left edge).
struct BarGeometry {
  int length = 0, breadth = 0, arrow = 0;
  int thumbStart = 0, thumbLen = 0;  // thumbLen 0: no thumb
};
// The parts of a bar of that size showing position pos; a bar that is not
// usable (disabled, or nothing to scroll) has no thumb.
BarGeometry MeasureBar(int length, int breadth, const BarInfo& info, int pos, bool usable);
BarPart BarPartAt(const BarGeometry& g, int along);
// The position under the mouse while the thumb is dragged (grab: where on
// the thumb the press was).
int BarPosFromThumb(const BarGeometry& g, const BarInfo& info, int along, int grab);
// Draws a bar into rc of dc: arrows, track (in the track brush) and thumb.
void DrawBar(HDC dc, const RECT& rc, bool vertical, const BarGeometry& g, BarPart pressed, HBRUSH track);
// A scroll bar's thumb: solid and darker than the pale track it moves on,
// darker still while it is dragged.
void DrawThumb(HDC dc, const RECT& rc, bool dragged);
// A window's own scroll information (SB_HORZ or SB_VERT), empty when never set.
BarInfo WindowBarInfo(HWND hwnd, int bar);
UINT WindowBarArrows(HWND hwnd, int bar);

// Plain text on the system clipboard.
bool SetClipboardText(HWND owner, const std::wstring& text);
std::wstring ClipboardText(HWND owner);

}  // namespace platform::user::ctl
