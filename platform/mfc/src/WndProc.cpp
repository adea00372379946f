// The window procedure of every bound window and the message-map dispatch:
// window messages, commands, notifications and their reflection to the
// control that sent them, and the PreTranslateMessage chain.
#include "WndMap.h"
#include "mfc/DC.h"
#include "mfc/WinThread.h"

namespace {

// The message each thread is handling now, for Default().
thread_local MSG t_currentMsg{};

// What a reflected WM_CTLCOLOR* carries to the control.
struct AfxCtlColor {
  HWND hWnd;
  HDC hDC;
  // Runs from 0 for WM_CTLCOLORMSGBOX to 6 for WM_CTLCOLORSTATIC, the message's distance from the
  // first of the range.
  UINT nCtlType;
};

// The coordinates are signed: a low word of 0xFFF8 is x = -8, as happens left of the primary
// monitor, and LOWORD alone would make it 65528.
CPoint PointOf(LPARAM lParam) { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

// Relies on the WM_CTLCOLOR* messages being consecutive numbers, 0x132 to 0x138. The plain
// WM_CTLCOLOR and its reflected form lie outside the range.
bool IsCtlColor(UINT message) {
  return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

}  // namespace

// Finds the object for the window, runs its WindowProc with the message recorded for Default(),
// and completes the unbinding after WM_NCDESTROY. A window with neither a bound nor a pending
// object gets the system's default handling.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) {
    CWnd*& pending = platform::mfc::PendingWindow();
    // A pending object that already has a handle is not bound a second time.
    if (!pending || pending->m_hWnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // The first message of a window being created by an object: bind it now.
    wnd = pending;
    // Cleared before the first message is handled, so that a window created from inside that
    // handler cannot claim the same object.
    pending = nullptr;
    platform::mfc::BindWindow(wnd, hwnd);
  }
  // Handlers can send messages that re-enter this procedure on the same thread. The copy on the
  // stack gives the outer handler its own message back, so its later Default() does not forward
  // the inner one.
  const MSG saved = t_currentMsg;
  // Time and cursor position are not known here and stay zero, so GetCurrentMessage() carries only
  // the window, the message and its two parameters.
  t_currentMsg = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
  const LRESULT result = wnd->WindowProc(message, wParam, lParam);
  t_currentMsg = saved;
  // The handler may have deleted the object, so wnd is only compared as a pointer until the map
  // confirms that it is still bound to this handle.
  if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) {
    // A map that took WM_NCDESTROY without the default handling: unbind anyway.
    wnd->Detach();
    // Comes after Detach() because an override may delete the object; wnd must not be touched
    // afterwards.
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // FALSE from OnWndMsg means that nobody took the message, and the default handling then supplies
  // the whole answer.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A window that had its own procedure before binding, such as a system control, keeps its
  // behaviour through it.
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Repeats the message being handled with its original parameters. A handler that alters its
// by-value arguments does not change what is forwarded, while edits made through a pointer, as in
// MINMAXINFO, are seen. Outside a message the record is all zero.
LRESULT CWnd::Default() {
  const MSG& msg = t_currentMsg;
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return &t_currentMsg; }

// Returns TRUE when a handler took the message, and only then writes *pResult. Commands and
// notifications go through OnCommand and OnNotify; the rest is looked up in the message map and
// called according to the entry's signature.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // OnNotify reads the header without checking it, so a null header or one without a sender is
    // turned away here.
    if (!header || !header->hwndFrom || !OnNotify(wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
  }

  // One ON_WM_CTLCOLOR entry serves the whole range; the message itself stays unchanged, since the
  // hDWw case derives the control type from it.
  const UINT lookup = IsCtlColor(message) ? WM_CTLCOLOR : message;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(lookup, 0, 0);
  if (!e) return FALSE;
  AFX_PMSG pfn = e->pfn;
  // Registered-message entries keep the message's address in place of a signature.
  const UINT_PTR sig = e->nMessage == OVELLE_REGISTERED_MESSAGE ? AfxSig_lwl : e->nSig;
// Casts the entry's generic pointer back to the handler's real type. Each case must name exactly
// the parameters and return type that its signature stands for, because the compiler cannot check
// the match.
#define OVELLE_CALL(type) (this->*AfxHandlerAs<type>(pfn))
  switch (sig) {
    case AfxSig_is:
      result = OVELLE_CALL(int (CWnd::*)(LPCREATESTRUCT))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_vv:
      OVELLE_CALL(void (CWnd::*)())();
      break;
    case AfxSig_bD:
      result = OVELLE_CALL(BOOL (CWnd::*)(CDC*))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case AfxSig_vwii:
      // Width and height are unsigned words, unlike the signed coordinates in the next case.
      OVELLE_CALL(void (CWnd::*)(UINT, int, int))(static_cast<UINT>(wParam), LOWORD(lParam),
                                                    HIWORD(lParam));
      break;
    case AfxSig_vii:
      OVELLE_CALL(void (CWnd::*)(int, int))(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case AfxSig_vt:
      OVELLE_CALL(void (CWnd::*)(UINT_PTR))(static_cast<UINT_PTR>(wParam));
      break;
    case AfxSig_vwp:
      OVELLE_CALL(void (CWnd::*)(UINT, CPoint))(static_cast<UINT>(wParam), PointOf(lParam));
      break;
    case AfxSig_bwsp:
      // The wheel distance is signed: a high word of 0xFF88 becomes -120, one notch towards the
      // user.
      result = OVELLE_CALL(BOOL (CWnd::*)(UINT, short, CPoint))(
          LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointOf(lParam));
      // A wheel turn nobody took goes on to the default handling (the parent).
      if (!result) return FALSE;
      break;
    case AfxSig_bWww:
      // The hit-test code is sign-extended: HTERROR (-2) arrives as 0xFFFE and becomes 0xFFFFFFFE,
      // which still equals HTERROR when converted to int.
      result = OVELLE_CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT))(
          CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
          static_cast<UINT>(static_cast<short>(LOWORD(lParam))), HIWORD(lParam));
      break;
    case AfxSig_vwww:
      OVELLE_CALL(void (CWnd::*)(UINT, UINT, UINT))(static_cast<UINT>(wParam), LOWORD(lParam),
                                                      HIWORD(lParam));
      break;
    case AfxSig_vW:
      OVELLE_CALL(void (CWnd::*)(CWnd*))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
    case AfxSig_vbw:
      OVELLE_CALL(void (CWnd::*)(BOOL, UINT))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case AfxSig_hDWw:
      // The last argument is the control type: WM_CTLCOLORSTATIC gives 0x138 - 0x132 = 6, which is
      // CTLCOLOR_STATIC.
      result = reinterpret_cast<LRESULT>(OVELLE_CALL(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT))(
          CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
          CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));
      break;
    case AfxSig_hDw: {
      // Serves the reflected colour message, whose lParam points to a structure on
      // ReflectChildNotify's stack. It is valid only during this call.
      auto* ctl = reinterpret_cast<AfxCtlColor*>(lParam);
      result = reinterpret_cast<LRESULT>(OVELLE_CALL(HBRUSH (CWnd::*)(CDC*, UINT))(
          CDC::FromHandle(ctl->hDC), ctl->nCtlType));
      break;
    }
    case AfxSig_vOWNER:
      OVELLE_CALL(void (CWnd::*)(int, LPDRAWITEMSTRUCT))(
          static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      // The handler returns nothing, so TRUE is filled in to tell the sender that the item was
      // handled.
      result = TRUE;
      break;
    case AfxSig_vMEASURE:
      OVELLE_CALL(void (CWnd::*)(int, LPMEASUREITEMSTRUCT))(
          static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      result = TRUE;
      break;
    case AfxSig_vwwX:
      OVELLE_CALL(void (CWnd::*)(UINT, UINT, CScrollBar*))(
          LOWORD(wParam), HIWORD(wParam),
          reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
      break;
    case AfxSig_lp:
      result = OVELLE_CALL(LRESULT (CWnd::*)(CPoint))(PointOf(lParam));
      break;
    case AfxSig_vMINMAX:
      OVELLE_CALL(void (CWnd::*)(MINMAXINFO*))(reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    case AfxSig_vwl:
      OVELLE_CALL(void (CWnd::*)(UINT, LPARAM))(static_cast<UINT>(wParam), lParam);
      break;
    case AfxSig_vwWb:
      // The low word is the activation state and the high word tells whether the window is
      // minimized.
      OVELLE_CALL(void (CWnd::*)(UINT, CWnd*, BOOL))(
          LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      break;
    case AfxSig_lwl:
      result = OVELLE_CALL(LRESULT (CWnd::*)(WPARAM, LPARAM))(wParam, lParam);
      break;
    case AfxSig_vb:
      OVELLE_CALL(void (CWnd::*)(BOOL))(static_cast<BOOL>(wParam));
      break;
    case AfxSig_iWww:
      result = OVELLE_CALL(int (CWnd::*)(CWnd*, UINT, UINT))(
          CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
          static_cast<UINT>(static_cast<short>(LOWORD(lParam))), HIWORD(lParam));
      break;
    case AfxSig_vPOS:
      OVELLE_CALL(void (CWnd::*)(WINDOWPOS*))(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case AfxSig_vCALC:
      OVELLE_CALL(void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*))(
          static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      break;
    case AfxSig_vWp:
      OVELLE_CALL(void (CWnd::*)(CWnd*, CPoint))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                                   PointOf(lParam));
      break;
    case AfxSig_vW2:
      // Takes the window from lParam, where WM_CAPTURECHANGED puts it; the vW case reads wParam.
      OVELLE_CALL(void (CWnd::*)(CWnd*))(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      break;
    case AfxSig_vwsp:
      OVELLE_CALL(void (CWnd::*)(UINT, short, CPoint))(
          LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointOf(lParam));
      break;
    case AfxSig_vbd:
      OVELLE_CALL(void (CWnd::*)(BOOL, DWORD))(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
      break;
    case AfxSig_wv:
      result = OVELLE_CALL(UINT (CWnd::*)())();
      break;
    default:
      // An unknown signature counts as unhandled, so the message still gets its default handling.
      return FALSE;
  }
#undef OVELLE_CALL
  if (pResult) *pResult = result;
  return TRUE;
}

// ---- commands, notifications and reflection -------------------------------------

BOOL CWnd::ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* pResult) {
  // Only a control bound to an object can answer for itself; for any other the parent carries on.
  CWnd* child = FromHandlePermanent(hWndChild);
  if (!child) return FALSE;
  // Handlers further down may write through the result pointer, so they are given a real one even
  // if the caller wants no answer.
  LRESULT ignored = 0;
  return child->OnChildNotify(message, wParam, lParam, pResult ? pResult : &ignored);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!control) {
    if (nID == 0) return FALSE;
    // The high word is 0 for a menu item and 1 for an accelerator; replacing both with CN_COMMAND
    // lets one map entry serve the two.
    nCode = CN_COMMAND;  // a menu item or an accelerator
  } else {
    // The control's own map has first say (ON_CONTROL_REFLECT).
    if (ReflectToChild(control, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    // Checked only after the reflection, so a control without an ID can still handle its own
    // notifications.
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (ReflectToChild(header->hwndFrom, WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, header};
  // The code and WM_NOTIFY share one number, which keeps notifications apart from commands:
  // NM_CLICK (-2) becomes 0x004EFFFE. The handler answers through notify, which holds the caller's
  // result pointer.
  return OnCmdMsg(static_cast<UINT>(header->idFrom),
                  MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY), &notify, nullptr);
}

// Runs on the control, not the parent. An override sees each reflected message before the
// control's map does.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      // The offset keeps a message reflected from the parent apart from the same message sent to
      // the control itself.
      return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      const int code = HIWORD(wParam);
      // Reflected entries are looked up under ID 0, since the control is answering for itself and
      // its ID does not matter.
      if (OnCmdMsg(0, MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      AFX_NOTIFY notify{pResult, header};
      return OnCmdMsg(0, MAKELONG(static_cast<WORD>(header->code), WM_REFLECT_BASE + WM_NOTIFY),
                      &notify, nullptr);
    }
    default:
      if (IsCtlColor(message)) {
        // Packs the device context and the control type behind one lParam, which the hDw case of
        // OnWndMsg unpacks.
        AfxCtlColor ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                        message - WM_CTLCOLORMSGBOX};
        LRESULT brush = 0;
        const BOOL handled =
            OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &brush);
        if (pResult) *pResult = brush;
        // A control that gives no brush leaves the answer to its parent.
        return handled && brush != 0;
      }
      return FALSE;
  }
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  const MSG& msg = t_currentMsg;
  // Meant for a parent's handler: the current message is still the one the parent received, and it
  // is passed to the given child.
  return ReflectToChild(hWndChild, msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG& msg = t_currentMsg;
  LRESULT ignored = 0;
  // The counterpart of ReflectLastMsg, called on the control itself while its parent's message is
  // being handled.
  return OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult ? pResult : &ignored);
}

// ---- pre-translation ----------------------------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
  (void)pMsg;
  // FALSE lets the message go on to the next window of the walk and then to normal dispatch.
  return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  // Climbs from the message's window, skipping windows without an object. GetParent returns the
  // owner of an owned popup, so the walk can go on from a popup to its owner.
  for (HWND hwnd = pMsg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the window had its turn, so hWndStop itself is included; a null hWndStop walks
    // to the top.
    if (hwnd == hWndStop) break;
  }
  return FALSE;
}

// ---- default handlers ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// This and the handlers below ignore their arguments and forward the recorded message, so an
// override that calls its base version gets the system's behaviour for the original message.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnTimeChange() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnMouseHWheel(UINT, short, CPoint) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT brush = 0;
  // The control is asked first; it counts as an answer only if it supplied a brush, otherwise the
  // default colours apply.
  if (pWnd && pWnd->SendChildNotifyLastMsg(&brush)) return reinterpret_cast<HBRUSH>(brush);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // For a menu item hwndItem holds a menu handle, not a window, so there is no control to reflect
  // to.
  if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem)) return;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // The structure carries no window handle, so the control is found by its ID.
  if (lpMeasureItemStruct->CtlType != ODT_MENU && ReflectLastMsg(::GetDlgItem(m_hWnd, nIDCtl))) return;
  Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  auto* bar = reinterpret_cast<CWnd*>(pScrollBar);
  // A scroll bar control may handle its own scrolling; without one, or if it declines, the default
  // handling follows.
  if (bar && bar->SendChildNotifyLastMsg()) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  auto* bar = reinterpret_cast<CWnd*>(pScrollBar);
  if (bar && bar->SendChildNotifyLastMsg()) return;
  Default();
}
