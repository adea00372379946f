/*
 * A borderless dialog that shows one picture on a dark background, sized to the picture and placed
 * beside an anchor window. SetTipImage loads the picture, fits the window and asks for a repaint.
 */
#include "foundation/ToolTipDlg.h"

#include "Pictures.h"
#include "foundation/DialogTemplates.h"
#include "foundation/ZoomOutMiniPic.h"

BEGIN_MESSAGE_MAP(CToolTipDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CToolTipDlg::CToolTipDlg(UINT nIDTemplate, CWnd* parent) : CDialog(nIDTemplate, parent) {
  EnsurePopupDialogTemplate(nIDTemplate);
}

CToolTipDlg::~CToolTipDlg() { delete m_pImage; }

BOOL CToolTipDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  // Must come before CDialog::Create, which looks the template up by this ID.
  EnsurePopupDialogTemplate(nIDTemplate);
  return CDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CToolTipDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  return TRUE;
}

// Without a window the picture is only stored; OnInitDialog does not fit it later.
void CToolTipDlg::SetTipImage(std::wstring path) {
  delete m_pImage;
  m_pImage = pictures::LoadPicture(path);
  FitToImage();
  if (m_hWnd) Invalidate(FALSE);
}

void CToolTipDlg::FitToImage() {
  if (!m_pImage || !m_hWnd) return;
  const SIZE size = CZoomOutMiniPic::FitSize(static_cast<int>(m_pImage->GetWidth()),
                                            static_cast<int>(m_pImage->GetHeight()));
  // In anchor coordinates, ending at its left edge: a fitted size of 200 by 150 gives x -200 to 0
  // and y 50 to 200.
  CRect rc(-size.cx, 50, 0, 50 + size.cy);
  if (m_pAnchorWnd && m_pAnchorWnd->GetSafeHwnd()) m_pAnchorWnd->ClientToScreen(&rc);
  MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

void CToolTipDlg::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(50, 50, 50));
  if (m_pImage) {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.DrawImage(m_pImage, Gdiplus::Rect(rc.left + 2, rc.top + 2, rc.Width() - 4, rc.Height() - 4));
  }
}
