// CBKImgCtrlEx: a resource cell — a picture cell for one resource item that
// the user clicks or drags onto the edit canvas. A click tells the parent
// which item was chosen (UWM_POPUP_RESULT); a press and a move start an OLE
// drag of the item's DragItemInfo with a drag image of its picture; a drag
// passing over the cell only moves that picture along.
#pragma once

#include <list>
#include <string>

#include "diary/DragDropTarget.h"
#include "foundation/BKImgCtrl.h"
#include "foundation/CustomToolTip.h"
#include "foundation/UserMessages.h"

class COleDataObject;
class CImageList;

class CBKImgCtrlEx : public CBKImgCtrl {
  DECLARE_DYNAMIC(CBKImgCtrlEx)

 public:
  // path: the item's full path, kept as the cell's text; bkImagePath: the
  // picture drawn behind it. Kind 1, drag enabled, nothing pressed.
  CBKImgCtrlEx(LPCTSTR path, LPCTSTR bkImagePath);
  ~CBKImgCtrlEx() override;

  // The first call makes the tool tip with this text; later calls keep it.
  void SetToolTip(LPCTSTR text);
  // Runs an OLE drag of this cell's item (path, kind, serial 0).
  void StartDrag();

  // Called by the drop target while something is dragged over the cell.
  virtual DROPEFFECT DragOverItem(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                  CPoint point);
  virtual DROPEFFECT DropExItem(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
  virtual BOOL DropItem(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                        CPoint point);
  virtual void DragLeaveItem(CWnd* pWnd);
  virtual DROPEFFECT DragEnterItem(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                   CPoint point);

  BOOL PreTranslateMessage(MSG* pMsg) override;

  CDragDropTarget m_dropTarget;
  int m_nKind = 1;                      // ResKind of the item; the creator sets it
  BOOL m_bPressed = FALSE;
  CImageList* m_pDragImage = nullptr;   // owned; null while no drag image shows
  BOOL m_bDragEnabled = TRUE;           // the creator sets it before creating the window
  CCustomToolTip m_toolTip;

 protected:
  // Ends the drag image when one shows and frees it.
  void EndDragImage();
  // Makes and shows a drag image of the picture at path at the cursor;
  // FALSE when the file is no picture.
  BOOL BeginDragImage(const std::wstring& path);
  // A copy of the path that lives until the cell is destroyed, for a posted
  // UWM_POPUP_RESULT.
  LPARAM KeepPostedPath();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  std::list<std::wstring> m_postedPaths;
};
