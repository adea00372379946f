// COleDropSource: decides, for COleDataSource::DoDragDrop, when a drag
// starts, goes on, drops or is cancelled, and which cursor it shows.
#pragma once

#include "kernel/WinTypes.h"
#include "mfc/CmdTarget.h"
#include "user/Ole.h"

class CWnd;

class COleDropSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropSource)

 public:
  COleDropSource();
  ~COleDropSource() override;

  // Called before the drag: captures the mouse for pWnd and waits until the
  // cursor leaves the start rectangle or the drag delay passes (the drag
  // starts, TRUE), or a button is pressed or released or Escape pressed
  // meanwhile (no drag, FALSE). A button already up before the call does
  // not stop the drag: it drops where the cursor is once started.
  virtual BOOL OnBeginDrag(CWnd* pWnd);
  // Escape or the other button cancels; the button that dragged coming up
  // (or no button held from the start) drops; otherwise the drag goes on.
  virtual HRESULT QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
  // The standard drag cursors.
  virtual HRESULT GiveFeedback(DROPEFFECT dropEffect);

  // The IDropSource the drag loop calls; lives as long as this object.
  IDropSource* GetIDropSource();

  // Where the cursor may move before the drag starts (screen coordinates);
  // COleDataSource::DoDragDrop sets it.
  RECT m_rectStartDrag{};
  BOOL m_bDragStarted = FALSE;
  DWORD m_dwButtonCancel = 0;
  DWORD m_dwButtonDrop = 0;

 private:
  struct Source;
  Source* m_pSource = nullptr;
};
