// The default window procedure: what a window does with the messages its
// own procedure passes on.
#include <QWidget>

#include <QIcon>
#include <QPixmap>

#include "HostWidget.h"
#include "UserInternal.h"
#include "gdi/ImageDC.h"

namespace platform::user {
void StartSystemMove(HWND hwnd);

namespace {

void StoreText(Window& w, LPCWSTR text) {
  w.text = text ? text : L"";
  if (!w.parent && w.widget) w.widget->setWindowTitle(QString::fromStdWString(w.text));
  if (!w.parent) PublishTitle(w);
}

// A top-level window shows its big icon, or its small one when it has no big.
void ShowIcon(Window& w) {
  if (w.parent || !w.widget) return;
  QIcon icon;
  for (HICON h : {w.iconSmall, w.iconBig})
    if (const QImage* image = h ? platform::gdi::IconImage(h) : nullptr) icon.addPixmap(QPixmap::fromImage(*image));
  w.widget->setWindowIcon(icon);
}

// A class brush may be a system colour index plus one.
HBRUSH ResolveBrush(HBRUSH brush) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= COLOR_HOTLIGHT + 1) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

// WM_CONTEXTMENU's point when the request came from the keyboard: -1 in
// both words.
const LPARAM kKeyboardMenuPoint = MAKELPARAM(-1, -1);

LRESULT ControlColour(UINT msg, WPARAM wParam) {
  const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  HDC dc = reinterpret_cast<HDC>(wParam);
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w) return 0;
  // The window's own scroll bars and the input method's messages.
  if (LRESULT r = 0; NonClientDefault(hwnd, msg, wParam, lParam, &r) || ImeDefault(hwnd, msg, wParam, lParam, &r))
    return r;
  switch (msg) {
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) StoreText(*w, cs->lpszName);
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // a window that stores nothing has stored it
    case WM_SETTEXT:
      StoreText(*w, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      auto buffer = reinterpret_cast<LPWSTR>(lParam);
      const size_t room = static_cast<size_t>(wParam);
      if (!buffer || room == 0) return 0;
      const size_t n = std::min(w->text.size(), room - 1);
      wmemcpy(buffer, w->text.c_str(), n);
      buffer[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = ResolveBrush(w->cls->wc.hbrBackground);
      if (!brush || !wParam) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_NCHITTEST: {
      RECT rc;
      GetWindowRect(hwnd, &rc);
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      return (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN:
      // A press on a caption (real or answered by WM_NCHITTEST) moves the
      // window while the button stays down. A caption press posted from
      // WM_LBUTTONDOWN may be taken after the release: the move ends at once.
      if (wParam == HTCAPTION && (GetKeyState(VK_LBUTTON) & 0x8000)) StartSystemMove(hwnd);
      return 0;
    case WM_SETICON: {
      if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      ShowIcon(*w);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      switch (wParam) {
        case ICON_SMALL: return reinterpret_cast<LRESULT>(w->iconSmall);
        case ICON_BIG: return reinterpret_cast<LRESULT>(w->iconBig);
        case ICON_SMALL2: return reinterpret_cast<LRESULT>(w->iconSmall ? w->iconSmall : w->iconBig);
        default: return 0;
      }
    case WM_SETCURSOR: {
      if (w->parent && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Unhandled turns of the wheel go to the parent.
      return w->parent ? SendMessageW(w->parent, msg, wParam, lParam) : 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE: StartSystemMove(hwnd); break;
        case SC_KEYMENU:
          if (lParam == L' ') ShowSystemMenu(hwnd);
          break;
        default: break;
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Shift+F10 asks the window with the keyboard for its context menu.
      if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), kKeyboardMenuPoint);
        return 0;
      }
      if (msg == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & (LPARAM{1} << 29)))
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      // Alt+Space opens the top-level's system menu.
      if (msg == WM_SYSKEYDOWN && wParam == VK_SPACE && (lParam & (LPARAM{1} << 29)))
        PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, L' ');
      return 0;
    case WM_KEYUP:
      // So does the menu key, once it is let go.
      if (wParam == VK_APPS)
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), kKeyboardMenuPoint);
      return 0;
    case WM_RBUTTONUP: {
      // A right click asks for the context menu at its point on the screen.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      // A child without a menu of its own leaves it to its parent; wParam
      // still names the window the request came from.
      if (w->parent) SendMessageW(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_WINDOWPOSCHANGED:
      ReportMoveSize(hwnd);
      return 0;
    case WM_SHOWWINDOW:
      // An owned window goes with its owner's minimising and comes back with
      // its restoring; one whose procedure keeps these to itself stays put.
      if (lParam == SW_PARENTCLOSING && !wParam && !w->parent && (w->style & WS_VISIBLE)) {
        w->hiddenByOwner = true;
        ShowByOwner(hwnd, false);
      } else if (lParam == SW_PARENTOPENING && wParam && w->hiddenByOwner) {
        w->hiddenByOwner = false;
        ShowByOwner(hwnd, true);
      }
      return 0;
    case WM_ACTIVATE:
      // An activated window takes the keyboard unless one of its own has it.
      if (LOWORD(wParam) != WA_INACTIVE && !w->parent) {
        HWND focus = GetFocus();
        if (!focus || GetAncestor(focus, GA_ROOT) != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_SETREDRAW:
      // Painting resumes with the next invalidation after TRUE.
      w->noRedraw = !wParam;
      return 0;
    case WM_MOUSEACTIVATE:
      // The parent of a child answers first; its non-zero answer stands.
      if (w->parent)
        if (LRESULT answer = SendMessageW(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
      return MA_ACTIVATE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ControlColour(msg, wParam);
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
