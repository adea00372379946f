// The static control: text (left, centred, right, one line), plain rectangles,
// a bitmap or an icon; clicks reach the parent only with SS_NOTIFY.
#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Draws a static control and answers its messages, with the font and image handles kept per window
// in one small state struct. StaticProc offers a message to CommonMessage first and handles the
// rest itself; WM_PAINT goes through PaintMessage to Paint. Paint picks its branch from the type
// bits of the window style, read afresh at each paint. Setting an image stores the handle and
// invalidates the window, so the new picture appears with the next WM_PAINT.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

void Paint(HWND hwnd, StaticState* s, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  // The type is a number in the low style bits, not a set of flags, so it must be masked out
  // before it is compared.
  const DWORD type = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  switch (type) {
    case SS_BLACKRECT: FillSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillSolid(dc, rc, GetSysColor(COLOR_WINDOW)); return;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = IdOf(hwnd);
      dis.itemAction = ODA_DRAWENTIRE;
      if (!IsWindowEnabled(hwnd)) dis.itemState = ODS_DISABLED;
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = rc;
      // The parent does the drawing while SendMessageW runs, so the struct can live on the stack.
      if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    default: break;
  }
  HBRUSH brush = ControlColour(hwnd, dc, WM_CTLCOLORSTATIC);
  if (brush) FillRect(dc, &rc, brush);
  // A bitmap static with no image yet falls through and draws its window text; an icon static
  // without one draws no text.
  if (type == SS_BITMAP && s->image) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s->image);
    BITMAP bm{};
    GetObjectW(s->image, sizeof bm, &bm);
    int x = 0, y = 0;
    // A 60x20 bitmap in a 100x40 client lands at (20, 10). One 160 wide starts at x = -30, so its
    // middle part shows.
    if (style & SS_CENTERIMAGE) {
      x = (rc.right - bm.bmWidth) / 2;
      y = (rc.bottom - bm.bmHeight) / 2;
    }
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that DC is deleted, as a bitmap can be selected
    // into one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  if (type == SS_ICON) {
    if (s->image) DrawIconEx(dc, 0, 0, reinterpret_cast<HICON>(s->image), 0, 0, 0, nullptr, 0x0003);
    return;
  }
  const std::wstring text = WindowText(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  // Set after ControlColour, so grey wins over a text colour chosen while the brush was fetched.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT format = DT_EXPANDTABS;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  switch (type) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  // DT_VCENTER works only with DT_SINGLELINE, so a centred static gives up word wrapping.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
  SelectObject(dc, oldFont);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<StaticState>(hwnd);
  if (LRESULT r = 0; CommonMessage<kKeepsFont | kRepaintsOnText | kRepaintsOnEnable>(hwnd, s, msg, wParam, lParam, r)) return r;
  switch (msg) {
    case WM_NCHITTEST:
      // A static without SS_NOTIFY lets the mouse through to its parent.
      if (!(StyleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
      // Tested again here because a click message sent straight to the window never passes the hit
      // test.
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE:
      return 0x0100;  // DLGC_STATIC
    case WM_ERASEBKGND: {
      // A static whose parent gives it the hollow brush draws no background:
      // the parent shows through, and a text it showed before (a hint now
      // emptied, a longer caption) must not stay under the new one.
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (wParam) ClearToTransparent(reinterpret_cast<HDC>(wParam), rc);
      return 1;
    }
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->image);
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The previous handle goes
      // back to the caller and is not deleted here.
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
