// The button control: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons (WM_DRAWITEM to the parent).
#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Draws a button of whichever kind its style names and turns mouse, space key and BM_ messages
// into state changes and WM_COMMAND notifications. ButtonProc fetches the ButtonState on every
// message and hands it to the helpers. A press goes through SetPushed, which repaints through
// Redraw; a completed click goes to Clicked, which updates the automatic kinds by sending
// BM_SETCHECK before it notifies the parent. The kind is read from the window style each time and
// not cached, so BM_SETSTYLE takes effect at the next message.
struct ButtonState {
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  // The pressed look, which is separate from how the press began: dragging the mouse off the
  // button clears it while tracking stays set, and BM_SETSTATE changes it with no press at all.
  bool pushed = false;
  bool tracking = false;  // the left button went down on us
  bool spaceDown = false;
  bool focus = false;
  HANDLE image = nullptr;
};

UINT TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Fills a DRAWITEMSTRUCT from the current state and sends it to the parent, which does the
// drawing. The structure lives on this stack frame, so it is valid only until the send returns.
void DrawOwner(HWND hwnd, ButtonState* s, HDC dc, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = IdOf(hwnd);
  dis.itemAction = action;
  if (s->pushed) dis.itemState |= ODS_SELECTED;
  if (s->focus) dis.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) dis.itemState |= ODS_DISABLED;
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  GetClientRect(hwnd, &dis.rcItem);
  HGDIOBJ old = SelectObject(dc, DrawFont(s->font));
  // The parent is asked for the button's colours before every drawing, as
  // for any button; what it answers is its own to draw with.
  ControlColour(hwnd, dc, WM_CTLCOLORBTN);
  if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  SelectObject(dc, old);
}

// Both marks are drawn at fixed offsets inside the box, made for the 13-pixel square that Paint
// passes. A box from 0 to 13 gets its tick from (3,6) through (5,9) to (10,3), so changing the box
// size means changing these offsets too.
void DrawCheckMark(HDC dc, const RECT& box, UINT type, UINT check, bool enabled) {
  const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (IsRadio(type)) {
    HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    // The old brush and pen are kept so that they can be selected back before the new ones are
    // deleted; a GDI object must not be deleted while a device context still holds it.
    HGDIOBJ ob = SelectObject(dc, white), op = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(white);
    DeleteObject(pen);
    if (check == BST_CHECKED) {
      HBRUSH dot = CreateSolidBrush(ink);
      HGDIOBJ o = SelectObject(dc, dot);
      HGDIOBJ np = SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 3, box.bottom - 3);
      SelectObject(dc, o);
      SelectObject(dc, np);
      DeleteObject(dot);
    }
    return;
  }
  FillSolid(dc, box, GetSysColor(check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW));
  Frame3d(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  if (check == BST_UNCHECKED) return;
  HPEN pen = CreatePen(PS_SOLID, 2, check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : ink);
  HGDIOBJ op = SelectObject(dc, pen);
  MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
  LineTo(dc, box.left + 5, box.top + 9);
  LineTo(dc, box.left + 10, box.top + 3);
  SelectObject(dc, op);
  DeleteObject(pen);
}

void Paint(HWND hwnd, ButtonState* s, HDC dc, UINT action) {
  const UINT type = TypeOf(hwnd);
  if (type == BS_OWNERDRAW) {
    DrawOwner(hwnd, s, dc, action);
    return;
  }
  const DWORD style = StyleOf(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  const std::wstring text = WindowText(hwnd);
  // Everything that is neither a check kind nor a group box is drawn as a push button, so a type
  // value not named in this file also lands there.
  const bool push = !IsCheckType(type) && type != BS_GROUPBOX;
  HBRUSH brush = ControlColour(hwnd, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  if (brush) FillRect(dc, &rc, brush);
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));

  if (type == BS_GROUPBOX) {
    const int h = LineHeight(dc);
    // The frame starts half a text line down so that the caption sits across its top edge. The
    // label rectangle then wipes the line behind the text with two pixels to spare on each side: a
    // caption 40 wide is drawn from 10 to 50 and cleared from 8 to 52.
    Frame3d(dc, RECT{rc.left, rc.top + h / 2, rc.right, rc.bottom}, GetSysColor(COLOR_BTNSHADOW),
            GetSysColor(COLOR_BTNSHADOW));
    SIZE ext{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    if (!text.empty()) {
      RECT label{rc.left + 8, rc.top, rc.left + 12 + ext.cx, rc.top + h};
      if (brush) FillRect(dc, &label, brush);
      TextOutW(dc, rc.left + 10, rc.top, text.c_str(), static_cast<int>(text.size()));
    }
  } else if (push) {
    FillSolid(dc, rc, GetSysColor(COLOR_BTNFACE));
    const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), lo = GetSysColor(COLOR_BTNSHADOW);
    // The extra outer frame marks the default button and a pressed one. The rectangle shrinks by a
    // pixel afterwards so that the 3-D edge falls inside that frame and does not overwrite it.
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON || s->pushed) {
      Frame3d(dc, rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
      InflateRect(&rc, -1, -1);
    }
    Frame3d(dc, rc, s->pushed ? lo : hi, s->pushed ? hi : lo);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT label = rc;
    if (s->pushed) OffsetRect(&label, 1, 1);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focus) {
      InflateRect(&rc, -3, -3);
      DrawFocusRect(dc, &rc);
    }
  } else {
    const int box = 13;
    const bool right = (style & BS_LEFTTEXT) != 0;
    // Centres the 13-pixel box vertically. In a client area 21 high the box runs from 4 to 17.
    const int top = rc.top + (rc.bottom - rc.top - box) / 2;
    RECT boxRc = right ? RECT{rc.right - box, top, rc.right, top + box} : RECT{rc.left, top, rc.left + box, top + box};
    DrawCheckMark(dc, boxRc, type, s->check, enabled);
    // The label keeps four pixels away from the box on either side. In a control 100 wide the
    // label starts at 17, or ends at 83 when BS_LEFTTEXT puts the box on the right.
    RECT label = right ? RECT{rc.left, rc.top, rc.right - box - 4, rc.bottom}
                       : RECT{rc.left + box + 4, rc.top, rc.right, rc.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label,
              DT_VCENTER | DT_SINGLELINE | (right ? DT_RIGHT : DT_LEFT));
    if (s->focus && !text.empty()) {
      RECT focusRc = label;
      // DT_CALCRECT draws nothing and shrinks the rectangle to the text, leaving it at the label's
      // top. The offset then centres it as DT_VCENTER did the text: a 15-pixel line in a 21-pixel
      // label moves down by 3.
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &focusRc, DT_SINGLELINE | DT_CALCRECT);
      const int h = focusRc.bottom - focusRc.top;
      OffsetRect(&focusRc, 0, (label.bottom - label.top - h) / 2);
      InflateRect(&focusRc, 1, 1);
      DrawFocusRect(dc, &focusRc);
    }
  }
  SelectObject(dc, oldFont);
}

// Shows a change of state at once, as the control does while it is pressed.
void Redraw(HWND hwnd, ButtonState* s, UINT action) {
  // An owner-drawn button is painted straight away on its own device context, because the parent
  // needs to be told which action occurred; the WM_PAINT route reports ODA_DRAWENTIRE. The other
  // kinds are invalidated and updated at once.
  if (TypeOf(hwnd) == BS_OWNERDRAW) {
    if (!IsWindowVisible(hwnd)) return;
    HDC dc = GetDC(hwnd);
    if (dc) {
      Paint(hwnd, s, dc, action);
      ReleaseDC(hwnd, dc);
    }
    return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
  // Repeated calls with the same value stop here, so auto-repeated key presses and mouse moves
  // inside the button cause no redrawing.
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  Redraw(hwnd, s, ODA_SELECT);
}

// Unchecks the other automatic radio buttons of the group.
void UncheckGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  for (HWND sib = GetWindow(parent, GW_CHILD); sib; sib = GetWindow(sib, GW_HWNDNEXT)) {
    if (sib == hwnd) continue;
    wchar_t cls[16] = {};
    GetClassNameW(sib, cls, 16);
    if (_wcsicmp(cls, WC_BUTTONW) == 0 && (StyleOf(sib) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      SendMessageW(sib, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Changes the state first and notifies last, so a parent that asks for the check state in its
// BN_CLICKED handler reads the new one. BS_AUTO3STATE cycles 0, 1, 2, 0. The non-automatic kinds
// only notify and leave the state to the parent. The handler may destroy the button, so s is not
// used after the notification.
void Clicked(HWND hwnd, ButtonState* s) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX: SendMessageW(hwnd, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessageW(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      UncheckGroup(hwnd);
      SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    default: break;
  }
  NotifyCommand(hwnd, BN_CLICKED);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<ButtonState>(hwnd);
  // The shared handler sees each message first, and when it returns true its result in r ends the
  // processing. A case added below for a message it takes would not be reached.
  if (LRESULT r = 0; CommonMessage<kKeepsFont | kRepaintsOnText | kRepaintsOnEnable>(hwnd, s, msg, wParam, lParam, r)) return r;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc, ODA_DRAWENTIRE); });
    case WM_GETDLGCODE: {
      const UINT type = TypeOf(hwnd);
      if (type == BS_GROUPBOX) return 0x0100;  // DLGC_STATIC
      if (IsRadio(type)) return DLGC_BUTTON | 0x0040;  // DLGC_RADIOBUTTON
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    }
    case WM_LBUTTONDBLCLK: {
      const UINT type = TypeOf(hwnd);
      // These kinds report a double click instead of a second press.
      if (type == BS_OWNERDRAW || IsRadio(type) || (StyleOf(hwnd) & BS_NOTIFY)) {
        NotifyCommand(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
      if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // The capture keeps mouse moves and the release coming here even when the pointer leaves the
      // button. Without it a release outside would be missed and the button would stay pressed.
      SetCapture(hwnd);
      s->tracking = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        SetPushed(hwnd, s, PointIn(rc, PointOf(lParam)));
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!s->tracking) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      const bool click = s->pushed && PointIn(rc, PointOf(lParam));
      // Tracking is cleared before the capture is released, so the WM_CAPTURECHANGED that follows
      // finds nothing to undo. Clicked comes last because its notification may destroy the window.
      s->tracking = false;
      SetPushed(hwnd, s, false);
      ReleaseCapture();
      if (click) Clicked(hwnd, s);
      return 0;
    }
    // The capture was taken away in the middle of a press, so the press is abandoned without a
    // click.
    case WM_CAPTURECHANGED:
      if (s->tracking) {
        s->tracking = false;
        SetPushed(hwnd, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !s->tracking) {
        s->spaceDown = true;
        SetPushed(hwnd, s, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        // The click counts only if the button still looks pressed. If a mouse press and release
        // came while the space bar was held, pushed is already false and letting go of the key
        // does not click a second time.
        const bool click = s->pushed;
        SetPushed(hwnd, s, false);
        if (click) Clicked(hwnd, s);
      }
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      Redraw(hwnd, s, ODA_FOCUS);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      s->spaceDown = false;
      // The field is cleared directly and not through SetPushed, since the Redraw below shows both
      // the lost focus and the released look. A mouse press in progress is left to its own release
      // or to the loss of capture.
      if (s->pushed && !s->tracking) s->pushed = false;
      Redraw(hwnd, s, ODA_FOCUS);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK:
      return IsCheckType(TypeOf(hwnd)) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      const UINT type = TypeOf(hwnd);
      if (!IsCheckType(type)) return 0;
      UINT check = static_cast<UINT>(wParam) & 3;
      // Only the three-state kinds can hold BST_INDETERMINATE; for the others a request for it
      // becomes BST_CHECKED. No notification is sent from here, so a program can set the state
      // without receiving a BN_CLICKED.
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      if (check != s->check) {
        s->check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // Replaces only the low 16 bits, where the button styles live, and keeps the general window
      // styles above them: 0x50010000 with a wParam of 1 becomes 0x50010001.
      const DWORD style = (StyleOf(hwnd) & 0xFFFF0000u) | LOWORD(wParam);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // A press and a release at the top-left corner, as a user would click.
      if (!IsWindowEnabled(hwnd)) return 0;
      // An lParam of 0 is the point (0,0), which lies inside any client area that is not empty, so
      // the release counts as a click. A group box ignores the press, never starts tracking, and
      // so is not clicked.
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
      // The earlier handle goes back to the caller. Nothing is deleted here, so the images stay
      // the caller's to free.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
