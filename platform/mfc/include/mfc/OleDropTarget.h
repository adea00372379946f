// COleDropTarget: makes a window a drop target for OLE drags. Register
// hands the window's drags to the virtual callbacks below, with the point in
// the window's client coordinates; the defaults refuse every drop.
#pragma once

#include "kernel/WinTypes.h"
#include "mfc/CmdTarget.h"
#include "mfc/OleDataObject.h"
#include "user/Ole.h"

class CPoint;
class CWnd;

class COleDropTarget : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropTarget)

 public:
  COleDropTarget();
  // A target still registered is revoked first.
  ~COleDropTarget() override;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  // Receives the drags over pWnd; FALSE when pWnd has no window, this
  // target is registered already, or the window has another target.
  BOOL Register(CWnd* pWnd);
  // Stops receiving drags; nothing when not registered.
  virtual void Revoke();

  // A drag enters the window: the effect it would drop with (NONE here).
  virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                 CPoint point);
  // The drag moves over the window, and once more just before a drop: the
  // effect it would drop with (NONE here).
  virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                CPoint point);
  // The drop, with the effect OnDragOver gave (called only when that is not
  // NONE and OnDropEx answers -1): whether the data was taken (FALSE here).
  virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                      CPoint point);
  // Asked first at a drop: the effect it dropped with, or (DROPEFFECT)-1
  // (here) to have OnDrop called instead.
  virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                              DROPEFFECT dropList, CPoint point);
  // The drag leaves the window, is cancelled, or is released where the
  // window refused it.
  virtual void OnDragLeave(CWnd* pWnd);
  // Asked before OnDragEnter and OnDragOver: an effect other than NONE
  // (with DROPEFFECT_SCROLL) answers for them while the window scrolls
  // itself. NONE here.
  virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

  // The IDropTarget registered with the window; lives as long as this object.
  IDropTarget* GetIDropTarget();

 protected:
  HWND m_hWnd = nullptr;                 // the window registered with, or null
  IDataObject* m_lpDataObject = nullptr;  // the drag over the window now

 private:
  struct Target;
  Target* m_pTarget = nullptr;
};
