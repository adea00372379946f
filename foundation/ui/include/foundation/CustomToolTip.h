// CCustomToolTip: a tool tip with its own font that paints one centred text
// line on a pink background.
#pragma once

#include <string>

#include "mfc/Afx.h"

class CCustomToolTip : public CToolTipCtrl {
 public:
  CCustomToolTip();
  ~CCustomToolTip() override;

  // Keeps the text and widens the tip's margins (right 80, bottom 10).
  void SetTipText(std::wstring text);
  const std::wstring& GetTipText() const { return m_strText; }

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  std::wstring m_strText;
  CFont m_font;
};
