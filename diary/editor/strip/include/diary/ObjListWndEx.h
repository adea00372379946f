// CObjListWndEx: the resource strip. A skinned child window that shows the
// items of one diary resource kind as a grid of thumbnail cells, from which
// the user drags resources onto the edit canvas.
//
// It fills in one of three ways:
// - library pages (LoadPage): self-drawn cells from the resource library,
//   the newest items on page 1;
// - folder pages (SetFolder, LoadFolderPage): the pictures of a folder,
//   8 self-drawn cells a page (the user-photo strip);
// - child cells (CreateItemCtrls, UWM_THREAD_DONE): CBKImgCtrlEx windows,
//   pages laid side by side and scrolled with WM_HSCROLL.
//
// The mouse hovers (a picture preview), presses (fixes the cell's path),
// drags a cell onto the canvas (a drag image told to the main window, then an
// OLE drag of a DragItemInfo on release), double-clicks, opens a context menu
// on user photos, imports through the Import cell and deletes a user item
// through its badge.
#pragma once

#include <string>
#include <vector>

#include "diary/model/GetDiaryEditRes.h"
#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "user/Ole.h"

namespace THREAD {
class CThread;
}
class CBKImgCtrlEx;
class CDragDropTarget;
class COleDataObject;
class CToolTipDlg;
class CXMLProfile;
struct ResItemInfo;

// The strip window's control id (the sheet creates it with this id) and the
// commands it handles.
#ifndef ID_OBJLIST
#define ID_OBJLIST 10415
#endif
#ifndef ID_OBJLIST_IMPORT
#define ID_OBJLIST_IMPORT 10416
#endif
#ifndef ID_OBJLIST_LOCATE
#define ID_OBJLIST_LOCATE 1033
#endif
#ifndef ID_OBJLIST_OPEN
#define ID_OBJLIST_OPEN 1034
#endif
#ifndef ID_OBJLIST_EDIT
#define ID_OBJLIST_EDIT 1035
#endif
#ifndef ID_OBJLIST_PROPERTIES
#define ID_OBJLIST_PROPERTIES 1036
#endif

// The drag-image notices to the main window (UWM_MODULE_COMMAND wParam).
#define OBJLIST_CMD_DRAGIMAGE 10331
#define OBJLIST_CMD_DRAGOVER 10332

// Import cell states (the picture shown: Focus, Click, Normal).
enum {
  OBJLIST_IMPORT_HOVER = 0,
  OBJLIST_IMPORT_PRESSED = 1,
  OBJLIST_IMPORT_NORMAL = 2,
};

class CObjListWndEx : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CObjListWndEx)

 public:
  // folder: kept, not read. notifyMsg: the message handed to every child
  // cell. proc: copies the owner's pixels under the strip. userPhotoMode:
  // the items are the picture files of a folder.
  CObjListWndEx(std::wstring folder, UINT notifyMsg, GetBkDCProc proc, BOOL userPhotoMode);
  ~CObjListWndEx() override;

  // Releases the drag image, a loader, temporary files, child windows,
  // cells, pictures, the memory DC and the preview, then the base's lists.
  void DestroyCtrls() override;
  // Section prefix "ImageListWnd_"; keeps the profile. The host calls it
  // before creating the window.
  int LoadLayout(CXMLProfile* profile) override;

  // ---- drop-target callbacks (called through CDragDropTarget) -------------
  // Moves the drag image; DROPEFFECT_MOVE.
  virtual DROPEFFECT DragOverItem(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                  CPoint point);
  // A hook the target never calls; 1.
  virtual DROPEFFECT DropExItem(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
  // Ends the drag image, reads and releases the payload; 1.
  virtual BOOL DropItem(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                        CPoint point);
  // Ends the drag image.
  virtual void DragLeaveItem(CWnd* pWnd);
  // With a payload: a drag image of its picture over the strip;
  // DROPEFFECT_MOVE.
  virtual DROPEFFECT DragEnterItem(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                   CPoint point);

  // ---- filling ---------------------------------------------------------------
  // Library pages. mode 0: page 1; 1: forward by step pages; 2: back by step
  // pages when step <= page, never before page 1. type: a category, -1 all.
  // pWnd: the window repainted afterwards (this strip when null). Returns
  // the item count.
  int LoadPage(CGetDiaryEditRes* pResLib, CWnd* pWnd, int mode, int step, int type);
  // Cells from library rows (the rows are taken from the last to the first;
  // their pixel buffers pass to the cells).
  void FillItems(ResThumbList& rows);
  // Folder pages (user-photo mode): the folder is read afresh, whether it
  // changed or not (photos may have come since): page 0 is loaded and the
  // folder counted again at the next CountFolderImages.
  void SetFolder(CString folder);
  // Page p (0-based) of m_strFolder: 8 cells, 2 columns of 4 rows.
  void LoadFolderPage(int page);
  // Files in m_strFolder that load as pictures (kept until a folder is set
  // again).
  int CountFolderImages();
  void SetListMode(BOOL importCell);
  // Clears the selection and the armed deletion, page 1; the Import cell
  // follows the argument unless online.
  void ResetSelection(BOOL importCell);
  // Posts UWM_SHEET_ADD (1, page full) to the parent.
  void NotifyFill();
  // Child-cell filling: one CBKImgCtrlEx showing the picture (it takes the
  // picture over).
  void CreateItemCtrls(Gdiplus::Image* picture);
  // The hidden horizontal scroll bar: 0 .. m_nPage × client width, page =
  // client width, position m_nScrollPos.
  void UpdateScrollRange();
  // Stops and frees the folder loader and its event.
  void EndLoader();
  // The strip's background (the owner's pixels under it).
  CDC* GetMemDC();

  // The cells' geometry for grid column c and row r (self-drawn cells).
  RECT CellRect(int col, int row) const;
  // The page size of library pages: columns × rows, less the Import and the
  // default cell.
  int GetPageSize() const;
  // The rows of the grid: m_nRows, first lowered to the rows that fit the
  // client height; all that fit when m_nRows is 0.
  int CountRows();
  // The delete badge of a cell.
  RECT BadgeRect(const RECT& cell) const;
  // The cell under the point (list order), or -1.
  int HitTest(CPoint point) const;
  // The resource path of a cell (press, double click).
  std::wstring ResolveItemPath(const ResItemInfo& item);
  // The photo's EXIF date as YYYY-MM-DD into label; FALSE (label unchanged)
  // without one.
  static BOOL ReadPhotoDate(const std::wstring& path, std::wstring& label);
  const std::vector<ResItemInfo*>& GetItems() const { return m_listItems; }

  // ---- construction parameters --------------------------------------------
  std::wstring m_strResFolder;
  UINT m_nNotifyMsg = UWM_APPLY_TEMPLATE_FILE;
  BOOL m_bUserPhotoMode = FALSE;

  // ---- geometry (the host overwrites these before creating the window) ---
  int m_nCellWidth = 70;
  int m_nCellHeight = 52;
  int m_nMarginLeft = 6;
  int m_nMarginTop = 0;
  int m_nGapX = 5;
  int m_nGapY = 7;
  int m_nCols = 3;
  int m_nRows = 0;

  // ---- state -------------------------------------------------------------------
  int m_nKind = 0;  // ResKind
  BOOL m_bImportCell = FALSE;
  BOOL m_bDefaultCell = FALSE;
  BOOL m_bOnline = FALSE;
  CGetDiaryEditRes* m_pResLib = nullptr;  // not owned
  int m_nPage = 1;
  int m_nCol = 0;  // grid cursor of the next cell
  int m_nRow = 0;
  int m_nScrollPos = 0;
  int m_nTotal = 0;  // item count of the last LoadPage
  int m_nSelected = -1;
  int m_nDeleteArmed = -1;
  std::wstring m_strCurPath;
  CString m_strFolder;
  std::vector<ResItemInfo*> m_listItems;  // self-drawn cells, display order
  std::vector<CWnd*> m_listChild;         // child cells and Import buttons
  CDC* m_pMemDC = nullptr;                // the owner's background, once
  CBitmap* m_pMemBitmap = nullptr;
  CBitmap* m_pOldMemBitmap = nullptr;
  std::wstring m_strSkinFolder;
  std::wstring m_strFrameFolder;  // skin folder + "ToolBarWnd\"
  RECT m_rcImport = {0, 0, 0, 0};
  Gdiplus::Image* m_pImportImages[3] = {nullptr, nullptr, nullptr};  // Focus, Click, Normal
  int m_nImportState = OBJLIST_IMPORT_NORMAL;
  Gdiplus::Image* m_pBadge = nullptr;
  std::wstring m_strChildFrame = L"box_2.png";
  int m_nCellProperty = 1;
  CImageList* m_pDragImage = nullptr;
  CPoint m_ptDragHotSpot;
  CToolTipDlg* m_pPreview = nullptr;
  std::wstring m_strPreviewPath;  // the picture the preview shows
  std::vector<std::wstring> m_listTempFiles;  // deleted with the strip
  CDragDropTarget* m_pDropTarget = nullptr;
  CXMLProfile* m_pProfile = nullptr;         // the host's layout profile
  CXMLProfile* m_pToolBarProfile = nullptr;  // "ToolBarWnd.xml"
  LOGFONTW m_lfLabel = {};
  COLORREF m_crLabel = RGB(0, 0, 0);

  // ---- interaction -------------------------------------------------------------
  BOOL m_bDragPending = FALSE;
  int m_nDragItem = -1;  // the cell whose drag image shows
  CPoint m_ptPress;
  BOOL m_bTrackMouse = TRUE;

  // ---- a folder loader reporting files with UWM_THREAD_DONE ---------------
  THREAD::CThread* m_pLoader = nullptr;  // owned
  HANDLE m_hLoadEvent = nullptr;         // set to ask for the next file
  CString m_strLoadFolder;

 protected:
  // Frees a drag image that is shown (leaves the desktop, ends the drag).
  void EndDragImage();
  // An image list of the selected cell's thumbnail, hot spot at its centre;
  // posts UWM_OBJLIST_NOTIFY (1, 0) to the main window.
  BOOL CreateDragImage();
  // The OLE drag of the selected cell's DragItemInfo.
  void StartOleDrag();
  void ShowPreview(const std::wstring& path);
  void HidePreview();
  void DeleteUserItem();
  void DrawItems(CDC* pDC);
  void FreeItems();
  // Adds a child cell; frame: the cell's frame picture.
  CBKImgCtrlEx* AddChildCell(Gdiplus::Image* picture, const std::wstring& frame, int index,
                             const std::wstring& tip);
  // The Import cell's rectangle (last row of the last column of page 1) and
  // its pictures.
  void PlaceImportCell();
  // Moves the grid cursor past the cell just placed, in a grid of rows rows.
  void AdvanceCursor(int rows);
  // The left edge of grid column col among the child cells of page page.
  int ChildCellLeft(int page, int col) const;
  // A cell record from a library row (its pixel buffer passes to the cell).
  ResItemInfo* MakeRowItem(ResThumbInfo& row);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnMenuCommand(UINT nID);
  afx_msg void OnImport();
  afx_msg LRESULT OnPopupResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFileReported(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
