// CTranparentWndLoader: the window that carries the login page and the
// registration page while the program starts, before any main window exists.
// It shows a skin picture with per-pixel transparency as a layered window and
// hosts one dialog lying exactly over it that holds every control. The
// hosted dialog decides what happens next by setting the application state
// and posting WM_CLOSE to the host, which then ends its modal loop.
#pragma once

#include <string>

#include "gdiplus/GdiPlus.h"
#include "mfc/Dialog.h"

#define IDD_TRANPARENTWNDLOADER 161

class CTranparentWndLoader : public CDialog {
  DECLARE_DYNAMIC(CTranparentWndLoader)

 public:
  enum { kModeRegister = 0, kModeLogin = 1 };

  // mode 1 hosts the login dialog, 0 the registration page.
  explicit CTranparentWndLoader(int mode);
  ~CTranparentWndLoader() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  // The skin picture's full path; set by the creator before DoModal.
  std::wstring m_strBkImagePath;

  // Makes the dialog a host carries (created modeless over the host) in
  // place of the login and registration pages; null restores them. Tests
  // host pages of their own through it.
  typedef CDialog* (*HostedDialogFactory)(int mode, CWnd* host);
  static void SetHostedDialogFactory(HostedDialogFactory factory);

  int GetMode() const { return m_nMode; }
  CDialog* GetHostedDialog() const { return m_pHostedDlg; }
  Gdiplus::Image* GetSkinImage() const { return m_pSkinImage; }

 protected:
  // Pushes the skin picture to the layered window once.
  void PaintLayered();
  // Lays the hosted dialog exactly over the host.
  void PlaceHostedDialog();

  afx_msg void OnMove(int x, int y);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  Gdiplus::Image* m_pSkinImage = nullptr;  // owned
  int m_nMode;
  CDialog* m_pHostedDlg = nullptr;         // owned
};
