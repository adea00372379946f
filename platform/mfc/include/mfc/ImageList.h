// CImageList: owns an image list (HIMAGELIST), a row of equal-sized images
// with optional masks, and the drag image shown while something is dragged.
// There is one drag image at a time, on the UI thread.
#pragma once

#include "mfc/MaybeNull.h"
#include "mfc/Object.h"
#include "user/CommCtrl.h"

class CBitmap;
class CDC;
class CWnd;

class CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)

 public:
  HIMAGELIST m_hImageList = nullptr;

  CImageList() = default;
  ~CImageList() override;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const {
    const CImageList* self = platform::mfc::MaybeNull(this);
    return self ? self->m_hImageList : nullptr;
  }
  // FALSE when this object holds a list already or the list could not be made.
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  BOOL DeleteImageList();

  // ---- images: each Add returns the first new index, or -1 ----
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  // Pixels of crMask colour become transparent.
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  int Replace(int nImage, HICON hIcon) {
    return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
  }
  // -1 removes every image.
  BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
  COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);

  // ---- the drag image ----
  // Starts a drag of image nImage held at ptHotSpot (image coordinates).
  BOOL BeginDrag(int nImage, CPoint ptHotSpot);
  // Shows the drag image with its hot spot at `point`, in the window
  // coordinates of pWndLock (the desktop: screen coordinates).
  static BOOL DragEnter(CWnd* pWndLock, CPoint point);
  static BOOL DragMove(CPoint pt);
  static BOOL DragLeave(CWnd* pWndLock);
  static BOOL DragShowNolock(BOOL bShow);
  static void EndDrag();
};
