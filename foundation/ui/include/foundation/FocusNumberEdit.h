// CFocusNumberEdit: a number box that shows its unit ("cm", "kg", "M") after
// the number while it does not have the focus and hides it while the user
// edits.
#pragma once

#include "foundation/NumberEdit.h"

class CFocusNumberEdit : public CNumberEdit {
  DECLARE_DYNAMIC(CFocusNumberEdit)

 public:
  explicit CFocusNumberEdit(GetBkDCProc proc);
  ~CFocusNumberEdit() override;

  CString m_strUnit;

 protected:
  // The text with every character of the unit taken out.
  CString WithoutUnit(CString text) const;

  afx_msg void OnSetFocusReflect();
  afx_msg void OnKillFocusReflect();
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
