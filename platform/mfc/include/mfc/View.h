// CView: a child window of a frame that shows a document. Views are made by
// class from a template (the frame's creation context), live on the heap and
// delete themselves with their window. The frame's active view gets the
// frame's focus and sees commands before the frame does.
#pragma once

#include "mfc/Wnd.h"

class CDocument;
class CFrameWnd;

// The style of a view the frame makes from its creation context.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CDocument* GetDocument() const { return m_pDocument; }
  // The frame the view sits in (the nearest CFrameWnd among its parents).
  CFrameWnd* GetParentFrame() const;

  // Once, after the frame and its views exist and before the frame shows:
  // by default the view is told of a change (OnUpdate).
  virtual void OnInitialUpdate();
  // The document changed: by default the whole view is repainted.
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  // Paints the view (WM_PAINT) on the paint's DC.
  virtual void OnDraw(CDC* pDC) = 0;
  // The frame made the view active (bActivate) or another one.
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  // The view's own map first, then its document's.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  CView() = default;
  ~CView() override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

  CDocument* m_pDocument = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  friend class CDocument;
  HWND m_hWndFrame = nullptr;  // the frame, looked up again when the view goes
};
