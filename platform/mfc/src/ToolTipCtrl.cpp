/*
 * Manages the tools of a tooltip window, the windows or areas that have a tip. Each call describes
 * its tool through FillInToolInfo, adds what is special to it and sends the record to the control,
 * which stores the tools.
 */
#include "mfc/ToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  platform::user::RegisterStandardControls();
  // Made empty: the tip takes its place and size from its text each time it
  // pops up, so a default-sized window would only hold a picture nobody sees
  // (every skinned button has a tip of its own).
  const BOOL created = CWnd::CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                                      pParentWnd->GetSafeHwnd(), nullptr);
  if (created) SetOwner(pParentWnd);
  return created;
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) {
  ti = TOOLINFO{};
  ti.cbSize = sizeof(TOOLINFO);
  HWND hwnd = pWnd->GetSafeHwnd();
  // Id 0 makes the whole window the tool, named by its own handle and listed under its parent.
  // Another id names an area inside pWnd.
  if (nIDTool == 0) {
    ti.hwnd = ::GetParent(hwnd);
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  } else {
    ti.hwnd = hwnd;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Without a rectangle the field stays zero, as FillInToolInfo left it.
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  // The control finds a tool by window and id, so both must be the same as those given to AddTool.
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  if (!lpRect) return;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& toolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  // This wipes what the caller had put in toolInfo, a text buffer included.
  FillInToolInfo(toolInfo, pWnd, nIDTool);
  return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&toolInfo)));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  constexpr int kRoom = 1024;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = str.GetBuffer(kRoom);
  // Ended in advance, because ReleaseBuffer measures up to the terminator and a tool without text
  // must give an empty string.
  ti.lpszText[0] = L'\0';
  // The size passed counts the terminator, so at most 1023 characters come back.
  SendMessage(TTM_GETTEXT, kRoom, reinterpret_cast<LPARAM>(&ti));
  str.ReleaseBuffer();
}
