/*
 * Runs a top-level frame window that hosts views and keeps one of them active. Creation carries
 * the CCreateContext through the window's create parameters to OnCreate, which builds the view and
 * then sizes it to the client area. InitialUpdateFrame comes after that, once the views exist: it
 * picks an active view, updates the views and shows the frame. The active view pointer ties the
 * rest together, since command routing, focus and the document lookup go through it.
 */
#include "mfc/FrameWnd.h"

#include "mfc/DocTemplate.h"
#include "mfc/Document.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SETFOCUS()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle,
                       CCreateContext* pContext) {
  (void)lpszMenuName;
  (void)pContext;
  m_strTitle = lpszWindowName ? lpszWindowName : L"";
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  // rectDefault has zero right and bottom edges, so the subtraction yields no usable size; the
  // default marker has to replace both results.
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
  // A missing string loads as 0 characters and the application's name stands in; without that too,
  // the title stays empty.
  if (::LoadStringW(nullptr, nIDResource, text, 512) > 0) {
    title = text;
    // For "Editor\nDoc" Find returns 6 and Left(6) keeps "Editor".
    const int newline = title.Find(L'\n');
    if (newline >= 0) title = title.Left(newline);
  } else if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName) {
    title = app->m_pszAppName;
  }
  return Create(nullptr, title.GetString(), dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0,
                pContext);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // LoadFrame passes a null class name, so its frames get their window class here.
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       ::GetSysColorBrush(COLOR_WINDOW));
  }
  // The title flags are the frame's own; the window layer never sees them.
  cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  return TRUE;
}

// The frame frees itself with its window, so it must live on the heap and must not be touched once
// DestroyWindow has returned.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::ActivateFrame(int nCmdShow) {
  ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
  BringWindowToTop();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The order gives the active view first claim on a command, then the frame, then the
  // application.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- views ---------------------------------------------------------------------

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // This is the pContext that Create handed to CreateEx; it may be null.
  auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
  // Returning -1 makes the window's creation fail.
  if (!OnCreateClient(lpCreateStruct, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A context without a view class is no error: the frame is simply created without a view.
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  // A class that is not a window gives null here, and the object just made is freed.
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return nullptr;
  }
  // A view whose window cannot be made deletes itself (PostNcDestroy).
  if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID,
                      pContext)) {
    return nullptr;
  }
  return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (pViewNew == old) return;
  // While the old view is told, no view is active, so commands and GetActiveDocument do not reach
  // it.
  m_pViewActive = nullptr;
  if (bNotify && old) old->OnActivateView(FALSE, pViewNew, old);
  m_pViewActive = pViewNew;
  if (bNotify && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

namespace {
// Every view among the window's descendants, parents before children.
void CollectViews(HWND parent, std::vector<CView*>& views) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Windows without a permanent CView are skipped, but their children are still searched, so
    // nested views are found.
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(child))) views.push_back(view);
    CollectViews(child, views);
  }
}
}  // namespace

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  (void)pDoc;
  CView* view = m_pViewActive;
  if (!view) {
    view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
    // No notification yet: the activation at the end follows the initial updates.
    if (view) SetActiveView(view, FALSE);
  }
  if (!bMakeVisible) return;
  std::vector<CView*> views;
  CollectViews(m_hWnd, views);
  // The frame may delete itself during an update, so the handle is kept in a local that can be
  // tested without touching the object.
  const HWND self = m_hWnd;
  for (CView* each : views) {
    each->OnInitialUpdate();
    if (!::IsWindow(self)) return;  // an update closed the frame
  }
  // ActivateFrame turns -1 into SW_SHOW; only the main window takes the application's start-up
  // show command.
  int show = -1;
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) show = app->m_nCmdShow;
  ActivateFrame(show);
  if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
}

void CFrameWnd::RecalcLayout(BOOL) {
  HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  // Only a view is stretched over the client area; another kind of window in the first pane keeps
  // its place.
  if (!pane || !dynamic_cast<CView*>(CWnd::FromHandlePermanent(pane))) return;
  CRect client;
  GetClientRect(&client);
  ::MoveWindow(pane, 0, 0, client.Width(), client.Height(), TRUE);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (m_pViewActive && m_pViewActive->GetSafeHwnd()) {
    m_pViewActive->SetFocus();
    return;
  }
  CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimized frame has no useful client area, so the view keeps its size until the frame is
  // restored.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}
