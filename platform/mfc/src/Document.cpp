/*
 * Keeps a document and its views linked in both directions, passes changes on to the views and
 * ends the document's life with its last view. AddView and RemoveView both report through
 * OnChangedViewList, which closes the document when no view is left and m_bAutoDelete is set.
 * OnCloseDocument clears that flag while it destroys windows, so the same report cannot start a
 * second close.
 */
#include "mfc/Document.h"

#include <algorithm>

#include "mfc/DocTemplate.h"
#include "mfc/FrameWnd.h"
#include "mfc/View.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument() {
  // Views can outlive the document, so their pointers are cleared before it goes.
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  m_viewList.clear();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::AddView(CView* pView) {
  if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  // A view belongs to one document at a time. Taking it from its old one may close and delete that
  // document if this was its last view.
  if (pView->m_pDocument && pView->m_pDocument != this) pView->m_pDocument->RemoveView(pView);
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  auto at = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (at == m_viewList.end()) return;
  m_viewList.erase(at);
  pView->m_pDocument = nullptr;
  // Must stay the last step: it may delete this object.
  OnChangedViewList();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A copy is walked because OnUpdate may add or remove views, which would invalidate iterators of
  // the live list.
  const std::vector<CView*> views = m_viewList;
  for (CView* view : views) {
    if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Closing the frames destroys the views, and the last view closes the
  // document again: keep it alive until the frames are gone.
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && frame->GetSafeHwnd()) {
      frame->DestroyWindow();
    } else {
      view->DestroyWindow();
    }
    // A view that outlived its window is let go.
    if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Callers must not touch the document after this call unless they know the flag was off.
  if (m_bAutoDelete) delete this;
}

void CDocument::OnChangedViewList() {
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}
