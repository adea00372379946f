// CCheckListCtrl: a list view with check boxes that tells its parent of
// every check change by UWM_LIST_CHECKED (item, new state & 0x2000).
#pragma once

#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CCheckListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CCheckListCtrl)

 public:
  CCheckListCtrl() = default;

 protected:
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
