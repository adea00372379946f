// CNumberEdit: a transparent edit that takes digits only (typed or pasted),
// can keep its value inside a range as the user types, and tells its parent
// after every change (UWM_NUMBER_CHANGED).
#pragma once

#include "foundation/TransparentEdit.h"
#include "foundation/UserMessages.h"

class CNumberEdit : public CTransparentEdit {
  DECLARE_DYNAMIC(CNumberEdit)

 public:
  explicit CNumberEdit(GetBkDCProc proc = nullptr);
  ~CNumberEdit() override;

  int m_nMin = 0;          // smallest value kept when the range check is on
  int m_nMax = 0;          // first value above the range
  BOOL m_bRangeCheck = FALSE;

 protected:
  // Pasted text always goes through PasteText: digits only.
  BOOL FiltersPaste() const override { return TRUE; }

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChange();
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
