/*
 * Ties a child window to a document and a frame. Creation joins the document named in the create
 * context and notes the frame; destruction undoes both. Between them, painting goes to OnDraw, a
 * click makes the view active in its frame, and commands the view leaves unhandled go on to the
 * document.
 */
#include "mfc/View.h"

#include "mfc/DC.h"
#include "mfc/Document.h"
#include "mfc/FrameWnd.h"
#include "mfc/PaintDC.h"
#include "mfc/WinApp.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CView::~CView() {
  // The frame may have gone first; it is looked up by its window.
  if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hWndFrame))) {
    if (frame->m_pViewActive == this) frame->m_pViewActive = nullptr;
  }
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       ::GetSysColorBrush(COLOR_WINDOW));
  }
  // The frame draws no border around a view that has a client edge.
  if (cs.dwExStyle & WS_EX_CLIENTEDGE) cs.style &= ~static_cast<LONG>(WS_BORDER);
  return TRUE;
}

// The view must come from new. CWnd::CreateEx also calls this when creation fails, so its caller
// must not touch the view afterwards.
void CView::PostNcDestroy() { delete this; }

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Noted now because GetParentFrame needs a live window, which the destructor no longer has.
  if (CFrameWnd* frame = GetParentFrame()) m_hWndFrame = frame->GetSafeHwnd();
  // The cast is unchecked: whoever creates a view must pass a CCreateContext or null.
  auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

CFrameWnd* CView::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // The nearest frame wins; windows without an attached object are stepped over.
  for (HWND up = ::GetParent(m_hWnd); up; up = ::GetParent(up)) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(up))) return frame;
  }
  return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  (void)pSender;
  (void)lHint;
  (void)pHint;
  Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  (void)pDeactiveView;
  // The view made active takes the focus unless it or a child has it.
  if (bActivate && pActivateView == this && m_hWnd) {
    HWND focus = ::GetFocus();
    if (focus != m_hWnd && !::IsChild(m_hWnd, focus) && ::IsWindowVisible(m_hWnd)) ::SetFocus(m_hWnd);
  }
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A click that must not activate leaves the active view as it was.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  // A click makes the view its frame's active view.
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
  return result;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
