/*
 * Draws a track bar from a channel picture and a thumb picture by answering its custom-draw
 * notifications. The control first asks about itself as a whole, then about tics, channel and
 * thumb; the tics stay with the system and the other two are painted here. The channel step also
 * lays the parent's background under the bar, and the thumb step reports the position to the
 * parent.
 */
#include "foundation/CusSliderCtrl.h"

#include "Pictures.h"
#include "gdiplus/GdiPlus.h"

using pictures::DeleteQuietly;

namespace {

// Columns of the channel picture kept unstretched at each end.
constexpr int kCapWidth = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CCusSliderCtrl, CSliderCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CCusSliderCtrl::OnCustomDraw)
  ON_WM_MOUSEMOVE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CCusSliderCtrl::CCusSliderCtrl(GetBkDCProc proc) : m_pfnGetBkDC(proc) {}

CCusSliderCtrl::~CCusSliderCtrl() {
  DeleteQuietly(m_pThumbImage);
  DeleteQuietly(m_pChannelImage);
  // The DC goes first, because GDI does not delete a bitmap that is still selected into one.
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
}

// The control owns the loaded picture until the next call or its destructor. No repaint is
// requested, so a new picture shows at the next custom draw.
void CCusSliderCtrl::SetThumbImage(std::wstring path) {
  DeleteQuietly(m_pThumbImage);
  m_pThumbImage = new Gdiplus::Image(path.c_str());
}

void CCusSliderCtrl::SetChannelImage(std::wstring path) {
  DeleteQuietly(m_pChannelImage);
  m_pChannelImage = new Gdiplus::Image(path.c_str());
}

void CCusSliderCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
  // Without this answer the control would send no CDDS_ITEMPREPAINT, and none of the cases below
  // would run.
  if (draw->dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->dwDrawStage != CDDS_ITEMPREPAINT) return;
  CDC* dc = CDC::FromHandle(draw->hdc);
  switch (draw->dwItemSpec) {
    case TBCD_TICS:
      *pResult = CDRF_DODEFAULT;
      break;
    case TBCD_CHANNEL:
      DrawChannel(dc, draw);
      *pResult = CDRF_SKIPDEFAULT;
      break;
    case TBCD_THUMB:
      DrawThumb(dc, draw);
      *pResult = CDRF_SKIPDEFAULT;
      break;
    default:
      break;
  }
}

void CCusSliderCtrl::DrawChannel(CDC* pDC, NMCUSTOMDRAW*) {
  CWnd* parent = GetParent();
  CRect under;
  GetWindowRect(&under);
  if (parent) {
    parent->ScreenToClient(&under);
    parent->InvalidateRect(&under, TRUE);
  }
  // The source position is the slider's place in the parent, so the callback's DC must be laid out
  // like the parent's client area.
  if (m_pfnGetBkDC && parent) {
    CDC* bk = m_pfnGetBkDC(parent);
    if (bk && bk->GetSafeHdc())
      pDC->BitBlt(0, 0, under.Width(), under.Height(), bk, under.left, under.top, SRCCOPY);
  }
  if (!m_pChannelImage) return;

  CRect channel;
  GetChannelRect(&channel);
  const int width = static_cast<int>(m_pChannelImage->GetWidth());
  const int height = static_cast<int>(m_pChannelImage->GetHeight());
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  Gdiplus::ImageAttributes attributes;
  // Mirrors the picture past its border, so that interpolation at the edge of a slice does not mix
  // in transparent pixels.
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  auto slice = [&](int destX, int destWidth, int srcX, int srcWidth) {
    if (destWidth <= 0 || srcWidth <= 0 || height <= 0) return;
    graphics.DrawImage(m_pChannelImage, Gdiplus::Rect(destX, channel.top, destWidth, channel.Height()), srcX, 0,
                       srcWidth, height, Gdiplus::UnitPixel, &attributes);
  };
  // With a picture 20 wide and a channel from 10 to 110, source 0-5 goes to x 10, source 5-15 is
  // stretched over 90 pixels from x 15, and source 15-20 goes to x 105. A channel or picture of 10
  // pixels or less has no middle, and slice skips it.
  slice(channel.left, kCapWidth, 0, kCapWidth);
  slice(channel.left + kCapWidth, channel.Width() - 2 * kCapWidth, kCapWidth, width - 2 * kCapWidth);
  slice(channel.right - kCapWidth, kCapWidth, width - kCapWidth, kCapWidth);
}

void CCusSliderCtrl::DrawCentredInThumb(CDC* pDC, Gdiplus::Image* picture) {
  if (!picture) return;
  CRect thumb;
  GetThumbRect(&thumb);
  const int width = static_cast<int>(picture->GetWidth());
  const int height = static_cast<int>(picture->GetHeight());
  // A thumb from 10 to 21 and a picture 16 wide give 31 / 2 - 8 = 7, so a picture larger than the
  // thumb overhangs it on both sides.
  const int left = (thumb.left + thumb.right) / 2 - width / 2;
  const int top = (thumb.top + thumb.bottom) / 2 - height / 2;
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  graphics.DrawImage(picture, left, top, width, height);
}

void CCusSliderCtrl::DrawThumb(CDC* pDC, NMCUSTOMDRAW*) {
  DrawCentredInThumb(pDC, m_pThumbImage);
  // Posted, not sent, so that the parent handles the position after this paint and not in the
  // middle of it.
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_SLIDER_POS, 0, GetPos());
}

void CCusSliderCtrl::DrawTics(CDC* pDC, NMCUSTOMDRAW*) {
  CRect client;
  GetClientRect(&client);
  const UINT count = GetNumTics();
  for (UINT i = 0; i < count; ++i) {
    const int x = GetTicPos(static_cast<int>(i));
    pDC->MoveTo(x, 0);
    pDC->LineTo(x, client.Height());
  }
}

// The format takes one integer: "Pos:%d" at position 45 gives "Pos:45". A track bar without a tip
// window is left alone.
void CCusSliderCtrl::UpdateTipText(const CString& format) {
  HWND tip = reinterpret_cast<HWND>(SendMessage(TBM_GETTOOLTIPS));
  if (!tip || !::IsWindow(tip)) return;
  CString text;
  text.Format(format, GetPos());
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  info.lpszText = text.GetBuffer();
  ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  text.ReleaseBuffer();
}

void CCusSliderCtrl::HandleMouseMove(UINT, CPoint) {
  // The track bar writes the bare number into its tip while the thumb is
  // dragged, so the text is set after its own handling of the move.
  Default();
  UpdateTipText(m_strTipFormat.IsEmpty() ? CString(L"Pos:%d") : m_strTipFormat);
}

void CCusSliderCtrl::OnMouseMove(UINT nFlags, CPoint point) { HandleMouseMove(nFlags, point); }

void CCusSliderCtrl::OnSetFocus(CWnd*) {
  if (CWnd* parent = GetParent()) parent->SetFocus();
}
