// CCusSliderCtrl: a track bar drawn from the skin: the owner's background
// under it, a channel picture cut into three slices and a thumb picture at
// its natural size. It gives its keyboard focus to its parent, shows the
// position in its tool tip and tells its parent the position whenever it
// draws its thumb (UWM_SLIDER_POS).
#pragma once

#include <string>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"

namespace Gdiplus {
class Image;
}

class CCusSliderCtrl : public CSliderCtrl {
 public:
  explicit CCusSliderCtrl(GetBkDCProc proc);
  ~CCusSliderCtrl() override;

  // Replace the picture (deleting the previous one) with the file's.
  void SetThumbImage(std::wstring path);
  void SetChannelImage(std::wstring path);

  GetBkDCProc m_pfnGetBkDC = nullptr;
  Gdiplus::Image* m_pThumbImage = nullptr;
  Gdiplus::Image* m_pChannelImage = nullptr;
  CDC m_memDC;
  CBitmap m_memBitmap;
  // Format of the tool tip text with the position as its one integer;
  // empty means "Pos:%d".
  CString m_strTipFormat;

 protected:
  afx_msg virtual void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  virtual void HandleMouseMove(UINT nFlags, CPoint point);
  virtual void DrawChannel(CDC* pDC, NMCUSTOMDRAW* pDraw);
  virtual void DrawThumb(CDC* pDC, NMCUSTOMDRAW* pDraw);
  virtual void DrawTics(CDC* pDC, NMCUSTOMDRAW* pDraw);

  // Sets the tool tip's text to the format filled with the position.
  void UpdateTipText(const CString& format);
  // Draws a picture at its natural size centred in the thumb rectangle.
  void DrawCentredInThumb(CDC* pDC, Gdiplus::Image* picture);

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};
