// CTransparentDlg: a pop-up panel shaped by a PNG picture and filled with a
// copy of its owner's background; it hands the pick of the picture strip it
// holds to its owner.
#pragma once

#include <string>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"

// The empty pop-up templates the panel is made from.
#define IDD_TRANSPARENT_POPUP 157
#define IDD_TRANSPARENT_BASE 103

class CTransparentDlg : public CDialog {
  DECLARE_DYNAMIC(CTransparentDlg)

 public:
  // owner is owner and parent; proc gives the owner's memory DC.
  explicit CTransparentDlg(CWnd* owner, GetBkDCProc proc = nullptr);
  ~CTransparentDlg() override;

  // The panel's rectangle (owner's client coordinates) and its PNG.
  void SetBkImage(RECT rc, std::wstring path);
  // Moves the panel to the owner's top-left corner plus (dx, dy).
  void MoveBy(int dx, int dy);
  BOOL OnInitDialog() override;

  RECT m_rcTarget = {0, 0, 0, 0};
  GetBkDCProc m_pfnGetBkDC = nullptr;
  CWnd* m_pOwner = nullptr;
  std::wstring m_strBkPath;
  CDC m_memDC;

 protected:
  CBitmap m_memBitmap;
  CBitmap* m_pOldBitmap = nullptr;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnPopupResult(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
