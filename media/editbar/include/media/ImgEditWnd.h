// CImgEditWnd: the small floating tool bar that the edit canvas shows under
// the selected photo object. Its buttons ask the canvas to rotate, mirror,
// zoom, crop or delete the photo (UWM_IMAGE_EDITED with the button's id);
// one opens the effect menu (command 1030 to the canvas), another the
// transparency pop-up, whose moves come back as UWM_IMAGE_EDITED 10871 with
// the percent.
#pragma once

#include <vector>

#include "foundation/ImageButton.h"
#include "foundation/LayoutDescriptions.h"
#include "media/ChangeTransDlg.h"
#include "mfc/Afx.h"

namespace Gdiplus {
class Bitmap;
}

class CImgEditWnd : public CDialog {
  DECLARE_DYNAMIC(CImgEditWnd)

 public:
  enum { IDD = 174 };
  enum {
    IDC_IMGEDIT_ROTATE = 10865,
    IDC_IMGEDIT_HFLIP = 10866,
    IDC_IMGEDIT_VFLIP = 10867,
    IDC_IMGEDIT_ZOOMIN = 10868,
    IDC_IMGEDIT_ZOOMOUT = 10869,
    IDC_IMGEDIT_EFFECT = 10870,
    IDC_IMGEDIT_TRANS = 10871,
    IDC_IMGEDIT_CROP = 10872,
    IDC_IMGEDIT_DELETE = 10873,
    IDC_IMGEDIT_SPARE = 10874,
  };
  // The effect menu's one item, black and white.
  enum { ID_IMGEDIT_BLACKWHITE = 1030 };

  explicit CImgEditWnd(CWnd* pParent = nullptr);
  ~CImgEditWnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  LayoutWndList m_wndItems;
  LayoutPhotoList m_photoItems;
  LayoutCtrlList m_ctrlItems;
  std::vector<CImageButton*> m_buttons;  // owned
  int m_nTransparency = 100;             // percent, set by the canvas
  BOOL m_bBlackWhite = FALSE;            // set by the canvas
  CChangeTransDlg m_transDlg;            // window made on first use
  Gdiplus::Bitmap* m_pBkImage = nullptr; // the first picture item, owned
  CDC m_memDC;                           // the picture, for the buttons' backgrounds
  CBitmap m_memBitmap;

 protected:
  BOOL OnInitDialog() override;
  void LoadLayout();
  void FreeLayout();
  void HideTransDlg();
  void PlaceTransDlg();
  void ShowEffectMenu();
  // The canvas the bar works for.
  CWnd* Receiver();
  static CDC* GetBkDC(CWnd* owner);

  afx_msg void OnButton(UINT nID);
  afx_msg LRESULT OnSliderPos(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bPlacing = FALSE;  // the pop-up is being placed
};
