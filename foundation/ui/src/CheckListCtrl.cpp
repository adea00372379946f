#include "foundation/CheckListCtrl.h"

IMPLEMENT_DYNAMIC(CCheckListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CCheckListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CCheckListCtrl::OnCustomDraw)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CCheckListCtrl::OnItemChanged)
END_MESSAGE_MAP()

namespace {
// The state image of a ticked check box.
constexpr UINT kCheckedState = 0x2000;
}  // namespace

void CCheckListCtrl::OnCustomDraw(NMHDR*, LRESULT* pResult) {
  // Rows, check boxes included, are drawn the standard way.
  *pResult = CDRF_DODEFAULT;
}

void CCheckListCtrl::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  // A new item's first state (old state 0) is no change of its check.
  if ((nm->uChanged & LVIF_STATE) && nm->uOldState != 0) {
    if (CWnd* parent = GetParent())
      parent->PostMessage(UWM_LIST_CHECKED, static_cast<WPARAM>(nm->iItem), nm->uNewState & kCheckedState);
  }
  *pResult = 0;
}
