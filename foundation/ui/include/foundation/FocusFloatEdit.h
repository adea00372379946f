// CFocusFloatEdit: a unit box for values of up to two integer digits and one
// decimal (a weight such as 12.5); it filters keys by where they would land
// and writes the value in its unit's form when left.
#pragma once

#include "foundation/FocusNumberEdit.h"

class CFocusFloatEdit : public CFocusNumberEdit {
  DECLARE_DYNAMIC(CFocusFloatEdit)

 public:
  explicit CFocusFloatEdit(GetBkDCProc proc);
  ~CFocusFloatEdit() override;

 protected:
  // Pasted text goes through the key filter character by character.
  void PasteText(const CString& text) override;
  // What a typed character does at the current text, selection and caret.
  enum { kDrop, kAccept, kReplace };
  int FilterKey(UINT nChar);

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocusReflect();
  DECLARE_MESSAGE_MAP()
};
