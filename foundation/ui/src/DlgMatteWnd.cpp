/*
 * Shows a black window with rounded corners at a given opacity, from which a rectangle can be cut.
 * The shape is the window region: OnSize sets the whole rounded one, and UWM_MATTE_HOLE sets it
 * again with a hole. Chosen key and mouse messages for the matte are redirected to m_hTargetWnd
 * before they are dispatched.
 */
#include "foundation/DlgMatteWnd.h"

#include "foundation/Tools.h"

namespace {
constexpr int kCorner = 16;
constexpr UINT kMouseHWheel = 0x020E;

bool IsForwardedInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case kMouseHWheel:
      return true;
    default:
      return false;
  }
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgMatteWnd, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(UWM_MATTE_HOLE, &CDlgMatteWnd::OnMatteHole)
END_MESSAGE_MAP()

CDlgMatteWnd::CDlgMatteWnd(CWnd* parent, int opacityPercent)
    : CDialog(IDD_DLGMATTE, parent), m_nOpacityPercent(opacityPercent) {
  EnsurePopupDialogTemplate(IDD_DLGMATTE);
}

CDlgMatteWnd::~CDlgMatteWnd() = default;

BOOL CDlgMatteWnd::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  EnsurePopupDialogTemplate(nIDTemplate);
  return CDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CDlgMatteWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  CTools::SetWndAlpha(m_hWnd, m_nOpacityPercent);
  return TRUE;
}

BOOL CDlgMatteWnd::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  CBitmap bitmap;
  if (mem.CreateCompatibleDC(pDC) && bitmap.CreateCompatibleBitmap(pDC, rc.Width(), rc.Height())) {
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(&rc, RGB(0, 0, 0));
    pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap is destroyed before mem, and GDI does not delete a bitmap still selected into a
    // DC.
    mem.SelectObject(old);
  } else {
    pDC->FillSolidRect(&rc, RGB(0, 0, 0));
  }
  return TRUE;
}

// The region set here has no hole, so UWM_MATTE_HOLE must be sent again after a size change.
void CDlgMatteWnd::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  HRGN round = ::CreateRoundRectRgn(0, 0, cx, cy, kCorner, kCorner);
  ::SetWindowRgn(m_hWnd, round, TRUE);
}

// The first parameter packs left and top, the second width and height: 20, 10 and 100, 50 cut out
// x 20-119 and y 10-59. XOR cuts only where the hole overlaps the rounded shape, so the hole must
// lie inside it. The window takes over the combined region, while the hole region is freed here.
LRESULT CDlgMatteWnd::OnMatteHole(WPARAM wParam, LPARAM lParam) {
  const int left = LOWORD(wParam);
  const int top = HIWORD(wParam);
  const int width = LOWORD(lParam);
  const int height = HIWORD(lParam);
  CRect rc;
  GetClientRect(&rc);
  HRGN round = ::CreateRoundRectRgn(0, 0, rc.Width(), rc.Height(), kCorner, kCorner);
  HRGN hole = ::CreateRectRgn(left, top, left + width, top + height);
  ::CombineRgn(round, round, hole, RGN_XOR);
  ::DeleteObject(hole);
  ::SetWindowRgn(m_hWnd, round, TRUE);
  return 0;
}

BOOL CDlgMatteWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->hwnd == m_hWnd && IsForwardedInput(pMsg->message)) {
    // Changing the handle in place makes the message loop dispatch to the target.
    pMsg->hwnd = m_hTargetWnd;
    if (!m_hTargetWnd) return TRUE;  // nowhere to go: dropped
  }
  return CDialog::PreTranslateMessage(pMsg);
}
