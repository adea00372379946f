// CDragDropTarget: the diary editor's one OLE drop target. The edit canvas,
// the resource strip and the resource cells each own one; it does nothing
// itself but hands each drag event to the window it is registered with,
// through that window's own drag operations, chosen by the window's run-time
// class: an edit canvas first, then an image cell, then a resource strip; any
// other window gets the framework's answers.
//
// The same unit makes the small drag image shown while a resource is dragged.
#pragma once

#include "mfc/Afx.h"
#include "mfc/OleDropTarget.h"

class CImageList;

class CDragDropTarget : public COleDropTarget {
  DECLARE_DYNAMIC(CDragDropTarget)

 public:
  CDragDropTarget() = default;
  ~CDragDropTarget() override;

  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                         CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                        CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
              CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                      DROPEFFECT dropList, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;

 protected:
  DECLARE_MESSAGE_MAP()
};

// The drag image of the picture at path: at most 80 × 80 pixels, its aspect
// kept, never enlarged, black transparent. *pHotSpot (when given) becomes its
// centre. The caller owns the list; NULL when the file is no picture.
CImageList* CreateDragImage(CPoint* pHotSpot, LPCTSTR path);
