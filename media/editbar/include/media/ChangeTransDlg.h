// CChangeTransDlg: the slim, partly see-through pop-up with one slider that
// the picture-edit bar opens beside itself to set a photo's opacity. Every
// slider move is posted to the parent as UWM_SLIDER_POS (wParam 0, lParam
// the position 0-100).
#pragma once

#include "foundation/CusSliderCtrl.h"
#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

class CChangeTransDlg : public CDialog {
  DECLARE_DYNAMIC(CChangeTransDlg)

 public:
  enum { IDD = 175 };
  enum { IDC_TRANS_SLIDER = 1034, IDC_TRANS_PERCENT = 1035 };

  // Template 175; the slider has no background callback; text "100%".
  explicit CChangeTransDlg(CWnd* pParent = nullptr);
  ~CChangeTransDlg() override;

  CCusSliderCtrl m_slider;             // control 1034
  CString m_strPercent;                // "100%" until the slider moves
  RECT m_rcPercent = {0, 0, 0, 0};     // repainted on every move
  Gdiplus::Image* m_pBkImage = nullptr;  // "TransDlgBkImg.png", owned

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
