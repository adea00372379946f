#include "media/ImgClipWnd.h"

#include <algorithm>
#include <cmath>

#include "gdiplus/GdiPlus.h"

namespace {

// The corner squares: their size, and the half of it that the corners' hit
// areas reach on every side.
constexpr int kCornerSquare = 8;
constexpr int kCornerReach = 4;
// A corner drag never makes a side this short or shorter.
constexpr float kLeastSide = 8.0f;

constexpr Gdiplus::ARGB kBackGrey = 0xFF808080;
constexpr Gdiplus::ARGB kVeil = 0xC8808080;
constexpr Gdiplus::ARGB kCornerBlack = 0xFF000000;
constexpr Gdiplus::ARGB kPictureWhite = 0xFFFFFFFF;

bool IsLeftCorner(int mode) { return mode == 1 || mode == 3; }
bool IsTopCorner(int mode) { return mode == 1 || mode == 2; }

}  // namespace

IMPLEMENT_DYNAMIC(CImgClipWnd, CWnd)

BEGIN_MESSAGE_MAP(CImgClipWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CImgClipWnd::CImgClipWnd() = default;

CImgClipWnd::~CImgClipWnd() {
  if (m_hWnd) DestroyWindow();
  delete m_pFitImage;
  m_pFitImage = nullptr;
  delete m_pBackImage;
  m_pBackImage = nullptr;
}

void CImgClipWnd::SetImage(Gdiplus::Image* pImage, const RECT& rcClip, float fRatio) {
  if (!pImage) return;
  m_pImage = pImage;
  float width = static_cast<float>(rcClip.right - rcClip.left);
  float height = static_cast<float>(rcClip.bottom - rcClip.top);
  float x = static_cast<float>(rcClip.left);
  float y = static_cast<float>(rcClip.top);
  // An empty or inverted starting rectangle has nothing to keep: the whole
  // picture is the start instead.
  if (width <= 0 || height <= 0) {
    x = 0;
    y = 0;
    width = static_cast<float>(pImage->GetWidth());
    height = static_cast<float>(pImage->GetHeight());
  }
  // A ratio that is not positive would collapse the rectangle and divide by
  // zero on every drag: the starting rectangle's own shape is kept instead.
  if (!(fRatio > 0) || !std::isfinite(fRatio)) fRatio = height > 0 ? width / height : 1.0f;
  if (!(fRatio > 0) || !std::isfinite(fRatio)) fRatio = 1.0f;
  m_fRatio = fRatio;
  m_fX = x;
  m_fY = y;
  if (height > 0 && fRatio < width / height)
    width = height * fRatio;
  else
    height = width / fRatio;
  m_fWidth = width;
  m_fHeight = height;
}

void CImgClipWnd::GetClipRect(RECT* pRect) const {
  if (!pRect) return;
  if (!m_pImage || !m_pFitImage || !(m_fZoom > 0)) {
    *pRect = RECT{0, 0, 0, 0};
    return;
  }
  const float x = (m_fX - static_cast<float>(m_nImgLeft)) / m_fZoom;
  const float y = (m_fY - static_cast<float>(m_nImgTop)) / m_fZoom;
  const float w = m_fWidth / m_fZoom;
  const float h = m_fHeight / m_fZoom;
  pRect->left = static_cast<LONG>(std::trunc(x));
  pRect->top = static_cast<LONG>(std::trunc(y));
  pRect->right = static_cast<LONG>(std::trunc(x + w));
  pRect->bottom = static_cast<LONG>(std::trunc(y + h));
}

int CImgClipWnd::HitTest(int x, int y) const {
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  const float cx[4] = {m_fX, m_fX + m_fWidth, m_fX, m_fX + m_fWidth};
  const float cy[4] = {m_fY, m_fY, m_fY + m_fHeight, m_fY + m_fHeight};
  for (int i = 0; i < 4; ++i) {
    if (cx[i] - kCornerReach <= px && px < cx[i] + kCornerReach && cy[i] - kCornerReach <= py &&
        py < cy[i] + kCornerReach)
      return i;
  }
  if (m_fX <= px && px < m_fX + m_fWidth && m_fY <= py && py < m_fY + m_fHeight) return HIT_INSIDE;
  return HIT_OUTSIDE;
}

int CImgClipWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_pImage) FitImage();
  return 0;
}

void CImgClipWnd::FitImage() {
  RECT client;
  GetClientRect(&client);
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  // The picture is fitted into 600 x 450; a smaller canvas takes the place
  // of that box, so the picture is never placed outside the window.
  const int boxWidth = std::max(1, std::min<int>(FIT_WIDTH, clientWidth));
  const int boxHeight = std::max(1, std::min<int>(FIT_HEIGHT, clientHeight));

  const int w = static_cast<int>(m_pImage->GetWidth());
  const int h = static_cast<int>(m_pImage->GetHeight());
  if (w <= 0 || h <= 0) return;  // a picture that cannot be read draws nothing
  m_fZoom = 1.0f;
  int fitWidth = w;
  int fitHeight = h;
  if (w > boxWidth || h > boxHeight) {
    if (static_cast<long long>(w) * boxHeight >= static_cast<long long>(h) * boxWidth) {
      m_fZoom = static_cast<float>(boxWidth) / static_cast<float>(w);
      fitWidth = boxWidth;
      fitHeight = std::max(1, static_cast<int>(static_cast<long long>(h) * boxWidth / w));
    } else {
      m_fZoom = static_cast<float>(boxHeight) / static_cast<float>(h);
      fitWidth = std::max(1, static_cast<int>(static_cast<long long>(w) * boxHeight / h));
      fitHeight = boxHeight;
    }
  }

  delete m_pFitImage;
  m_pFitImage = new Gdiplus::Bitmap(fitWidth, fitHeight, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(m_pFitImage);
    g.DrawImage(m_pImage, 0, 0, fitWidth, fitHeight);
  }

  m_fX *= m_fZoom;
  m_fY *= m_fZoom;
  m_fWidth *= m_fZoom;
  m_fHeight *= m_fZoom;
  m_fX += static_cast<float>((clientWidth - fitWidth) / 2);
  m_fY += static_cast<float>((clientHeight - fitHeight) / 2);
  MakeBackImage();
}

void CImgClipWnd::MakeBackImage() {
  RECT client;
  GetClientRect(&client);
  const int clientWidth = std::max(1, static_cast<int>(client.right - client.left));
  const int clientHeight = std::max(1, static_cast<int>(client.bottom - client.top));
  const int fitWidth = static_cast<int>(m_pFitImage->GetWidth());
  const int fitHeight = static_cast<int>(m_pFitImage->GetHeight());

  delete m_pBackImage;
  m_pBackImage = new Gdiplus::Bitmap(clientWidth, clientHeight, PixelFormat32bppARGB);
  m_nImgLeft = (clientWidth - fitWidth) / 2;
  m_nImgTop = (clientHeight - fitHeight) / 2;
  m_nImgRight = m_nImgLeft + fitWidth;
  m_nImgBottom = m_nImgTop + fitHeight;

  // The selection starts on the picture and no larger than it. Beyond the
  // top-left clamp, a selection hanging over the right or bottom edge is
  // drawn back onto the picture: otherwise every move of it would be taken
  // back and it could never be moved.
  m_fX = std::max(m_fX, static_cast<float>(m_nImgLeft));
  m_fY = std::max(m_fY, static_cast<float>(m_nImgTop));
  m_fWidth = std::min(m_fWidth, static_cast<float>(fitWidth));
  m_fHeight = std::min(m_fHeight, static_cast<float>(fitHeight));
  m_fX = std::min(m_fX, static_cast<float>(m_nImgRight) - m_fWidth);
  m_fY = std::min(m_fY, static_cast<float>(m_nImgBottom) - m_fHeight);

  Gdiplus::Graphics g(m_pBackImage);
  Gdiplus::SolidBrush grey{Gdiplus::Color(kBackGrey)};
  g.FillRectangle(&grey, 0, 0, clientWidth, clientHeight);
  Gdiplus::SolidBrush white{Gdiplus::Color(kPictureWhite)};
  g.FillRectangle(&white, m_nImgLeft, m_nImgTop, fitWidth, fitHeight);
  g.DrawImage(m_pFitImage, m_nImgLeft, m_nImgTop, fitWidth, fitHeight);
  Gdiplus::SolidBrush veil{Gdiplus::Color(kVeil)};
  g.FillRectangle(&veil, m_nImgLeft, m_nImgTop, fitWidth, fitHeight);
}

BOOL CImgClipWnd::OnEraseBkgnd(CDC*) {
  return TRUE;  // painting covers the whole window
}

void CImgClipWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_pBackImage || !m_pFitImage) return;
  RECT client;
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;

  Gdiplus::Bitmap frame(width, height, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&frame);
    g.DrawImage(m_pBackImage, 0, 0);
    // The part under the selection, undimmed.
    g.DrawImage(m_pFitImage, m_fX, m_fY, m_fX - static_cast<float>(m_nImgLeft),
                m_fY - static_cast<float>(m_nImgTop), m_fWidth, m_fHeight, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush black{Gdiplus::Color(kCornerBlack)};
    const float cx[4] = {m_fX, m_fX + m_fWidth, m_fX, m_fX + m_fWidth};
    const float cy[4] = {m_fY, m_fY, m_fY + m_fHeight, m_fY + m_fHeight};
    for (int i = 0; i < 4; ++i)
      g.FillRectangle(&black, cx[i] - kCornerReach, cy[i] - kCornerReach, static_cast<float>(kCornerSquare),
                      static_cast<float>(kCornerSquare));
  }
  Gdiplus::Graphics screen(dc.GetSafeHdc());
  screen.DrawImage(&frame, 0, 0);
}

void CImgClipWnd::SetCursorFor(int hit) {
  LPCWSTR id = IDC_ARROW;
  switch (hit) {
    case 0:
    case 3:
      id = IDC_SIZENWSE;
      break;
    case 1:
    case 2:
      id = IDC_SIZENESW;
      break;
    case 4:
    case 6:
      id = IDC_SIZEWE;
      break;
    case 5:
    case 7:
      id = IDC_SIZENS;
      break;
    case HIT_INSIDE:
      id = IDC_HAND;
      break;
    default:
      break;
  }
  ::SetCursor(::LoadCursorW(nullptr, id));
}

void CImgClipWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  const int hit = HitTest(point.x, point.y);
  SetCursorFor(hit);
  if (hit == HIT_OUTSIDE) {
    // Pressing beside the rectangle drags the whole dialog.
    if (CWnd* parent = GetParent()) {
      POINT screen = point;
      ClientToScreen(&screen);
      parent->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    return;
  }
  m_nDragMode = hit + 1;
  m_nLastX = point.x;
  m_nLastY = point.y;
  SetCapture();
}

void CImgClipWnd::OnMouseMove(UINT nFlags, CPoint point) {
  CWnd::OnMouseMove(nFlags, point);
  if (m_nDragMode == DRAG_NONE) {
    SetCursorFor(HitTest(point.x, point.y));
    return;
  }
  if (point.x == m_nLastX && point.y == m_nLastY) return;
  const int dx = point.x - m_nLastX;
  const int dy = point.y - m_nLastY;
  if (m_nDragMode == DRAG_MOVE) {
    m_nLastX = point.x;
    m_nLastY = point.y;
    MoveStep(dx, dy);
  } else if (m_nDragMode >= 1 && m_nDragMode <= 4) {
    // Small motions add up until both axes moved by a pixel.
    if (std::abs(dx) < 1 || std::abs(dy) < 1) return;
    CornerStep(dx, dy);
    m_nLastX = point.x;
    m_nLastY = point.y;
  } else {
    return;
  }
  Invalidate(FALSE);
  UpdateWindow();
}

void CImgClipWnd::MoveStep(int dx, int dy) {
  auto inside = [this] {
    return m_fX >= static_cast<float>(m_nImgLeft) && m_fX + m_fWidth <= static_cast<float>(m_nImgRight) &&
           m_fY >= static_cast<float>(m_nImgTop) && m_fY + m_fHeight <= static_cast<float>(m_nImgBottom);
  };
  // Each axis on its own: a move that would leave the picture on one axis
  // still moves on the other.
  m_fX += static_cast<float>(dx);
  if (!inside()) m_fX -= static_cast<float>(dx);
  m_fY += static_cast<float>(dy);
  if (!inside()) m_fY -= static_cast<float>(dy);
}

void CImgClipWnd::CornerStep(int dx, int dy) {
  const int mode = m_nDragMode;
  const bool left = IsLeftCorner(mode);
  const bool top = IsTopCorner(mode);
  const float r = m_fRatio;
  const float width = m_fWidth;
  const float height = m_fHeight;
  const float candW = left ? width - static_cast<float>(dx) : width + static_cast<float>(dx);
  const float candH = top ? height - static_cast<float>(dy) : height + static_cast<float>(dy);

  const bool sameSign = (dx > 0) == (dy > 0);
  const bool mainDiagonal = mode == 1 || mode == 4;  // top-left and bottom-right
  const bool along = mainDiagonal ? sameSign : !sameSign;
  bool heightRules;
  if (along)
    // r >= W' / H'; a height that vanishes rules, and the step fails on it.
    heightRules = candH > 0 ? r * candH >= candW : true;
  else
    heightRules = !mainDiagonal;

  float newW, newH;
  if (heightRules) {
    newH = candH;
    const float change = std::fabs(width - candH * r);
    newW = candH > height ? width + change : width - change;
  } else {
    newW = candW;
    const float change = std::fabs(candW / r - height);
    newH = candW > width ? height + change : height - change;
  }
  // The corner opposite the dragged one stays.
  const float newX = left ? m_fX + width - newW : m_fX;
  const float newY = top ? m_fY + height - newH : m_fY;

  if (newW <= kLeastSide || newH <= kLeastSide) return;
  const float cornerX = left ? newX : newX + newW;
  const float cornerY = top ? newY : newY + newH;
  const RECT picture = {m_nImgLeft, m_nImgTop, m_nImgRight, m_nImgBottom};
  const POINT corner = {static_cast<LONG>(std::trunc(cornerX)), static_cast<LONG>(std::trunc(cornerY))};
  if (!::PtInRect(&picture, corner)) return;
  m_fX = newX;
  m_fY = newY;
  m_fWidth = newW;
  m_fHeight = newH;
}

void CImgClipWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  m_nDragMode = DRAG_NONE;
  SetCursorFor(HitTest(point.x, point.y));
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CWnd::OnLButtonUp(nFlags, point);
}
