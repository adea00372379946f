/*
 * Runs a cell as both ends of an OLE drag. As a source, a press arms m_bPressed, and the next
 * mouse move shows the picture and stays inside the drag until it ends. As a target, it answers
 * the enter, over, leave and drop events handed on by its drop target. Both roles share
 * m_pDragImage, so an old image is ended before another begins. Clicks go to the parent as posted
 * messages.
 */
#include "diary/BKImgCtrlEx.h"

#include "diary/DragItemInfo.h"
#include "mfc/OleDataObject.h"

IMPLEMENT_DYNAMIC(CBKImgCtrlEx, CBKImgCtrl)

BEGIN_MESSAGE_MAP(CBKImgCtrlEx, CBKImgCtrl)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBKImgCtrlEx::CBKImgCtrlEx(LPCTSTR path, LPCTSTR bkImagePath) : CBKImgCtrl(bkImagePath, path) {}

CBKImgCtrlEx::~CBKImgCtrlEx() {
  EndDragImage();
  if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
  // The drop target revokes its registration as it goes.
}

// Needs the cell's window, so a call before creation does nothing. The tip also affects clicks:
// OnLButtonDown reports a press only when the tip's window exists.
void CBKImgCtrlEx::SetToolTip(LPCTSTR text) {
  if (m_toolTip.GetSafeHwnd() || !GetSafeHwnd()) return;
  if (!m_toolTip.Create(this, TTS_ALWAYSTIP)) return;
  m_toolTip.Activate(TRUE);
  m_toolTip.SetTipText(text ? text : L"");
  m_toolTip.AddTool(this, L"tip");
}

void CBKImgCtrlEx::StartDrag() {
  DragItemInfo info;
  info.strPath = m_strItem.GetString();
  info.nKind = m_nKind;
  info.nSerial = 0;
  info.DoDragDrop();
}

void CBKImgCtrlEx::EndDragImage() {
  if (!m_pDragImage) return;
  // Dragging stops before the list is deleted, since these static calls act on the image still
  // being dragged.
  CImageList::DragLeave(CWnd::GetDesktopWindow());
  CImageList::EndDrag();
  m_pDragImage->Remove(0);
  delete m_pDragImage;
  m_pDragImage = nullptr;
}

// Call EndDragImage first: the pointer is overwritten here without freeing an earlier list.
BOOL CBKImgCtrlEx::BeginDragImage(const std::wstring& path) {
  CPoint hotSpot;
  m_pDragImage = CreateDragImage(&hotSpot, path.c_str());
  if (!m_pDragImage) return FALSE;
  // The hot spot is the image's centre: a 200 × 100 picture shrinks to 80 × 40 and is held at (40,
  // 20).
  m_pDragImage->BeginDrag(0, hotSpot);
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  CImageList::DragEnter(CWnd::GetDesktopWindow(), CPoint(cursor.x, cursor.y));
  return TRUE;
}

LPARAM CBKImgCtrlEx::KeepPostedPath() {
  // The notice is posted, so its text must outlive this call: each notice
  // gets its own copy, kept until the cell goes.
  m_postedPaths.emplace_back(m_strItem.GetString());
  // List nodes stay put as more are added, so pointers already posted remain valid; a vector could
  // move its strings when it grows.
  return reinterpret_cast<LPARAM>(m_postedPaths.back().c_str());
}

int CBKImgCtrlEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Registration reads the flag just once, so clearing it later stops drags out of the cell but
  // leaves it a drop target.
  if (m_bDragEnabled) m_dropTarget.Register(this);
  return CBKImgCtrl::OnCreate(lpCreateStruct);
}

void CBKImgCtrlEx::OnLButtonDown(UINT nFlags, CPoint point) {
  SetFocus();
  m_bPressed = TRUE;
  CWnd* parent = GetParent();
  if (parent && m_toolTip.GetSafeHwnd())
    parent->PostMessage(UWM_POPUP_RESULT, static_cast<WPARAM>(m_nKind), KeepPostedPath());
  // Default processing and the click notice.
  CBKImgCtrl::OnLButtonDown(nFlags, point);
}

void CBKImgCtrlEx::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (CWnd* parent = GetParent())
    parent->PostMessage(UWM_POPUP_RESULT, static_cast<WPARAM>(m_nKind), KeepPostedPath());
  CBKImgCtrl::OnLButtonDblClk(nFlags, point);
}

void CBKImgCtrlEx::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bPressed && m_bDragEnabled) {
    // One press starts at most one drag.
    m_bPressed = FALSE;
    EndDragImage();
    if (BeginDragImage(std::wstring(m_strItem.GetString()))) {
      StartDrag();
      // The drag is over (dropped or cancelled); its picture goes with it
      // rather than staying on the screen until the next press.
      EndDragImage();
    }
  }
  CBKImgCtrl::OnMouseMove(nFlags, point);
}

void CBKImgCtrlEx::OnLButtonUp(UINT nFlags, CPoint point) {
  m_bPressed = FALSE;
  EndDragImage();
  CBKImgCtrl::OnLButtonUp(nFlags, point);
}

BOOL CBKImgCtrlEx::PreTranslateMessage(MSG* pMsg) {
  if (pMsg && pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == m_hWnd) {
    if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
    if (m_tip.GetSafeHwnd()) m_tip.RelayEvent(pMsg);
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// Data without our format is accepted but shows no image, while a payload that cannot be read is
// refused. A path that loads no picture still gets DROPEFFECT_MOVE.
DROPEFFECT CBKImgCtrlEx::DragEnterItem(CWnd*, COleDataObject* pDataObject, DWORD, CPoint) {
  if (!pDataObject || !pDataObject->IsDataAvailable(DragItemInfo::GetClipFormat()))
    return DROPEFFECT_MOVE;
  DragItemInfo info;
  if (!info.ReadData(pDataObject)) return DROPEFFECT_NONE;
  EndDragImage();
  BeginDragImage(info.strPath);
  return DROPEFFECT_MOVE;
}

DROPEFFECT CBKImgCtrlEx::DragOverItem(CWnd*, COleDataObject*, DWORD, CPoint) {
  if (m_pDragImage) {
    // The image was entered on the desktop window, so it moves by screen coordinates, not by the
    // point passed in.
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    CImageList::DragMove(CPoint(cursor.x, cursor.y));
  }
  return DROPEFFECT_MOVE;
}

DROPEFFECT CBKImgCtrlEx::DropExItem(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return DROPEFFECT_MOVE;
}

BOOL CBKImgCtrlEx::DropItem(CWnd*, COleDataObject* pDataObject, DROPEFFECT, CPoint) {
  if (m_pDragImage) {
    m_bPressed = FALSE;
    EndDragImage();
  }
  // A cell adds nothing: the payload is only read and let go.
  if (pDataObject && pDataObject->IsDataAvailable(DragItemInfo::GetClipFormat())) {
    DragItemInfo info;
    if (!info.ReadData(pDataObject)) return FALSE;
  }
  return TRUE;
}

void CBKImgCtrlEx::DragLeaveItem(CWnd*) { EndDragImage(); }
