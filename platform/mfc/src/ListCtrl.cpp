/*
 * Drives a list-view window by sending it messages. The forms that take separate fields pack them
 * into an LVITEM or LVCOLUMN and pass that to the overloads taking a record, with mask bits
 * telling the control which fields count. Items, text, checks and selection live in the control
 * itself; the state kept here is m_pImageLists, which remembers the image list objects because the
 * control knows only their handles.
 */
#include "mfc/ListCtrl.h"

#include "mfc/ImageList.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// Positions of the selection walk carry the next index plus one, so that
// index 0 is not the null end.
POSITION PositionOf(int index) {
  // A failed search gives -1, which becomes null and ends the walk; index 4 travels as 5 and
  // IndexOf turns it back into 4.
  return index < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(index) + 1);
}
int IndexOf(POSITION pos) { return static_cast<int>(reinterpret_cast<INT_PTR>(pos) - 1); }

// State images count from 1 and sit in bits 12 to 15 of the item state, so image 2 is 0x2000 and
// image 1 is 0x1000.
constexpr UINT kStateChecked = INDEXTOSTATEIMAGEMASK(2);
constexpr UINT kStateUnchecked = INDEXTOSTATEIMAGEMASK(1);

// The item record of InsertItem's and SetItem's field-by-field forms.
LVITEM ItemOf(UINT mask, int item, int subItem, LPCTSTR text, int image, UINT state, UINT stateMask,
              LPARAM lParam) {
  LVITEM record{};
  record.mask = mask;
  record.iItem = item;
  record.iSubItem = subItem;
  record.state = state;
  record.stateMask = stateMask;
  // LVITEM has one non-const text pointer for both reading and writing; inserting and setting only
  // read through it.
  record.pszText = const_cast<LPTSTR>(text);
  record.iImage = image;
  record.lParam = lParam;
  return record;
}

}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  platform::user::RegisterStandardControls();
  return CWnd::Create(WC_LISTVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  // The type is also the index into m_pImageLists, so it has to be checked before the array is
  // touched.
  if (nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE) return nullptr;
  auto old = reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                  reinterpret_cast<LPARAM>(pImageList->GetSafeHandle())));
  CImageList*& slot = m_pImageLists[nImageListType];
  // The remembered object is returned only if its handle is the one the control just gave up. If
  // the list was changed by a direct message, the result is null instead of an object that no
  // longer matches.
  CImageList* previous = slot && old && slot->GetSafeHandle() == old ? slot : nullptr;
  slot = pImageList;
  return previous;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
  if (nImageListType < LVSIL_NORMAL || nImageListType > LVSIL_STATE) return nullptr;
  auto current = reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType)));
  CImageList* slot = m_pImageLists[nImageListType];
  return slot && current && slot->GetSafeHandle() == current ? slot : nullptr;
}

CSize CListCtrl::SetIconSpacing(int cx, int cy) {
  // The old spacing comes back packed in one value, width in the low word and height in the high
  // word.
  const auto old = static_cast<DWORD>(SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy)));
  return CSize(LOWORD(old), HIWORD(old));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem) {
  LVCOLUMN column{};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.fmt = nFormat;
  column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
  // With -1 the mask bit stays off, so the control ignores cx instead of taking -1 as a width. The
  // subitem below works the same way.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask,
                          int nImage, LPARAM lParam) {
  // Subitem 0 is the item itself; the control refuses to insert with any other, so text for
  // further columns has to be set afterwards.
  LVITEM item = ItemOf(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
  return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage,
                        UINT nState, UINT nStateMask, LPARAM lParam) {
  LVITEM item = ItemOf(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
  return SetItem(&item);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  if (!lpszText || nLen <= 0) return 0;
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  item.cchTextMax = nLen;
  // Ended in advance, so the buffer reads as an empty string even if the control copies nothing.
  lpszText[0] = L'\0';
  return static_cast<int>(
      SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grows the buffer until the text fits with room to spare.
  CString text;
  for (int room = 256;; room *= 2) {
    const int copied = GetItemText(nItem, nSubItem, text.GetBuffer(room), room);
    text.ReleaseBuffer(copied);
    // A count of room - 1 may mean the text was cut. With room 256, 254 characters are returned at
    // once, while 255 cause another try with 512.
    if (copied < room - 1) return text;
  }
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPTSTR>(lpszText);
  return static_cast<BOOL>(
      SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A failed lookup and a stored value of 0 look the same to the caller.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  // The mask names only the parameter, so the null text and zero state passed along leave those
  // fields of the item alone.
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM item{};
  item.state = nState;
  // Only the bits set in the mask change; the item's other state bits keep their values.
  item.stateMask = nMask;
  return SetItemState(nItem, &item);
}

BOOL CListCtrl::GetCheck(int nItem) const {
  // The whole state image field is compared, so an item with no state image counts as unchecked
  // too.
  return GetItemState(nItem, LVIS_STATEIMAGEMASK) == kStateChecked;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL bCheck) {
  // The mask covers the whole field, so the new image number replaces the old one instead of
  // mixing with its bits.
  return SetItemState(nItem, bCheck ? kStateChecked : kStateUnchecked, LVIS_STATEIMAGEMASK);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  return PositionOf(GetNextItem(-1, LVNI_SELECTED));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  if (!pos) return -1;
  const int index = IndexOf(pos);
  // The next item is looked up before this one is returned, so the caller may deselect the
  // returned item without losing its place. Inserting or deleting items during the walk shifts the
  // indexes that pos stands for.
  pos = PositionOf(GetNextItem(index, LVNI_SELECTED));
  return index;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (!lpRect) return FALSE;
  // The message reads which part of the item is wanted from the left field, then overwrites the
  // whole rectangle with the answer.
  lpRect->left = static_cast<LONG>(nCode);
  return static_cast<BOOL>(
      SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  const int item = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return item;
}
