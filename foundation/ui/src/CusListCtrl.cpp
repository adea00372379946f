/*
 * A list control that draws its items itself as thumbnails with a frame and a centred label.
 * Custom draw asks for a notice per item and hands each to DrawGridItem, while item changes are
 * posted to the parent with the count of selected items. The flag m_bAllSelected links selection
 * and painting: SelectAllItems sets it, and painting an unselected item clears it.
 */
#include "foundation/CusListCtrl.h"

IMPLEMENT_DYNAMIC(CCusListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CCusListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CCusListCtrl::OnCustomDraw)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CCusListCtrl::OnItemChanged)
END_MESSAGE_MAP()

namespace {
constexpr int kThumbWidth = 120;
constexpr int kThumbHeight = 90;
}  // namespace

void CCusListCtrl::SelectAllItems() {
  // With the flag still set a repeated call would change nothing, so it ends here.
  if ((GetStyle() & LVS_SINGLESEL) || m_bAllSelected) return;
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    LVITEM item{};
    item.mask = LVIF_STATE;
    item.iItem = i;
    item.stateMask = static_cast<UINT>(-1);
    GetItem(&item);
    item.state |= LVIS_SELECTED;
    // Narrowed from all bits to one, so that SetItem writes the selection and leaves the item's
    // other states as they are.
    item.stateMask = LVIS_SELECTED;
    SetItem(&item);
  }
  m_bAllSelected = TRUE;
  Invalidate();
}

void CCusListCtrl::DrawGridItem(CDC* dc, int index) {
  LVITEM item{};
  item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = index;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  GetItem(&item);
  const BOOL selected = (item.state & LVIS_SELECTED) != 0;

  CRect icon;
  GetItemRect(index, &icon, LVIR_ICON);
  // An item whose lParam is 0 gets no picture, but still its frame and label.
  if (item.lParam != 0) {
    if (CImageList* images = GetImageList(LVSIL_NORMAL))
      images->Draw(dc, item.iImage,
                   CPoint(icon.left + (icon.Width() - kThumbWidth) / 2,
                          icon.top + (icon.Height() - kThumbHeight) / 2),
                   ILD_NORMAL);
  }

  CPen pen(PS_SOLID, 1, selected ? RGB(0, 0, 255) : RGB(200, 200, 200));
  CPen* oldPen = dc->SelectObject(&pen);
  // The hollow brush keeps Rectangle from filling over the picture just drawn.
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  dc->Rectangle(icon.left + 5, icon.top, icon.right - 5, icon.bottom);
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
  if (!selected) m_bAllSelected = FALSE;

  CRect label;
  GetItemRect(index, &label, LVIR_LABEL);
  CRect textRect(label.left + 3, label.top, label.right, label.bottom + 60);
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(GetItemText(index, 0), &textRect, DT_CENTER | DT_VCENTER);
}

void CCusListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  switch (cd->nmcd.dwDrawStage) {
    // Without this answer the list would send no per-item stage, and DrawGridItem would not run.
    case CDDS_PREPAINT: *pResult = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: {
      CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
      DrawGridItem(dc, static_cast<int>(cd->nmcd.dwItemSpec));
      *pResult = CDRF_SKIPDEFAULT;
      return;
    }
    default: *pResult = CDRF_SKIPDEFAULT; return;
  }
}

void CCusListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult) {
  // Posted, so the parent handles it after the change is complete; selecting many items posts one
  // message per changed item.
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_LIST_CHECKED, GetSelectedCount(), 0);
  *pResult = 0;
}
