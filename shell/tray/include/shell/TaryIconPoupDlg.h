// CTaryIconPoupDlg: the tray's notice window, a small window for the bottom
// right corner of the screen that shows one picture (named by a file path)
// and the image buttons of its layout ("Frame.xml", prefix
// "TaryIconPoupDlg_"). The tray window makes it modeless from dialog
// template 107, slides it up from below the screen's bottom edge and keeps it
// topmost; a new notice replaces it. A hide that comes from its owner being
// minimised or closed leaves it shown.
#pragma once

#include <vector>

#include "mfc/Afx.h"

class CImageButton;

// The notice's dialog template and its tip button.
#ifndef IDD_TRAYICON_POPUP
#define IDD_TRAYICON_POPUP 107
#endif
#ifndef IDC_TRAY_POPUP_TIP
#define IDC_TRAY_POPUP_TIP 11140
#endif

class CTaryIconPoupDlg : public CDialog {
 public:
  // The tray window passes the desktop window as parent.
  CTaryIconPoupDlg(CWnd* pParent, CString strPicturePath);
  ~CTaryIconPoupDlg() override;  // deletes the tip button

  // Window text "我的托盘", 280 × 200 at (R − 280, B − 260) of the desktop's
  // client area, the layout's buttons. TRUE.
  BOOL OnInitDialog() override;

  CString m_strPicturePath;               // the picture shown
  CImageButton* m_pTipButton = nullptr;   // the layout button 11140, or null

 protected:
  // The picture, stretched over the client area through an off-screen
  // bitmap, loaded for each paint.
  afx_msg void OnPaint();
  // A hide because the owner closes or is minimised is ignored.
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  // The tip button (a close button) puts the notice away until the next.
  afx_msg void OnTipClicked();
  void OnOK() override {}
  void OnCancel() override {}
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CImageButton*> m_arrButtons;  // every layout button, the tip button among them
};
