// CImgClipDlg: the modal photo crop dialog. The caller sets the picture, the
// starting rectangle in picture pixels and the width / height ratio, calls
// DoModal, and after IDOK reads the chosen rectangle through the canvas
// (m_pClipWnd->GetClipRect).
#pragma once

#include "foundation/ImageButton.h"
#include "media/ImgClipWnd.h"
#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

class CImgClipDlg : public CDialog {
  DECLARE_DYNAMIC(CImgClipDlg)

 public:
  enum { IDD = 159 };
  enum { IDC_CLIP_OK = 10580, IDC_CLIP_CANCEL = 10581, IDC_CLIP_WND = 10582 };
  // The dialog's size before it centres itself.
  enum { DLG_WIDTH = 642, DLG_HEIGHT = 551 };

  explicit CImgClipDlg(CWnd* pParent = nullptr);
  ~CImgClipDlg() override;

  CImgClipWnd* m_pClipWnd = nullptr;       // made on WM_INITDIALOG, owned
  Gdiplus::Image* m_pImage = nullptr;      // the picture to crop, not owned
  RECT m_rcClip = {0, 0, 0, 0};            // starting rectangle, picture pixels
  Gdiplus::Image* m_pBkImage = nullptr;    // the skin background, owned
  float m_fRatio = 0;                      // width / height; the caller sets it
  CImageButton m_btnOK;                    // control 10580
  CImageButton m_btnCancel;                // control 10581

 protected:
  BOOL OnInitDialog() override;
  void LoadLayout();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnOK10580();
  afx_msg void OnCancel10581();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The background as the buttons copy it from under themselves.
  static CDC* GetBkDC(CWnd* owner);
  CDC m_memDC;
  CBitmap m_memBitmap;
};
