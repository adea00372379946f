/*
 * Shows a picture over an optional background picture on a paper-coloured ground, with an optional
 * image tooltip. The pictures come from the constructor's paths or from SetItem, the control
 * deletes them, and OnPaint composes the layers in a CPaintBuffer. The tooltip needs the window,
 * so SetTipImage comes after creation, and PreTranslateMessage feeds it mouse moves.
 */
#include "foundation/ImgCtrl.h"

#include "PaintBuffer.h"
#include "Pictures.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CImgCtrl, CWnd)

using pictures::DeleteQuietly;

namespace {

// The paper the pictures lie on.
constexpr COLORREF kPaper = RGB(252, 249, 238);

// A Bitmap whose file failed to load is still a non-null object, so its status is asked too.
bool Good(Gdiplus::Image* picture) {
  return picture && picture->GetLastStatus() == Gdiplus::Ok;
}

}  // namespace

BEGIN_MESSAGE_MAP(CImgCtrl, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CImgCtrl::CImgCtrl(LPCTSTR bkImagePath, LPCTSTR imagePath) {
  if (bkImagePath) m_pBkImage = new Gdiplus::Bitmap(bkImagePath);
  if (imagePath) m_pImage = new Gdiplus::Bitmap(imagePath);
}

CImgCtrl::~CImgCtrl() {
  DeleteQuietly(m_pBkImage);
  DeleteQuietly(m_pImage);
  if (m_tip.GetSafeHwnd()) m_tip.DestroyWindow();
}

// Takes ownership of the picture, which must be heap-allocated and not the one already held, since
// that one is deleted first. Stretching is switched on, so OnPaint leaves x and y aside.
void CImgCtrl::SetItem(Gdiplus::Image* picture, int x, int y) {
  DeleteQuietly(m_pImage);
  m_pImage = picture;
  m_nX = x;
  m_nY = y;
  m_bStretch = TRUE;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CImgCtrl::SetTipImage(LPCTSTR path) {
  if (m_tip.GetSafeHwnd() || !GetSafeHwnd()) return;
  if (!m_tip.Create(this, TTS_ALWAYSTIP)) return;
  m_tip.Activate(TRUE);
  m_tip.SetImage(path);
  m_tip.AddTool(this, L"tip");
}

BOOL CImgCtrl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg && pMsg->message == WM_MOUSEMOVE && m_tip.GetSafeHwnd()) m_tip.RelayEvent(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

int CImgCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  return 0;
}

void CImgCtrl::OnPaint() {
  CPaintBuffer buffer(this);
  CDC& memory = buffer.Memory();
  const CRect& client = buffer.Client();
  memory.FillSolidRect(&client, kPaper);
  {
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    if (Good(m_pBkImage))
      graphics.DrawImage(m_pBkImage, 0, 0, static_cast<INT>(client.right),
                         static_cast<INT>(client.bottom));
    if (Good(m_pImage)) {
      // Stretched, the picture keeps a one-pixel margin: a client width of 100 gives x 1 and width
      // 98.
      if (m_bStretch)
        graphics.DrawImage(m_pImage, 1, 1, static_cast<INT>(client.right - 2),
                           static_cast<INT>(client.bottom - 2));
      else
        graphics.DrawImage(m_pImage, m_nX, m_nY, static_cast<INT>(m_pImage->GetWidth()),
                           static_cast<INT>(m_pImage->GetHeight()));
    }
  }
}

BOOL CImgCtrl::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}
