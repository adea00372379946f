/*
 * Wraps one image list handle and owns it from Create or Attach until Detach or destruction.
 * Adding, replacing and drawing work on that handle. Dragging starts from it with BeginDrag, but
 * the later drag calls act on the one current drag image and do not use the handle. A drag runs
 * BeginDrag, DragEnter, DragMove as needed, DragLeave and EndDrag.
 */
#include "mfc/ImageList.h"

#include "mfc/Bitmap.h"
#include "mfc/DC.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  // Tested before the list is made, because Attach would refuse a second one and leave it without
  // an owner.
  if (m_hImageList) return FALSE;
  return Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // On FALSE the caller still owns the list it passed.
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::DeleteImageList() {
  // Lets the destructor run after Detach or an earlier delete.
  if (!m_hImageList) return FALSE;
  // A drag image shown from this list goes with it.
  return ::ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  // -1 is also what the image list calls return on failure, so callers need one test.
  if (!pbmImage) return -1;
  return ::ImageList_Add(m_hImageList, static_cast<HBITMAP>(*pbmImage),
                         pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  if (!pbmImage) return -1;
  // Pixels of colour crMask become the transparent part, so no mask bitmap is needed.
  return ::ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(*pbmImage), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  if (!pbmImage) return FALSE;
  return ::ImageList_Replace(m_hImageList, nImage, static_cast<HBITMAP>(*pbmImage),
                             pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  if (!pDC) return FALSE;
  return ::ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg,
                        UINT nStyle) {
  if (!pDC) return FALSE;
  return ::ImageList_DrawEx(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy,
                            clrBk, clrFg, nStyle);
}

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot) {
  return ::ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point) {
  // The point is relative to the window's upper-left corner, not its client area.
  return ::ImageList_DragEnter(pWndLock->GetSafeHwnd(), point.x, point.y);
}

BOOL CImageList::DragMove(CPoint pt) { return ::ImageList_DragMove(pt.x, pt.y); }

BOOL CImageList::DragLeave(CWnd* pWndLock) { return ::ImageList_DragLeave(pWndLock->GetSafeHwnd()); }

BOOL CImageList::DragShowNolock(BOOL bShow) { return ::ImageList_DragShowNolock(bShow); }

void CImageList::EndDrag() { ::ImageList_EndDrag(); }
