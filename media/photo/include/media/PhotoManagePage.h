// CPhotoManagePage: the photo module's one page (page code 13). It fills the
// module's client area with the library's month time line and, in its place
// once a month is chosen, the month's thumbnail grid; it starts and stops the
// grid's thumbnail worker, deletes a photo the grid gives up (its row first,
// then its file), runs the picture import and shows a picture of its own
// while the library holds no photo.
//
// Importing without the dialog: ImportFiles(files) does what the page does
// after the import dialog returned IDOK with those files (the time line's
// import under its progress dialog, then the time line shown); it returns
// when the import has ended.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModulePage.h"
#include "host/GuideVariant.h"
#include "media/LoadImgThumbThread.h"
#include "media/PhotoManagerView.h"
#include "media/PhotoThumbView.h"
#include "mfc/Afx.h"

class CPhotoDBInfo;

#ifndef ID_LIST_FIRST_PAGE
#define ID_LIST_FIRST_PAGE 10774
#endif

class CPhotoManagePage : public CBaseModulePage, public IGuideVariant {
  DECLARE_DYNAMIC(CPhotoManagePage)

 public:
  enum {
    kPageCode = 13,
    kGridItem = 11300,       // the grid's window item
    kTimeLineItem = 11301,   // the time line's window item
    kViewId = 10760,         // the control id of both views
    kEmptyPicture = 2,       // the picture item drawn while the library is empty
  };

  CPhotoManagePage();
  explicit CPhotoManagePage(GetBkDCProc proc);
  // Stops the thumbnail worker, then frees the memory DC and the views.
  ~CPhotoManagePage() override;

  // Posts UWM_PAGE_ACTIVATED (13, 1) to the main window when showing, then
  // the base operation.
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override;
  // Closes the grid and the time line, then the base operation.
  void DestroyCtrls() override;
  // Sections "PhotoManagePage_…" of the profile.
  int LoadLayout(CXMLProfile* profile) override;
  // UWM_MEDIA_COMMAND imports (*result = 1); UWM_PLAYBAR_MODE 0 shows the
  // grid, non-zero goes back to the time line; others are left.
  HRESULT OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Runs the import dialog, then ImportFiles with its files on IDOK, telling
  // the folder's files the dialog left out with those the import leaves out.
  void ImportPictures();
  // The import of these files as if the dialog had returned them: nothing for
  // an empty list; else the page is repainted, the time line imports them
  // (returning when the import has ended), the files left out are told (the
  // ones given, which the dialog left out of the list, first) and the time
  // line is shown.
  void ImportFiles(const std::vector<std::wstring>& files, const ImportLeftOut& leftOut = {});
  // Tells the person which files the import left out, every one by its
  // whole name under the line that says why (through the main window's
  // message box, which scrolls a long list); nothing for none.
  void TellLeftOut(const ImportLeftOut& leftOut);
  // The notice's text.
  static CString LeftOutText(const ImportLeftOut& leftOut);
  // Grid mode: the time line hidden, the grid shown.
  void ShowGrid();
  // Back to the time line: the worker stopped, the grid emptied, the time
  // line shown (or the empty-library picture when the store has no photo).
  void ShowTimeLine();
  // The month the time line asks for (its group; withRecords: the group
  // carries its photo records) fills the grid and starts the worker. 0.
  LRESULT OnPhotoViewSelect(WPARAM wParam, LPARAM lParam);
  // The grid gives up a photo (lParam: its std::wstring PhotoPath): the row
  // goes, then the file, then the time line is told. 0 (the grid removes the
  // cell) — or 1 when the store could not delete the row: then file, row and
  // cell all stay.
  LRESULT OnThumbViewNotify(WPARAM wParam, LPARAM lParam);

  // The number of photos in the store, -1 when it cannot be read (also
  // before the first photo made its table).
  int CountLibraryPhotos();
  // After an import (and while the library shows pictures rather than its
  // empty-library prompt) the page has a guide of its own.
  BOOL UseGuideVariant() override { return !m_bNothingImported && !m_bLibraryEmpty; }
  // The background callback of both views: the page's memory DC (made on
  // first need).
  static CDC* GetBkDC(CWnd* owner);

  CPhotoThumbView* GetThumbView() { return &m_wndThumbView; }
  CPhotoManagerView* GetManagerView() { return &m_wndManagerView; }
  BOOL IsLibraryEmpty() const { return m_bLibraryEmpty; }
  THREAD::CLoadImgThumbThread* GetThumbThread() { return &m_thumbThread; }

 protected:
  // The import dialog: FALSE when cancelled; the chosen files in *files,
  // the files of their folder it did not list (unreadable, or named so that
  // nothing reads them) in *leftOut. Tests replace it.
  virtual BOOL ChooseImportFiles(std::vector<std::wstring>* files, ImportLeftOut* leftOut);
  // The current person's photo store, or null.
  virtual CPhotoDBInfo* PhotoStore();
  void CreateViews();
  // The kept skin under the views, made when there is none yet.
  CDC* KeptBackground();
  void FreeBackground();

  // ---- members, in order ----
  CPhotoThumbView m_wndThumbView;
  CPhotoManagerView m_wndManagerView;
  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBkBitmap = nullptr;
  BOOL m_bLibraryEmpty = FALSE;
  THREAD::CLoadImgThumbThread m_thumbThread;
  // Set at creation, cleared once pictures were imported.
  BOOL m_bNothingImported = FALSE;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnClose();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnFirstPage();
  afx_msg LRESULT OnPhotoViewSelectMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThumbViewNotifyMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
