/*
 * Draws a slider from GDI+ pictures: a cover over the part of the channel before the thumb, and a
 * thumb picture chosen by state. The mouse handlers keep m_nThumbHover, which DrawThumb reads
 * along with the state from the custom draw data. The pictures belong to the slider.
 */
#include "foundation/SoundSlider.h"

#include "Pictures.h"
#include "gdiplus/GdiPlus.h"

namespace {

constexpr int kCapWidth = 5;

// Frees the old picture first; an empty path leaves null, which clears that picture.
void Replace(Gdiplus::Image*& picture, const std::wstring& path) {
  pictures::DeleteQuietly(picture);
  picture = path.empty() ? nullptr : new Gdiplus::Image(path.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CSoundSlider, CCusSliderCtrl)
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CSoundSlider::CSoundSlider(GetBkDCProc proc) : CCusSliderCtrl(proc) {}

CSoundSlider::~CSoundSlider() {
  delete m_pThumbNormal;
  delete m_pThumbHover;
  delete m_pThumbClick;
  delete m_pThumbDisable;
  delete m_pChannelCover;
}

void CSoundSlider::SetThumbImages(std::wstring normal, std::wstring hover, std::wstring click, std::wstring disable) {
  Replace(m_pThumbNormal, normal);
  Replace(m_pThumbHover, hover);
  Replace(m_pThumbClick, click);
  Replace(m_pThumbDisable, disable);
}

void CSoundSlider::SetChannelCoverImage(std::wstring path) { Replace(m_pChannelCover, path); }

void CSoundSlider::DrawChannel(CDC* pDC, NMCUSTOMDRAW* pDraw) {
  CCusSliderCtrl::DrawChannel(pDC, pDraw);
  if (!m_pChannelCover) return;
  CRect channel, thumb;
  GetChannelRect(&channel);
  GetThumbRect(&thumb);
  const int width = static_cast<int>(m_pChannelCover->GetWidth());
  const int height = static_cast<int>(m_pChannelCover->GetHeight());
  if (width <= 0 || height <= 0) return;
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  Gdiplus::ImageAttributes attributes;
  // Mirrored tiling keeps the scaling from blending the picture's edges with transparent pixels.
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics.DrawImage(m_pChannelCover, Gdiplus::Rect(channel.left, channel.top, kCapWidth, channel.Height()), 0, 0,
                     kCapWidth, height, Gdiplus::UnitPixel, &attributes);
  // The rest runs under the thumb, which is drawn over it afterwards.
  const int coverWidth = thumb.left - kCapWidth;
  if (coverWidth > 0)
    graphics.DrawImage(m_pChannelCover,
                       Gdiplus::Rect(channel.left + kCapWidth, channel.top, coverWidth, channel.Height()),
                       kCapWidth, 0, width, height, Gdiplus::UnitPixel, &attributes);
}

// Later tests win: hover replaces normal, and disabled replaces everything. A pressed thumb clears
// the hover flag, or the hover picture would replace the click picture just chosen.
void CSoundSlider::DrawThumb(CDC* pDC, NMCUSTOMDRAW* pDraw) {
  Gdiplus::Image* picture = m_pThumbNormal;
  if (pDraw->uItemState == CDIS_SELECTED) {
    picture = m_pThumbClick;
    m_nThumbHover = 0;
  } else if (pDraw->uItemState == CDIS_HOT) {
    picture = m_pThumbHover;
  }
  if (m_nThumbHover) picture = m_pThumbHover;
  if (!IsWindowEnabled()) picture = m_pThumbDisable;
  DrawCentredInThumb(pDC, picture);
}

void CSoundSlider::HandleMouseMove(UINT, CPoint point) {
  CRect thumb;
  GetThumbRect(&thumb);
  m_nThumbHover = thumb.PtInRect(point) ? 1 : 0;
  Default();
  if (!m_strTipFormat.IsEmpty()) UpdateTipText(m_strTipFormat);
}

void CSoundSlider::OnMouseLeave() {
  m_nThumbHover = 0;
  Default();
}
