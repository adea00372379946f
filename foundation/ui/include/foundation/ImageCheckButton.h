// CImageCheckButton: an image button with a checked flag; checked, it shows
// the checked picture in place of the normal and hover pictures.
#pragma once

#include "foundation/ImageButton.h"

class CImageCheckButton : public CImageButton {
  DECLARE_DYNAMIC(CImageCheckButton)

 public:
  CImageCheckButton();
  ~CImageCheckButton() override;

  void SetCheckImages(const std::wstring& hover, const std::wstring& pressed,
                      const std::wstring& normal, const std::wstring& disabled,
                      const std::wstring& checked, const std::wstring& extra);

  Gdiplus::Image* m_pExtraImage = nullptr;
  Gdiplus::Image* m_pCheckedImage = nullptr;
  BOOL m_bChecked = FALSE;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  Gdiplus::Image* PictureFor(int state) override;
};
