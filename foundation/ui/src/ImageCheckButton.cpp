/*
 * Draws a button with a checked state by swapping pictures on top of CImageButton. The four state
 * pictures go to SetImages, the checked one is owned here, and PictureFor picks between them from
 * m_bChecked and the button state.
 */
#include "foundation/ImageCheckButton.h"

#include "Pictures.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CImageCheckButton, CImageButton)

CImageCheckButton::CImageCheckButton() : CImageButton(nullptr, nullptr) {}

CImageCheckButton::~CImageCheckButton() {
  pictures::DeleteQuietly(m_pCheckedImage);
  pictures::DeleteQuietly(m_pExtraImage);
}

void CImageCheckButton::SetCheckImages(const std::wstring& hover, const std::wstring& pressed,
                                       const std::wstring& normal, const std::wstring& disabled,
                                       const std::wstring& checked, const std::wstring& extra) {
  SetImages(hover, pressed, normal, disabled);
  delete m_pCheckedImage;
  m_pCheckedImage = new Gdiplus::Bitmap(checked.c_str());
  delete m_pExtraImage;
  m_pExtraImage = new Gdiplus::Bitmap(extra.c_str());
}

// While checked, hover and normal both give the checked picture; pressed and disabled keep their
// own, so a checked button that is pressed gives m_pImages[IMAGEBTN_PRESSED]. A state outside the
// four is treated as normal.
Gdiplus::Image* CImageCheckButton::PictureFor(int state) {
  switch (state) {
    case IMAGEBTN_HOVER:
    case IMAGEBTN_NORMAL:
      return m_bChecked ? m_pCheckedImage : m_pImages[state];
    case IMAGEBTN_PRESSED:
    case IMAGEBTN_DISABLED:
      return m_pImages[state];
    default:
      return m_bChecked ? m_pCheckedImage : m_pImages[IMAGEBTN_NORMAL];
  }
}

void CImageCheckButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // The check button's caption is always centred.
  const BOOL leftAlign = m_bLeftAlign;
  m_bLeftAlign = FALSE;
  CImageButton::DrawItem(lpDrawItemStruct);
  m_bLeftAlign = leftAlign;
}
