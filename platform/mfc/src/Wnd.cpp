// CWnd: the handle map, binding and creation, and the wrappers that need
// more than one call.
#include "mfc/Wnd.h"

#include "HandleMaps.h"
#include "WndMap.h"
#include "mfc/DC.h"
#include "mfc/Menu.h"
#include "mfc/WinApp.h"
#include "user/MessageLoop.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace platform::mfc {
namespace {

PermanentMap<HWND, CWnd>& Permanent() {
  // Never destroyed: objects with static lifetime may still look it up at exit.
  static auto* map = new PermanentMap<HWND, CWnd>;
  return *map;
}

// With the handle cleared, deleting a temporary wrapper cannot touch the real window.
void ReleaseTempWnd(CWnd* wnd) { wnd->m_hWnd = nullptr; }

// One map of temporary wrappers per thread. A thread's first use registers the cleaner, and the
// thread's end clears the map.
struct TempWnds {
  TempMap<HWND, CWnd> map;
  TempWnds() { RegisterTempCleaner(&CWnd::DeleteTempMap); }
  ~TempWnds() { map.Clear(&ReleaseTempWnd); }
};
TempWnds& Temps() {
  thread_local TempWnds temps;
  return temps;
}

thread_local CWnd* t_pending = nullptr;
thread_local HHOOK t_cbtHook = nullptr;

// The creation hook: binds the pending object before the window's first
// message, so it sees WM_NCCREATE and WM_CREATE whatever its class.
LRESULT CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pending) {
    CWnd* wnd = t_pending;
    // Cleared before binding, so a window created while this one is still being set up is not
    // bound to the same object.
    t_pending = nullptr;
    BindWindow(wnd, reinterpret_cast<HWND>(wParam));
  }
  return CallNextHookEx(t_cbtHook, code, wParam, lParam);
}

BOOL PreTranslateFilter(MSG* msg) { return AfxPreTranslateMessage(msg); }

}  // namespace

void InstallPreTranslateFilter() {
  static std::once_flag once;
  std::call_once(once, [] { platform::user::SetPreTranslateFilter(&PreTranslateFilter); });
}

void BindWindow(CWnd* wnd, HWND hwnd) {
  InstallPreTranslateFilter();
  // A temporary wrapper for this handle has to go first; from here on FromHandle must find the
  // bound object.
  Temps().map.Remove(hwnd, &ReleaseTempWnd);
  wnd->m_hWnd = hwnd;
  Permanent().Set(hwnd, wnd);
  auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  // Windows of a class from AfxRegisterWndClass already use AfxWndProc. Storing it as its own
  // super procedure would make default handling call itself, so only a foreign procedure is
  // replaced and kept.
  if (current != &AfxWndProc) {
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    *wnd->GetSuperWndProcAddr() = current;
  }
}

// Returned by reference so that CreateEx can save the pending object and put it back.
CWnd*& PendingWindow() { return t_pending; }

void HookWindowCreate(CWnd* wnd) {
  InstallPreTranslateFilter();
  // The hook is set once per thread and stays; without a pending object it only passes calls on.
  if (!t_cbtHook) t_cbtHook = ::SetWindowsHookExW(WH_CBT, &CbtFilterHook, nullptr, ::GetCurrentThreadId());
  t_pending = wnd;
}

BOOL UnhookWindowCreate() {
  // An object still pending was never bound. It is withdrawn here, or the next window created on
  // the thread would be bound to it.
  if (t_pending) {
    t_pending = nullptr;
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform::mfc

using platform::mfc::Permanent;
using platform::mfc::Temps;

CWnd::~CWnd() {
  // Only an object in the permanent map owns its window; temporary wrappers and borrowed handles
  // leave it alone. The derived part is already gone at this point, so virtual calls made during
  // the destruction reach CWnd's versions, and a derived PostNcDestroy cannot delete the object a
  // second time.
  if (m_hWnd && Permanent().Find(m_hWnd) == this) {
    // The window goes with its object; WM_NCDESTROY unbinds it.
    ::DestroyWindow(m_hWnd);
    // If the window was not unbound, the map must still not keep a pointer to a dead object.
    if (m_hWnd) Detach();
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* wnd = Permanent().Find(hwnd)) return wnd;
  // The wrapper made here lasts only until the thread's temporary map is cleared, so callers must
  // not store it.
  return Temps().map.Get(hwnd, [hwnd] {
    CWnd* wnd = new CWnd;
    wnd->m_hWnd = hwnd;
    return wnd;
  });
}

// Unlike FromHandle, this makes no wrapper: a window without an attached object gives nullptr.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return hwnd ? Permanent().Find(hwnd) : nullptr; }

void CWnd::DeleteTempMap() { Temps().map.Clear(&platform::mfc::ReleaseTempWnd); }

BOOL CWnd::Attach(HWND hwnd) {
  // One object per window and one window per object. Attach leaves the window procedure as it is;
  // SubclassWindow is the call that also routes the window's messages here.
  if (!hwnd || m_hWnd || Permanent().Find(hwnd)) return FALSE;
  platform::mfc::InstallPreTranslateFilter();
  Temps().map.Remove(hwnd, &platform::mfc::ReleaseTempWnd);
  m_hWnd = hwnd;
  Permanent().Set(hwnd, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) Permanent().Remove(hwnd, this);
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!::IsWindow(hwnd) || m_hWnd || Permanent().Find(hwnd)) return FALSE;
  platform::mfc::BindWindow(this, hwnd);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND control = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
  return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // The old procedure goes back while m_hWnd is still known; Detach clears it. m_pfnSuper is null
  // when BindWindow had nothing to replace.
  if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// ---- creation ----------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  }
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  (void)pContext;
  // WS_CHILD is added whatever the caller passes, so other windows have to go through CreateEx.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // Turns corners into position and size: left 10, top 20, right 110, bottom 70 becomes x 10, y
  // 20, width 100, height 50. For a child window the menu argument carries the control ID.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
  if (m_hWnd) return FALSE;  // one window per object
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    // Runs although no window existed, so that a class that deletes itself there is freed. After
    // FALSE from here the caller must not use such an object.
    PostNcDestroy();
    return FALSE;
  }

  CWnd* outer = platform::mfc::PendingWindow();  // a window being created around this one
  platform::mfc::HookWindowCreate(this);
  HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  const BOOL bound = platform::mfc::UnhookWindowCreate();
  // Restored after the inner creation, so an outer window whose hook has not yet run still finds
  // its object.
  platform::mfc::PendingWindow() = outer;
  if (!bound) {
    // Neither the hook nor a first message reached us: bind now.
    if (!hwnd) {
      PostNcDestroy();
      return FALSE;
    }
    platform::mfc::BindWindow(this, hwnd);
  }
  // A window whose creation failed is gone already, and with it possibly
  // this object (PostNcDestroy): touch nothing then.
  return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND original = m_hWnd;
  // Asked beforehand, because the object may no longer exist once the call below returns.
  const bool permanent = Permanent().Find(original) == this;
  const BOOL result = ::DestroyWindow(original);
  // A bound object was unbound by WM_NCDESTROY and may be deleted by now.
  if (!permanent && m_hWnd == original) Detach();
  return result;
}

void CWnd::OnNcDestroy() {
  // The thread must drop its pointers here, since PostNcDestroy below may delete the object.
  if (CWinThread* thread = AfxGetThread()) {
    if (thread->m_pMainWnd == this) {
      // The thread's main window is gone: its message loop ends.
      AfxPostQuitMessage(0);
      thread->m_pMainWnd = nullptr;
    }
    if (thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
  }
  // Default handling still needs the handle, so it precedes Detach. PostNcDestroy comes last
  // because nothing may touch the object after it.
  Default();
  Detach();
  PostNcDestroy();
}

// ---- wrappers ------------------------------------------------------------------

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessageW(child, message, wParam, lParam);
    if (bDeep && ::GetWindow(child, GW_CHILD)) {
      // A borrowed wrapper on the stack allows the recursion without an entry in either map. Each
      // child gets the message before its own descendants do.
      CWnd temp;
      temp.m_hWnd = child;
      temp.SendMessageToDescendants(message, wParam, lParam, TRUE);
      temp.m_hWnd = nullptr;
    }
  }
}

BOOL CWnd::ModifyStyle(HWND hwnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  // Removal comes first, so a bit in both arguments ends up set: style 6, remove 2, add 8 gives
  // 12.
  const DWORD changed = (style & ~dwRemove) | dwAdd;
  // FALSE here means the style was already right, not that something failed.
  if (style == changed) return FALSE;
  ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(changed));
  // Changing the style bits alone does not refresh the frame; a caller that needs this passes
  // SWP_FRAMECHANGED.
  if (nFlags) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
  const DWORD changed = (style & ~dwRemove) | dwAdd;
  if (style == changed) return FALSE;
  ::SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(changed));
  if (nFlags) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

int CWnd::SetDlgCtrlID(int nID) {
  // The result is the previous ID.
  return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID));
}

void CWnd::GetWindowText(CString& rString) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  LPWSTR buffer = rString.GetBuffer(length + 1);
  ::GetWindowTextW(m_hWnd, buffer, length + 1);
  // Measures the text anew, since the length reported beforehand may be larger than what was
  // copied.
  rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so a missing control leaves an empty string to go with the 0.
  rString.Empty();
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (!item) return 0;
  CWnd temp;
  temp.m_hWnd = item;
  temp.GetWindowText(rString);
  temp.m_hWnd = nullptr;
  return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), bRedraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

// Each corner is converted as a POINT, which works because left and top, and right and bottom, lie
// side by side in a RECT.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

namespace {
// The parent of a child window, else the owner of a top-level one.
HWND ParentOrOwner(HWND hwnd) {
  if (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return ::GetParent(hwnd);
  return ::GetWindow(hwnd, GW_OWNER);
}
}  // namespace

CWnd* CWnd::GetOwner() const {
  // An owner set explicitly wins over the parent.
  return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND top = GetSafeHwnd();
  if (!top) return nullptr;
  // Climbs through owners as well as parents: a button in a dialog owned by the main frame gives
  // the main frame, not the dialog.
  for (HWND up = ParentOrOwner(top); up; up = ParentOrOwner(up)) top = up;
  return FromHandle(top);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  // A child is placed in its parent's client coordinates, a top-level window in screen
  // coordinates; area, centre and rect must all use the same ones.
  const bool child = (GetStyle() & WS_CHILD) != 0;
  CRect area;    // where the window must stay
  CRect centre;  // what it is centred over
  if (child) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    centre = area;
  } else {
    HWND over = pAlternateOwner ? pAlternateOwner->GetSafeHwnd() : ::GetWindow(m_hWnd, GW_OWNER);
    if (!over) {
      CWnd* main = AfxGetMainWnd();
      // The main window stands in for a missing owner, but is not centred over itself.
      if (main && main->GetSafeHwnd() != m_hWnd) over = main->GetSafeHwnd();
    }
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // A hidden or minimised window leaves centre empty, which the check below turns into the work
    // area.
    if (over && ::IsWindowVisible(over) && !::IsIconic(over)) ::GetWindowRect(over, &centre);
    // A window shrunk to nothing (a program's frame kept out of sight) is no
    // place to centre on: the work area is.
    if (centre.IsRectEmpty()) centre = area;
  }
  CRect rect;
  ::GetWindowRect(m_hWnd, &rect);
  // GetWindowRect answers in screen coordinates; the two corners are moved into the parent's.
  if (child) ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&rect), 2);
  // Over a span from 0 to 800, a window 300 wide gets x = 400 - 150 = 250.
  int x = (centre.left + centre.right) / 2 - rect.Width() / 2;
  int y = (centre.top + centre.bottom) / 2 - rect.Height() / 2;
  // Keep it inside the area, its top-left corner first.
  if (x + rect.Width() > area.right) x = area.right - rect.Width();
  // Tested after the right edge so that the left one wins. A window 1000 wide in an area from 0 to
  // 800 starts at -100, is pushed to -200 and ends at 0.
  if (x < area.left) x = area.left;
  if (y + rect.Height() > area.bottom) y = area.bottom - rect.Height();
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  ::InvalidateRgn(m_hWnd, static_cast<HRGN>(pRgn->GetSafeHandle()), bErase);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(prgnUpdate->GetSafeHandle()), flags);
}

// Pair this with ReleaseDC on the same window, or the device context stays taken.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()); }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
  HMENU menu = ::GetSystemMenu(GetSafeHwnd(), bRevert);
  // With bRevert TRUE the system resets the menu and returns no handle, so the result is nullptr.
  return menu ? CMenu::FromHandle(menu) : nullptr;
}
