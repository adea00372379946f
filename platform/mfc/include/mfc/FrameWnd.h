// CFrameWnd: a top-level frame. Frames live on the heap and delete
// themselves after their window is gone; closing the application's main
// frame ends its message loop.
#pragma once

#include "mfc/Wnd.h"

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_IDW_PANE_FIRST 0xE900

// What a frame is created with (views come in a later stage of the framework).
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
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
  // Commands the frame does not handle go on to the application object.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()
};
