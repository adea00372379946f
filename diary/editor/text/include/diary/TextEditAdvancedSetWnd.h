// CTextEditAdvancedSetWnd: the text editor's advanced settings panel:
// horizontal or vertical text, shadow, outline width and outline colour of
// the working text object. Every change is written to the object and posted
// as UWM_TEXT_CHANGED to the parent of the owning canvas.
#pragma once

#include "diary/objects/TextObj.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "mfc/Afx.h"

class CBaseEditPanel;

class CTextEditAdvancedSetWnd : public CWnd {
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
  CImageButton m_btnColor;               // 10969
  CCusSliderCtrl* m_pSlider = nullptr;   // 10970, made in WM_CREATE
  CTextObj* m_pTextObj = nullptr;
  CDC m_memDC;
  CBitmap m_memBitmap;
  CBaseEditPanel* m_pOwner = nullptr;
  CRect m_rcColor;                       // the colour swatch
  CRect m_rcSlider;

 protected:
  static CDC* GetBkDC(CWnd* owner);
  void PostChange();
  void ChooseOutlineColor();
  void SelectRange(BOOL bVertical);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnCommandRange(UINT nID);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
