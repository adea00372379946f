// CToolTipDlg: a borderless pop-up that shows a picture, scaled to fit within
// 400 × 300, to the left of an anchor window.
#pragma once

#include <string>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

class CToolTipDlg : public CDialog {
 public:
  // nIDTemplate: the owner's pop-up template (an empty one is registered
  // when the program has none under that number).
  explicit CToolTipDlg(UINT nIDTemplate, CWnd* parent = nullptr);
  ~CToolTipDlg() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL OnInitDialog() override;

  // Replaces the picture and re-places the pop-up; a picture that cannot be
  // read leaves it empty (dark grey) and where it was.
  void SetTipImage(std::wstring path);
  // Sizes the pop-up to the picture and puts its right edge on the anchor's
  // client left edge, 50 pixels below the anchor's client top.
  void FitToImage();

  Gdiplus::Image* m_pImage = nullptr;
  CWnd* m_pAnchorWnd = nullptr;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
