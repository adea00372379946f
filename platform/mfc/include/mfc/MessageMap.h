// Message maps: each class that handles messages lists them in a static
// table (BEGIN_MESSAGE_MAP … END_MESSAGE_MAP); a message is looked up from the
// object's own class up through its bases, and the first entry that matches
// calls its handler with the parameters unpacked for that message.
//
// Handlers named by the caller are written as member pointers:
//   ON_MESSAGE(UWM_FOO, &CMyWnd::OnFoo)   ON_BN_CLICKED(IDC_OK, &CMyDlg::OnOk)
// The ON_WM_* entries name the framework's handler of their message
// (OnSize, OnPaint …) in the class whose map they are in.
#pragma once

#include <bit>

#include "kernel/WinTypes.h"

class CCmdTarget;
class CWnd;
class CDC;
class CScrollBar;
struct tagNMHDR;

typedef void (CCmdTarget::*AFX_PMSG)();

// Handlers are kept untyped in the tables and called back through exactly
// the type they were stored with; every member pointer of these classes has
// one size and layout, so the round trip keeps the pointer as it was.
template <class F>
inline AFX_PMSG AfxStoreHandler(F handler) {
  return std::bit_cast<AFX_PMSG>(handler);
}
template <class F>
inline F AfxHandlerAs(AFX_PMSG handler) {
  return std::bit_cast<F>(handler);
}

// How a handler takes its parameters; the names give return type and
// arguments (v void, b BOOL, i int, l LRESULT, h HBRUSH, w UINT, p CPoint …).
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_is,      // int (LPCREATESTRUCT)
  AfxSig_vv,      // void ()
  AfxSig_bD,      // BOOL (CDC*)
  AfxSig_vwii,    // void (UINT, int, int)
  AfxSig_vii,     // void (int, int)
  AfxSig_vt,      // void (UINT_PTR)
  AfxSig_vwp,     // void (UINT, CPoint)
  AfxSig_bwsp,    // BOOL (UINT, short, CPoint)
  AfxSig_bWww,    // BOOL (CWnd*, UINT, UINT)
  AfxSig_vwww,    // void (UINT, UINT, UINT)
  AfxSig_vW,      // void (CWnd*)
  AfxSig_vbw,     // void (BOOL, UINT)
  AfxSig_hDWw,    // HBRUSH (CDC*, CWnd*, UINT)
  AfxSig_hDw,     // HBRUSH (CDC*, UINT), reflected WM_CTLCOLOR
  AfxSig_vOWNER,  // void (int, LPDRAWITEMSTRUCT)
  AfxSig_vMEASURE,  // void (int, LPMEASUREITEMSTRUCT)
  AfxSig_vwwX,    // void (UINT, UINT, CScrollBar*)
  AfxSig_lp,      // LRESULT (CPoint)
  AfxSig_vMINMAX,  // void (MINMAXINFO*)
  AfxSig_vwl,     // void (UINT, LPARAM)
  AfxSig_vwWb,    // void (UINT, CWnd*, BOOL)
  AfxSig_lwl,     // LRESULT (WPARAM, LPARAM)
  AfxSig_cmd,     // void (), a command or control notification
  AfxSig_cmdw,    // void (UINT), a command of a range, given its id
  AfxSig_cmdb,    // BOOL (), a reflected notification that may pass it on to the parent
  AfxSig_notify,  // void (NMHDR*, LRESULT*)
  AfxSig_notifyb,  // BOOL (NMHDR*, LRESULT*), a reflected notify that may pass it on
  AfxSig_vb,      // void (BOOL)
  AfxSig_iWww,    // int (CWnd*, UINT, UINT)
  AfxSig_vPOS,    // void (WINDOWPOS*)
  AfxSig_vCALC,   // void (BOOL, NCCALCSIZE_PARAMS*)
  AfxSig_vWp,     // void (CWnd*, CPoint)
  AfxSig_vW2,     // void (CWnd*), the window in lParam
  AfxSig_vwsp,    // void (UINT, short, CPoint)
  AfxSig_vbd,     // void (BOOL, DWORD)
  AfxSig_wv,      // UINT ()
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // the window message, or WM_COMMAND / WM_NOTIFY (+WM_REFLECT_BASE)
  UINT nCode;      // control notification code
  UINT nID;        // first control or command id
  UINT nLastID;    // last id of a range
  UINT_PTR nSig;   // an AfxSig; for registered messages the address of the message number
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Marks the message number of ON_REGISTERED_MESSAGE entries.
#define OVELLE_REGISTERED_MESSAGE 0xC000u

#define afx_msg
#define AFX_MSG_CALL

// Control notification codes the maps name; the window layer's controls use
// the same values.
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef BN_DOUBLECLICKED
#define BN_DOUBLECLICKED 5
#endif
#ifndef EN_SETFOCUS
#define EN_SETFOCUS 0x0100
#endif
#ifndef EN_KILLFOCUS
#define EN_KILLFOCUS 0x0200
#endif
#ifndef EN_CHANGE
#define EN_CHANGE 0x0300
#endif
#ifndef EN_UPDATE
#define EN_UPDATE 0x0400
#endif
#ifndef CBN_SELCHANGE
#define CBN_SELCHANGE 1
#endif
#ifndef LBN_SELCHANGE
#define LBN_SELCHANGE 1
#endif
#ifndef WM_CONTEXTMENU
#define WM_CONTEXTMENU 0x007B
#endif
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
#ifndef CTLCOLOR_MSGBOX
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#endif

#define DECLARE_MESSAGE_MAP()                 \
 protected:                                   \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                     \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                           \
  }                                                                           \
  ;                                                                           \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,     \
                                        &_messageEntries[0]};                 \
  return &messageMap;                                                         \
  }

// A handler of CWnd-typed signature, stored untyped; the dispatcher casts it
// back to exactly this type before the call.
#define OVELLE_WND_HANDLER(type, fn) AfxStoreHandler(static_cast<type>(fn))

#define OVELLE_ON_WM(msg, sig, type, name) \
  {msg, 0, 0, 0, sig, OVELLE_WND_HANDLER(type, &ThisClass::name)},

#define ON_WM_CREATE() OVELLE_ON_WM(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() OVELLE_ON_WM(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() OVELLE_ON_WM(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_PAINT() OVELLE_ON_WM(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_ERASEBKGND() OVELLE_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() OVELLE_ON_WM(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() OVELLE_ON_WM(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_TIMER() OVELLE_ON_WM(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_LBUTTONDOWN() \
  OVELLE_ON_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() \
  OVELLE_ON_WM(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() \
  OVELLE_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() \
  OVELLE_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() \
  OVELLE_ON_WM(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_MOUSEMOVE() \
  OVELLE_ON_WM(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEWHEEL() \
  OVELLE_ON_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_MOUSELEAVE() OVELLE_ON_WM(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEHOVER() \
  OVELLE_ON_WM(WM_MOUSEHOVER, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover)
#define ON_WM_SETCURSOR() \
  OVELLE_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_KEYDOWN() \
  OVELLE_ON_WM(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() OVELLE_ON_WM(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() OVELLE_ON_WM(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SETFOCUS() OVELLE_ON_WM(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() OVELLE_ON_WM(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CLOSE() OVELLE_ON_WM(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_SHOWWINDOW() \
  OVELLE_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_CTLCOLOR() \
  OVELLE_ON_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_CTLCOLOR_REFLECT()                                                        \
  {WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, AfxSig_hDw,                                  \
   OVELLE_WND_HANDLER(HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::CtlColor)},
#define ON_WM_DRAWITEM() \
  OVELLE_ON_WM(WM_DRAWITEM, AfxSig_vOWNER, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM()                                                       \
  OVELLE_ON_WM(WM_MEASUREITEM, AfxSig_vMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), \
               OnMeasureItem)
#define ON_WM_HSCROLL() \
  OVELLE_ON_WM(WM_HSCROLL, AfxSig_vwwX, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() \
  OVELLE_ON_WM(WM_VSCROLL, AfxSig_vwwX, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_NCHITTEST() OVELLE_ON_WM(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_GETMINMAXINFO() \
  OVELLE_ON_WM(WM_GETMINMAXINFO, AfxSig_vMINMAX, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_SYSCOMMAND() \
  OVELLE_ON_WM(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_ACTIVATE() \
  OVELLE_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ENABLE() OVELLE_ON_WM(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_RBUTTONDBLCLK() \
  OVELLE_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() \
  OVELLE_ON_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() \
  OVELLE_ON_WM(WM_MBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_NCLBUTTONDOWN() \
  OVELLE_ON_WM(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() \
  OVELLE_ON_WM(WM_NCLBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() \
  OVELLE_ON_WM(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE() \
  OVELLE_ON_WM(WM_NCMOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCPAINT() OVELLE_ON_WM(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_NCCALCSIZE() \
  OVELLE_ON_WM(WM_NCCALCSIZE, AfxSig_vCALC, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_SYSKEYDOWN() \
  OVELLE_ON_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() \
  OVELLE_ON_WM(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() OVELLE_ON_WM(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_MOUSEACTIVATE() \
  OVELLE_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_MOUSEHWHEEL() \
  OVELLE_ON_WM(WM_MOUSEHWHEEL, AfxSig_vwsp, void (CWnd::*)(UINT, short, CPoint), OnMouseHWheel)
#define ON_WM_WINDOWPOSCHANGING() \
  OVELLE_ON_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() \
  OVELLE_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_CONTEXTMENU() \
  OVELLE_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_CAPTURECHANGED() \
  OVELLE_ON_WM(WM_CAPTURECHANGED, AfxSig_vW2, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_ACTIVATEAPP() \
  OVELLE_ON_WM(WM_ACTIVATEAPP, AfxSig_vbd, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_GETDLGCODE() OVELLE_ON_WM(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_TIMECHANGE() OVELLE_ON_WM(WM_TIMECHANGE, AfxSig_vv, void (CWnd::*)(), OnTimeChange)

#define ON_MESSAGE(message, memberFxn) \
  {message, 0, 0, 0, AfxSig_lwl, OVELLE_WND_HANDLER(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)},
// `nMessageVariable` is a UINT holding a number from RegisterWindowMessage.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                    \
  {OVELLE_REGISTERED_MESSAGE, 0, 0, 0, reinterpret_cast<UINT_PTR>(&nMessageVariable), \
   OVELLE_WND_HANDLER(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)},

#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AfxSig_cmd, static_cast<AFX_PMSG>(memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)              \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), AfxSig_cmdw,   \
   AfxStoreHandler(static_cast<void (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_CONTROL(code, id, memberFxn) \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_cmd, static_cast<AFX_PMSG>(memberFxn)},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)            \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), AfxSig_cmdw, \
   AfxStoreHandler(static_cast<void (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)

#define ON_NOTIFY(code, id, memberFxn)                                      \
  {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), AfxSig_notify,          \
   AfxStoreHandler(static_cast<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                        \
  {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), AfxSig_notify,      \
   AfxStoreHandler(static_cast<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},

// Notifications a parent hands back to the control that sent them.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                  \
  {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(code), 0, 0, AfxSig_notify,          \
   AfxStoreHandler(static_cast<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                               \
  {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(code), 0, 0, AfxSig_notifyb,         \
   AfxStoreHandler(static_cast<BOOL (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_CONTROL_REFLECT(code, memberFxn) \
  {WM_COMMAND + WM_REFLECT_BASE, (UINT)(code), 0, 0, AfxSig_cmd, static_cast<AFX_PMSG>(memberFxn)},
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                              \
  {WM_COMMAND + WM_REFLECT_BASE, (UINT)(code), 0, 0, AfxSig_cmdb,           \
   AfxStoreHandler(static_cast<BOOL (CCmdTarget::*)()>(memberFxn))},
