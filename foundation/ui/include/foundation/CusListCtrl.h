// CCusListCtrl: the thumbnail grid of the picture import. It paints its
// items itself (a 120 x 90 picture centred in the icon cell, a frame and the
// label) and tells its parent the number of selected items after every
// change by UWM_LIST_CHECKED (count, 0).
#pragma once

#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CCusListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CCusListCtrl)

 public:
  CCusListCtrl() = default;

  // Selects every item of a multiple-selection grid once.
  void SelectAllItems();
  BOOL IsAllSelected() const { return m_bAllSelected; }

 protected:
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawGridItem(CDC* dc, int item);

  BOOL m_bAllSelected = FALSE;
};
