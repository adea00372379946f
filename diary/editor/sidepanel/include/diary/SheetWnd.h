// CSheetWnd: the paged sheet a side-panel tab page shows for one resource
// kind. It holds one resource strip filled page by page from a resource
// library of its own, previous and next buttons, a row of up to five page
// numbers under the strip, and a category filter whose names it hands to the
// tab page. A tab page keeps up to two sheets, one of the installed (local)
// items and one of the online cache's. The user-photo sheet pages through
// the pictures of the user-photo folder with a skinned horizontal scroll bar
// instead of page numbers.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"

class CGetDiaryEditRes;
class CImageButton;
class CObjListWndEx;
class CSkinScrollWnd;
class CXMLProfile;

#ifndef UWM_TABPAGE_SHEET
#define UWM_TABPAGE_SHEET (WM_USER + 221)
#endif

// Commands of the sheet's buttons (the tab panel's command range).
#define ID_SHEET_FIRST_CMD 10311
#define ID_SHEET_PREV 10339
#define ID_SHEET_NEXT 10340
#define ID_SHEET_FIRSTGROUP 10345
#define ID_SHEET_LASTGROUP 10346
#define ID_SHEET_LAST_CMD 10357
// The sheet's and the strip's child id.
#ifndef ID_OBJLIST
#define ID_OBJLIST 10415
#endif

// The category names a sheet hands to its tab page with UWM_TABPAGE_SHEET.
typedef std::vector<std::wstring> SheetTypeNames;

class CSheetWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CSheetWnd)

 public:
  // proc: the background of the window under the sheet (the tab page's).
  explicit CSheetWnd(GetBkDCProc proc = nullptr);
  ~CSheetWnd() override;

  // Where the sheets' libraries find the kind folders (the program folder
  // while empty, as in the program).
  static void SetResourceRoot(const std::wstring& root);

  // Keeps the profile, takes the prefix "DiaryEditTabSheet_" and reads the
  // layout.
  int LoadLayout(CXMLProfile* profile) override;
  // Hides the scroll bar, closes and deletes the buttons and the strip,
  // deletes the library, then the base's teardown.
  void DestroyCtrls() override;

  // User-photo sheet: shows the pictures of a folder (no reload when the
  // folder is the one shown).
  void SetPhotoFolder(CString folder);
  // Range, page and position of the user-photo sheet's scroll bar; the
  // skinned bar shows only when there are pages.
  void UpdateScrollBar();
  // The previous and next buttons' states for the current page.
  void UpdatePageButtons();
  // Back to the first page number shown, from whatever slot holds the
  // current page.
  void ReloadFirstPage();
  // The page numbers into dc (not for user photos; nothing without pages).
  void DrawPageNumbers(CDC* dc);

  // The page-number window follows the current page: a page reaching the
  // fifth slot shifts the numbers right, one reaching the first slot shifts
  // them left, so the current page stays near the middle.
  void ShiftRight();
  void ShiftLeft();
  // Items of the kind for the present filter and source.
  int CountItems();
  // Page size of the strip as now set (columns × rows, less the Import and
  // the default cell).
  int StripPageSize() const;
  // Page count for an item count (0 for none).
  int PageCountFor(int items) const;
  // The rectangle of page-number cell k (0-based) of n for a cell width;
  // moved: shifted 2 pixels left as drawn.
  RECT NumberCellRect(int k, int n, int width, BOOL moved) const;
  // The window item 1 rectangle (the page-number area).
  RECT NumberArea() const;
  CImageButton* FindButton(UINT id) const;
  // Sets a button's picture state (2 normal, 3 disabled).
  void SetButtonState(UINT id, int state);
  void ShowPageButtons(BOOL show);
  void RepaintNumbers();

  // ---- members, in the sheet's order -------------------------------------------
  int m_nKind = 0;                         // ResKind; set before creation
  BOOL m_bOnline = FALSE;                  // items of the online cache
  CGetDiaryEditRes* m_pResLib = nullptr;   // owned
  CObjListWndEx* m_pList = nullptr;        // the strip, owned
  std::vector<CImageButton*> m_arrButtons; // owned, one per "Btn" item
  int m_nPerPage = 0;
  int m_nPageCount = 0;
  int m_nItemCount = 0;
  int m_nFirstNumber = 1;                  // number in the first slot
  int m_nSlot = 1;                         // slot of the current page (user photos: 0-based page)
  int m_nHotNumber = 0;                    // number under the mouse, 0 none
  int m_nTypeFilter = -1;                  // category shown, -1 all
  SheetTypeNames m_arrTypeNames;           // entry 0: all categories
  std::vector<int> m_arrTypeNumbers;       // same order; entry 0 is -1
  CSkinScrollWnd* m_pSkinScroll = nullptr; // user-photo sheet's bar frame, owned
  BOOL m_bTrack = TRUE;                    // mouse tracking must be asked for again
  CXMLProfile* m_pProfile = nullptr;
  CWnd* m_pTabPage = nullptr;              // the parent at creation (the bar's frame may take its place)
  CDC m_memDC;                             // client width × client height − 40
  CBitmap m_memBitmap;

 protected:
  CBitmap* m_pOldBitmap = nullptr;
  HBITMAP m_hScrollBitmap = nullptr;       // picture item 0, handed to the skinned bar
  // UpdateScrollBar; takeFocus: the focus moves to the sheet.
  void SyncScrollBar(BOOL takeFocus);
  // The page number under a point for the drawn cells, 0 none.
  int HitNumber(CPoint point, int width, BOOL moved) const;
  void BuildTypeLists();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDestroy();
  afx_msg void OnCommandRange(UINT id);
  afx_msg LRESULT OnSheetPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSheetAdd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSheetRemoved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSheetReset(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
