// CSoundSlider: the volume slider of the bottom tool bar: a thumb picture for
// each state (normal, hover, pressed, disabled) and a cover picture over the
// channel from its start to the thumb.
#pragma once

#include "foundation/CusSliderCtrl.h"

class CSoundSlider : public CCusSliderCtrl {
 public:
  explicit CSoundSlider(GetBkDCProc proc);
  ~CSoundSlider() override;

  // Replace the four state pictures (deleting the previous ones).
  void SetThumbImages(std::wstring normal, std::wstring hover, std::wstring click, std::wstring disable);
  void SetChannelCoverImage(std::wstring path);

  Gdiplus::Image* m_pThumbNormal = nullptr;
  Gdiplus::Image* m_pThumbHover = nullptr;
  Gdiplus::Image* m_pThumbClick = nullptr;
  Gdiplus::Image* m_pThumbDisable = nullptr;
  Gdiplus::Image* m_pChannelCover = nullptr;
  int m_nThumbHover = 0;  // 1 while the pointer is over the thumb

 protected:
  void HandleMouseMove(UINT nFlags, CPoint point) override;
  void DrawChannel(CDC* pDC, NMCUSTOMDRAW* pDraw) override;
  void DrawThumb(CDC* pDC, NMCUSTOMDRAW* pDraw) override;

  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()
};
