/*
 * Wraps a tree-view control window. The longer setters and inserters pack their arguments into a
 * Win32 item structure and pass it to the overload that takes the structure. The shorter ones call
 * the longer with a mask naming the fields that count. Item getters fill a structure with the
 * handle and a mask, then read the answer back. Only the image lists keep state on this side: a
 * slot per list remembers which object was set, and the control's own handle decides whether that
 * memory still holds.
 */
#include "mfc/TreeCtrl.h"

#include <cstring>

#include "mfc/ImageList.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The tree-view class has to be registered before a window of it can be created.
  platform::user::RegisterStandardControls();
  return CWnd::Create(WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageList) {
  // This check also guards the index into m_pImageLists below.
  if (nImageList != TVSIL_NORMAL && nImageList != TVSIL_STATE) return nullptr;
  auto old = reinterpret_cast<HIMAGELIST>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageList),
                  reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  CImageList*& slot = m_pImageLists[nImageList];
  // The control answers with a handle, not an object. The remembered object is returned only if
  // its handle is the one the control just gave up; a list set by a raw message gives nullptr. The
  // slot is dereferenced here, so the object must live as long as the slot names it.
  CImageList* previous = slot && old && slot->GetSafeHandle() == old ? slot : nullptr;
  slot = pImageList;
  return previous;
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const {
  if (nImageList != TVSIL_NORMAL && nImageList != TVSIL_STATE) return nullptr;
  auto current = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
  CImageList* slot = m_pImageLists[nImageList];
  return slot && current && slot->GetSafeHandle() == current ? slot : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEM item{};
  item.mask = TVIF_HANDLE | TVIF_CHILDREN;
  item.hItem = hItem;
  // A failed query also reads as having no children.
  return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage,
                        UINT nState, UINT nStateMask, LPARAM lParam) {
  TVITEM item{};
  // The control takes only the fields named in nMask, so callers pass 0 or nullptr for the rest.
  item.mask = nMask;
  item.hItem = hItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // Grows the buffer until the text fits with room to spare.
  CString text;
  for (int room = 256;; room *= 2) {
    TVITEM item{};
    item.mask = TVIF_HANDLE | TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text.GetBuffer(room);
    item.cchTextMax = room;
    // Ends the buffer up front, so wcslen finds an empty string if the query writes nothing.
    item.pszText[0] = L'\0';
    const BOOL ok = GetItem(&item);
    const int length = ok ? static_cast<int>(wcslen(item.pszText)) : 0;
    text.ReleaseBuffer(length);
    // A text that fills the buffer may have been cut. With room 256, 254 characters return at
    // once, while 255 cause another try with 512.
    if (!ok || length < room - 1) return text;
  }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
  return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEM item{};
  item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = hItem;
  // On failure the caller's two variables keep their values.
  if (!GetItem(&item)) return FALSE;
  nImage = item.iImage;
  nSelectedImage = item.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM item{};
  item.mask = TVIF_HANDLE | TVIF_PARAM;
  item.hItem = hItem;
  // 0 means either a failed query or a stored value of 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(dwData));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  if (!lpRect) return FALSE;
  // The handle overwrites the start of the caller's rectangle, so its old contents are lost even
  // when the result is FALSE.
  std::memcpy(lpRect, &hItem, sizeof hItem);  // the item goes in where the rectangle comes out
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), reinterpret_cast<LPARAM>(lpRect)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT insert{};
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  insert.item.mask = nMask;
  insert.item.pszText = const_cast<LPTSTR>(lpszItem);
  insert.item.iImage = nImage;
  insert.item.iSelectedImage = nSelectedImage;
  insert.item.state = nState;
  insert.item.stateMask = nStateMask;
  insert.item.lParam = lParam;
  return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                    hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO info{};
  info.pt = pt;
  HTREEITEM item = HitTest(&info);
  // The flags are handed out even without an item, since they tell where the point fell.
  if (pFlags) *pFlags = info.flags;
  return item;
}
