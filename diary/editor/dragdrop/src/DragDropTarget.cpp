#include "diary/DragDropTarget.h"

#include <cstring>
#include <memory>
#include <vector>

#include "diary/BKImgCtrlEx.h"
#include "diary/BaseEditPanel.h"
#include "diary/ObjListWndEx.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CDragDropTarget, COleDropTarget)

BEGIN_MESSAGE_MAP(CDragDropTarget, COleDropTarget)
END_MESSAGE_MAP()

namespace {

// The owners this target serves, in the order they are tested. The canvas
// and the strip link this library, so their run-time classes are found by
// name on the owner's class chain rather than by address.
enum OwnerKind { OWNER_OTHER, OWNER_CANVAS, OWNER_CELL, OWNER_STRIP };

bool DerivesFrom(const CRuntimeClass* cls, const char* name) {
  for (; cls; cls = cls->m_pfnGetBaseClass ? cls->m_pfnGetBaseClass() : nullptr)
    if (cls->m_lpszClassName && std::strcmp(cls->m_lpszClassName, name) == 0) return true;
  return false;
}

OwnerKind KindOf(CWnd* pWnd) {
  if (!pWnd) return OWNER_OTHER;
  const CRuntimeClass* cls = pWnd->GetRuntimeClass();
  if (DerivesFrom(cls, "CBaseEditPanel")) return OWNER_CANVAS;
  // Among the image cells only resource cells carry the drag operations; any
  // other image cell gets the framework's answers.
  if (pWnd->IsKindOf(RUNTIME_CLASS(CBKImgCtrlEx))) return OWNER_CELL;
  if (DerivesFrom(cls, "CObjListWndEx")) return OWNER_STRIP;
  return OWNER_OTHER;
}

typedef DROPEFFECT (CBaseEditPanel::*CanvasDragProc)(CWnd*, COleDataObject*, DWORD, CPoint);
typedef DROPEFFECT (CBKImgCtrlEx::*CellDragProc)(CWnd*, COleDataObject*, DWORD, CPoint);

// Hands a drag's entry or move to the owner's own handler and sets *effect
// to its answer; false for an owner this target does not serve. The strip
// answers every move with its drag-enter operation.
bool ForwardDrag(CWnd* pWnd, CanvasDragProc canvasProc, CellDragProc cellProc, COleDataObject* pDataObject,
                 DWORD dwKeyState, CPoint point, DROPEFFECT* effect) {
  switch (KindOf(pWnd)) {
    case OWNER_CANVAS:
      *effect = (static_cast<CBaseEditPanel*>(pWnd)->*canvasProc)(pWnd, pDataObject, dwKeyState, point);
      return true;
    case OWNER_CELL:
      *effect = (static_cast<CBKImgCtrlEx*>(pWnd)->*cellProc)(pWnd, pDataObject, dwKeyState, point);
      return true;
    case OWNER_STRIP:
      *effect = static_cast<CObjListWndEx*>(pWnd)->DragEnterItem(pWnd, pDataObject, dwKeyState, point);
      return true;
    case OWNER_OTHER:
      break;
  }
  return false;
}

}  // namespace

CDragDropTarget::~CDragDropTarget() = default;

DROPEFFECT CDragDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject,
                                        DWORD dwKeyState, CPoint point) {
  DROPEFFECT effect = DROPEFFECT_NONE;
  if (ForwardDrag(pWnd, &CBaseEditPanel::OnDataDragEnter, &CBKImgCtrlEx::DragEnterItem, pDataObject, dwKeyState,
                  point, &effect))
    return effect;
  return COleDropTarget::OnDragEnter(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CDragDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject,
                                       DWORD dwKeyState, CPoint point) {
  DROPEFFECT effect = DROPEFFECT_NONE;
  if (ForwardDrag(pWnd, &CBaseEditPanel::OnDataDragOver, &CBKImgCtrlEx::DragOverItem, pDataObject, dwKeyState,
                  point, &effect))
    return effect;
  return COleDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

BOOL CDragDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                             CPoint point) {
  switch (KindOf(pWnd)) {
    case OWNER_CANVAS:
      return static_cast<CBaseEditPanel*>(pWnd)->TakeDroppedData(pWnd, pDataObject, dropEffect,
                                                                 point);
    case OWNER_CELL:
      return static_cast<CBKImgCtrlEx*>(pWnd)->DropItem(pWnd, pDataObject, dropEffect, point);
    case OWNER_STRIP:
      return static_cast<CObjListWndEx*>(pWnd)->DropItem(pWnd, pDataObject, dropEffect, point);
    case OWNER_OTHER:
      break;
  }
  return COleDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);
}

DROPEFFECT CDragDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject,
                                     DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point) {
  // Declines for every owner, so the drop reaches OnDrop.
  return COleDropTarget::OnDropEx(pWnd, pDataObject, dropDefault, dropList, point);
}

void CDragDropTarget::OnDragLeave(CWnd* pWnd) {
  switch (KindOf(pWnd)) {
    case OWNER_CANVAS:
      static_cast<CBaseEditPanel*>(pWnd)->OnDataDragLeave(pWnd);
      return;
    case OWNER_CELL:
      static_cast<CBKImgCtrlEx*>(pWnd)->DragLeaveItem(pWnd);
      return;
    case OWNER_STRIP:
      static_cast<CObjListWndEx*>(pWnd)->DragLeaveItem(pWnd);
      return;
    case OWNER_OTHER:
      break;
  }
  COleDropTarget::OnDragLeave(pWnd);
}

CImageList* CreateDragImage(CPoint* pHotSpot, LPCTSTR path) {
  if (!path || !*path) return nullptr;
  Gdiplus::Bitmap picture(path);
  if (picture.GetLastStatus() != Gdiplus::Ok) return nullptr;
  const UINT w = picture.GetWidth();
  const UINT h = picture.GetHeight();
  if (w == 0 || h == 0) return nullptr;

  // At most 80 pixels on the longer side, the aspect kept, never enlarged.
  constexpr UINT kMaxSide = 80;
  UINT width = w;
  UINT height = h;
  if (h > w) {
    height = h < kMaxSide ? h : kMaxSide;
    width = static_cast<UINT>(static_cast<float>(w) * (static_cast<float>(height) / h));
  } else {
    width = w < kMaxSide ? w : kMaxSide;
    height = static_cast<UINT>(static_cast<float>(h) * (static_cast<float>(width) / w));
  }
  if (width == 0) width = 1;
  if (height == 0) height = 1;

  std::unique_ptr<Gdiplus::Image> thumb(picture.GetThumbnailImage(width, height));
  auto* thumbBitmap = dynamic_cast<Gdiplus::Bitmap*>(thumb.get());
  if (!thumbBitmap || thumbBitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  HBITMAP hbm = nullptr;
  if (thumbBitmap->GetHBITMAP(Gdiplus::Color(0), &hbm) != Gdiplus::Ok || !hbm) return nullptr;
  CBitmap bitmap;
  bitmap.Attach(hbm);

  // The alpha byte of every pixel is cleared: the list keys black out with
  // its mask instead.
  BITMAP info{};
  if (bitmap.GetBitmap(&info) && info.bmBitsPixel == 32 && info.bmWidthBytes > 0 &&
      info.bmHeight > 0) {
    const DWORD size = static_cast<DWORD>(info.bmWidthBytes) * static_cast<DWORD>(info.bmHeight);
    std::vector<BYTE> pixels(size);
    if (bitmap.GetBitmapBits(size, pixels.data()) == size) {
      for (DWORD i = 3; i < size; i += 4) pixels[i] = 0;
      bitmap.SetBitmapBits(size, pixels.data());
    }
  }

  auto* list = new CImageList;
  if (!list->Create(static_cast<int>(width), static_cast<int>(height), ILC_COLOR24 | ILC_MASK, 0,
                    1) ||
      list->Add(&bitmap, RGB(0, 0, 0)) < 0) {
    delete list;
    return nullptr;
  }
  if (pHotSpot) *pHotSpot = CPoint(static_cast<int>(width / 2), static_cast<int>(height / 2));
  return list;
}
