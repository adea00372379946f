// CTextEditAdvancedSetWnd: the text editor's advanced settings panel:
// horizontal or vertical text, shadow, outline width and outline colour of
// the working text object. Every change is written to the object and posted
// as UWM_TEXT_CHANGED to the parent of the owning canvas.
#pragma once

#include "diary/TextEditSetWnd.h"
#include "foundation/ImageCheckButton.h"

class CTextEditAdvancedSetWnd : public CTextEditSetWnd {
  DECLARE_DYNAMIC(CTextEditAdvancedSetWnd)

 public:
  enum {
    IDC_ADVANCESET_HRANGE = 10966,
    IDC_ADVANCESET_VRANGE = 10967,
    IDC_ADVANCESET_SHADOW = 10968,
    IDC_ADVANCESET_COLOR = 10969,
    IDC_ADVANCESET_SLIDER = 10970,
  };

  CTextEditAdvancedSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner);
  ~CTextEditAdvancedSetWnd() override;

  // Takes the object as the working object and shows its settings; an
  // outline colour of 0 becomes opaque black, and the page is told.
  void LoadTextObj(CTextObj* pTextObj);

  // The outline width a slider position gives (0: 1.0, p: p / 10 + 1.0) and
  // the position a width loads as.
  static float WidthFromPos(int pos);
  static int PosFromWidth(float width);

  CImageCheckButton m_btnHRange;         // 10966
  CImageCheckButton m_btnVRange;         // 10967
  CButton m_btnShadow;                   // 10968
  // m_btnColor: 10969; m_pSlider: 10970

 protected:
  void SelectRange(BOOL bVertical);

  // The swatch is the outline colour.
  DWORD GetSwatchColor() const override;
  void SetSwatchColor(DWORD argb) override;
  void DrawPanel(Gdiplus::Graphics& g) override;
  void OnSliderMoved(int pos) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnCommandRange(UINT nID);
  DECLARE_MESSAGE_MAP()
};
