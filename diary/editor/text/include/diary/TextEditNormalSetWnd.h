// CTextEditNormalSetWnd: the text editor's normal settings panel: font face,
// size, bold, italic, underline, colour and opacity of the working text
// object. Every change is written to the object and posted as
// UWM_TEXT_CHANGED to the parent of the owning canvas.
#pragma once

#include "diary/TextEditSetWnd.h"
#include "foundation/ImageCheckButton.h"
#include "mfc/ComboBox.h"

class CTextEditNormalSetWnd : public CTextEditSetWnd {
  DECLARE_DYNAMIC(CTextEditNormalSetWnd)

 public:
  enum {
    IDC_NORMALSET_BOLD = 10950,
    IDC_NORMALSET_ITALIC = 10951,
    IDC_NORMALSET_UNDERLINE = 10952,
    IDC_NORMALSET_SLIDER = 10954,
    IDC_NORMALSET_COLOR = 10956,
    IDC_NORMALSET_FONT = 10959,
    IDC_NORMALSET_SIZE = 10960,
  };
  enum { kMinFontSize = 8, kMaxFontSize = 84 };

  CTextEditNormalSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner);
  ~CTextEditNormalSetWnd() override;

  // Takes the object as the working object and shows its settings.
  void LoadTextObj(CTextObj* pTextObj);

  // The alpha byte an opacity position gives (0..100 to 0..255, rounded),
  // and the position an alpha byte loads as (rounded), so that every
  // position survives a load.
  static int AlphaFromPos(int pos);
  static int PosFromAlpha(int alpha);

  CComboBox m_cbFont;                    // 10959
  CComboBox m_cbSize;                    // 10960
  CImageCheckButton m_btnBold;           // 10950
  CImageCheckButton m_btnItalic;         // 10951
  CImageCheckButton m_btnUnderline;      // 10952
  // m_btnColor: 10956; m_pSlider: 10954
  CString m_strPercent;                  // "100%" at first
  CFont m_font;                          // the two lists' font

 protected:
  void SetPercent(int pos);

  // The swatch is the text colour.
  DWORD GetSwatchColor() const override;
  void SetSwatchColor(DWORD argb) override;
  void DrawPanel(Gdiplus::Graphics& g) override;
  void OnSliderMoved(int pos) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnCommandRange(UINT nID);
  afx_msg void OnFontChange();
  afx_msg void OnSizeChange();
  DECLARE_MESSAGE_MAP()
};
