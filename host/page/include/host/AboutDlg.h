// CAboutDlg: the program's About box. A layered window drawn from its skin
// picture: what the program is, its version, a link to the program's page and
// two buttons (Close and OK) that both end it. The application runs it
// modally with the modal flag set.
#pragma once

#include "gdiplus/GdiPlus.h"
#include "mfc/Bitmap.h"
#include "mfc/DC.h"
#include "mfc/Dialog.h"
#include "mfc/ToolTipCtrl.h"

#define IDD_ABOUTBOX 100

// Copies a device-dependent bitmap into a new 32-bit bottom-up DIB section of
// the same size, deletes the source and returns the section (null when the
// source is not a bitmap). The layered windows (the About box, the start-up
// host) draw into such sections.
HBITMAP BitmapToDIBSection(HBITMAP bitmap);

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The page the link opens: a page of the program's own Res/ folder.
  static CString GetLinkTarget();

  // The active button's mouse state and which button it is.
  enum { kStateNormal = 0, kStateHover = 1, kStatePressed = 2 };
  enum { kButtonNone = 0, kButtonClose = 1, kButtonOK = 2 };

  CBitmap m_bitmap;                          // the window's 32-bit DIB section
  Gdiplus::Image* m_pBkImage = nullptr;      // the background picture, owned
  CDC m_memDC;
  CDC* m_pScreenDC = nullptr;                // owned
  int m_nMouseState = kStateNormal;
  int m_nActiveButton = kButtonNone;
  int m_rcClose[4] = {0, 0, 0, 0};           // x, y, width, height
  int m_rcOK[4] = {0, 0, 0, 0};
  float m_rcLink[4] = {25.0f, 195.0f, 120.0f, 30.0f};
  CString m_strCloseImages[4];               // hover, pressed, normal, disabled
  CString m_strOKImages[4];
  CString m_strTexts[3];                     // string 495, 496 + version, 497
  float m_ptTexts[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  CToolTipCtrl m_toolTip;
  BOOL m_bLinkHover = FALSE;
  HMODULE m_hUser32 = nullptr;

 protected:
  // Draws the whole window into the DIB section and pushes it.
  void Redraw();
  // Which button lies under a client point (kButtonNone for none).
  int ButtonAt(CPoint point) const;
  BOOL IsOverLink(CPoint point) const;
  void FreeResources();

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bTracking = FALSE;  // a leave notice is asked for
};
