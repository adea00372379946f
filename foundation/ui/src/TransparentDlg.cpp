/*
 * Shows a pop-up cut to the shape of a picture, painted over a copy of its owner's background.
 * SetBkImage has to run before the dialog is created, because OnInitDialog reads the rectangle and
 * path once and composes everything into m_memDC. From then on OnPaint only copies that bitmap. A
 * press on the dialog drags it, and a pop-up result is handed on to the owner.
 */
#include "foundation/TransparentDlg.h"

#include "foundation/DialogTemplates.h"
#include "foundation/PngRngWnd.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CTransparentDlg, CDialog)

BEGIN_MESSAGE_MAP(CTransparentDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(UWM_POPUP_RESULT, &CTransparentDlg::OnPopupResult)
END_MESSAGE_MAP()

CTransparentDlg::CTransparentDlg(CWnd* owner, GetBkDCProc proc)
    : CDialog(IDD_TRANSPARENT_BASE, owner), m_pfnGetBkDC(proc), m_pOwner(owner) {
  EnsurePopupDialogTemplate(IDD_TRANSPARENT_BASE);
  EnsurePopupDialogTemplate(IDD_TRANSPARENT_POPUP);
}

CTransparentDlg::~CTransparentDlg() {
  // GDI does not delete a bitmap that is still selected, so the old one goes back before the
  // members are destroyed.
  if (m_memDC.GetSafeHdc() && m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
}

void CTransparentDlg::SetBkImage(RECT rc, std::wstring path) {
  m_rcTarget = rc;
  m_strBkPath = std::move(path);
}

// The offset counts from the owner's top left corner, not from the dialog's present place, so
// repeating a call moves nothing. With the owner at (100, 50), MoveBy(10, 20) puts the dialog at
// (110, 70).
void CTransparentDlg::MoveBy(int dx, int dy) {
  if (!GetSafeHwnd() || !m_pOwner || !m_pOwner->GetSafeHwnd()) return;
  RECT owner;
  m_pOwner->GetWindowRect(&owner);
  RECT self;
  GetWindowRect(&self);
  MoveWindow(owner.left + dx, owner.top + dy, self.right - self.left, self.bottom - self.top,
             TRUE);
}

BOOL CTransparentDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  // FALSE only tells the dialog manager not to set the focus. The dialog still opens, but without
  // a memory DC OnPaint draws nothing.
  if (!m_pOwner) return FALSE;

  const int width = m_rcTarget.right - m_rcTarget.left;
  const int height = m_rcTarget.bottom - m_rcTarget.top;
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  m_memBitmap.CreateCompatibleBitmap(&dc, width, height);
  m_pOldBitmap = m_memDC.SelectObject(&m_memBitmap);
  // White remains wherever neither the owner's background nor the picture covers it.
  m_memDC.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
  if (m_pfnGetBkDC) {
    CDC* background = m_pfnGetBkDC(m_pOwner);
    if (background && background->GetSafeHdc())
      m_memDC.BitBlt(0, 0, width, height, background, m_rcTarget.left + 1, m_rcTarget.top + 1,
                     SRCCOPY);
  }
  Gdiplus::Bitmap* picture = nullptr;
  if (!m_strBkPath.empty()) {
    picture = new Gdiplus::Bitmap(m_strBkPath.c_str());
    if (picture->GetLastStatus() == Gdiplus::Ok) {
      Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
      graphics.DrawImage(picture, 0, 0, width, height);
    }
  }

  // The rectangle is in the owner's client coordinates.
  RECT where = m_rcTarget;
  m_pOwner->ClientToScreen(&where);
  MoveWindow(where.left, where.top, width, height, TRUE);

  if (picture && picture->GetLastStatus() == Gdiplus::Ok) {
    // Once SetWindowRgn succeeds the system owns the region, so it must not be deleted here.
    if (HRGN region = MakeAlphaRegionHandle(picture)) SetWindowRgn(region, TRUE);
  }
  delete picture;
  return TRUE;
}

void CTransparentDlg::OnPaint() {
  CPaintDC dc(this);
  if (!m_memDC.GetSafeHdc()) return;
  RECT client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.right, client.bottom, &m_memDC, 0, 0, SRCCOPY);
}

BOOL CTransparentDlg::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CTransparentDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CDialog::OnLButtonDown(nFlags, point);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

LRESULT CTransparentDlg::OnPopupResult(WPARAM wParam, LPARAM lParam) {
  if (!m_pOwner) return 0;
  // Hidden first, because SendMessage returns only when the owner has finished with the result,
  // and the pop-up would stay on screen until then.
  ShowWindow(SW_HIDE);
  if (m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(UWM_POPUP_RESULT, wParam, lParam);
  return 0;
}
