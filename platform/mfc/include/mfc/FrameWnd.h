// CFrameWnd: a top-level frame. Frames live on the heap and delete
// themselves after their window is gone; closing the application's main
// frame ends its message loop. A frame made with a creation context that
// names a view class holds that view as its first pane
// (AFX_IDW_PANE_FIRST), which fills its client area, takes its focus and
// sees its commands first.
#pragma once

#include "mfc/Wnd.h"

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_IDW_PANE_FIRST 0xE900

class CDocument;
class CDocTemplate;
class CView;

// What a frame is created with: the class of the view to make in it and the
// document the view shows.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  static const CRect rectDefault;  // let the window layer place the frame
  CString m_strTitle;
  UINT m_nIDHelp = 0;

  CFrameWnd() = default;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
              DWORD dwStyle = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr, DWORD dwExStyle = 0,
              CCreateContext* pContext = nullptr);
  // Creates the frame with the title of string `nIDResource` of the
  // program's table (its text up to the first '\n'), else the application's
  // name.
  virtual BOOL LoadFrame(UINT nIDResource,
                         DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }
  void ActivateFrame(int nCmdShow = -1);
  // The active view first, then the frame; commands neither handles go on
  // to the application object.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // ---- views ----
  CView* GetActiveView() const { return m_pViewActive; }
  // Makes `pViewNew` the active view (null: none); with bNotify the views
  // hear of it (CView::OnActivateView).
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  CDocument* GetActiveDocument() const;
  // Makes a view of the context's class as child `nID`; null when it cannot
  // be made.
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  // After the frame and its views exist: the first pane becomes the active
  // view and, with bMakeVisible, every view gets OnInitialUpdate and the
  // frame is shown.
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  // Makes the context's view (when it names a view class).
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  // The first pane, when it is a view, fills the client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  friend class CView;
  CView* m_pViewActive = nullptr;
};
