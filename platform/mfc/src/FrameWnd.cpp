#include "mfc/FrameWnd.h"

#include "mfc/WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle,
                       CCreateContext* pContext) {
  (void)lpszMenuName;
  (void)pContext;
  m_strTitle = lpszWindowName ? lpszWindowName : L"";
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  if (rect.left == CW_USEDEFAULT) width = height = CW_USEDEFAULT;
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, width,
                  height, pParentWnd->GetSafeHwnd(), nullptr, pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  // The frame's string holds its title before the first '\n'.
  wchar_t text[512] = {};
  CString title;
  if (::LoadStringW(nullptr, nIDResource, text, 512) > 0) {
    title = text;
    const int newline = title.Find(L'\n');
    if (newline >= 0) title = title.Left(newline);
  } else if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName) {
    title = app->m_pszAppName;
  }
  return Create(nullptr, title.GetString(), dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0,
                pContext);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       ::GetSysColorBrush(COLOR_WINDOW));
  }
  // The title flags are the frame's own; the window layer never sees them.
  cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  return TRUE;
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::ActivateFrame(int nCmdShow) {
  ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
  BringWindowToTop();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
