// CVideoManagePage: the video module's one page (code 14). It fills the
// module window with the library view, paints a picture of its own instead
// of the view while the library holds no video, and imports video files the
// user picks with the file dialog.
#pragma once

#include <vector>

#include "foundation/BaseModulePage.h"
#include "media/VideoManagerView.h"
#include "mfc/Afx.h"

#ifndef ID_LIST_FIRST_PAGE
#define ID_LIST_FIRST_PAGE 10774
#endif

class CVideoManagePage : public CBaseModulePage {
  DECLARE_DYNAMIC(CVideoManagePage)

 public:
  enum {
    kPageCode = 14,
    kViewItemId = 11302,   // the layout's window item of the view
    kViewCtrlId = 10760,   // the view's control id
    kEmptyPicture = 2,     // the picture item painted while the library is empty
    kFilterString = 536,   // the file dialog's filter
  };

  CVideoManagePage();
  explicit CVideoManagePage(GetBkDCProc proc);
  ~CVideoManagePage() override;

  // Showing: posts UWM_PAGE_ACTIVATED (14, 1) to the main window and
  // UWM_VIDEOPAGE_REFRESH to itself; then the base operation.
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override;
  // Frees the background DC, then the base operation.
  void DestroyCtrls() override;
  // Sections "VideoManagePage_…" of the profile.
  int LoadLayout(CXMLProfile* profile) override;
  // No page commands: E_FAIL.
  HRESULT ExecCmd(UINT command, int x, int y) override;
  // UWM_MEDIA_COMMAND runs the import (*result = 1); any other message with
  // wParam 10722 or 10723 is swallowed (*result = 1); others are left.
  HRESULT OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The import: asks for files with the dialog, then ImportFiles.
  void RunImport();
  // Imports these files as if the dialog had returned them: the view's
  // import under its modal progress dialog, then the view shown. With
  // waitForGrabs set it returns only once the frame grabs that the import
  // started are handled (the calling thread's messages are dispatched while
  // it waits), so a scripted caller sees thumbnails and durations stored.
  // FALSE for an empty list (nothing happens), else TRUE.
  BOOL ImportFiles(const std::vector<CString>& files, BOOL waitForGrabs = FALSE);

  // The number of videos in the current person's store; 0 when it cannot be
  // counted.
  static int CountAllVideos();
  // The background callback handed to the view: the page's memory DC.
  static CDC* GetBkDC(CWnd* owner);

  CVideoManagerView* GetView() { return &m_wndView; }
  BOOL IsLibraryEmpty() const { return m_nEmpty != 0; }

  // ---- members, in order (the page code is the base's) ----
  CVideoManagerView m_wndView;
  CDC* m_pBkDC = nullptr;  // the page's skin, drawn once on creation
  int m_nEmpty = 0;        // 1 while the empty-library picture is painted

 protected:
  // The file dialog: the chosen paths in its order; FALSE when cancelled.
  // Tests replace it.
  virtual BOOL AskImportFiles(std::vector<CString>* files);
  // The background DC and the view (from WM_CREATE).
  void CreateChildren();
  void FreeBackground();
  // The empty-library state: the flag, the view hidden or shown, a repaint.
  void SetEmpty(BOOL empty);

  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBkBitmap = nullptr;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg void OnListFirstPage();
  afx_msg void OnIgnoredCommand(UINT id);
  DECLARE_MESSAGE_MAP()
};
