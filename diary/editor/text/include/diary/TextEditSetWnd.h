// CTextEditSetWnd: what the text editor's two settings panels share: the
// working text object, the canvas that owns them, the memory picture their
// skinned controls are drawn over, the colour swatch with its button and the
// slider. Every change is written to the object and posted as
// UWM_TEXT_CHANGED to the parent of the owning canvas.
#pragma once

#include "foundation/CusSliderCtrl.h"
#include "foundation/ImageButton.h"
#include "mfc/Afx.h"
#include "objects/TextObj.h"

class CBaseEditPanel;
namespace Gdiplus {
class Graphics;
}

class CTextEditSetWnd : public CWnd {
  DECLARE_DYNAMIC(CTextEditSetWnd)

 public:
  // customColors: the colour dialog's 16 custom colours this panel keeps.
  CTextEditSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner, const CRect& rcColor, COLORREF* customColors);
  ~CTextEditSetWnd() override;

  CImageButton m_btnColor;
  CCusSliderCtrl* m_pSlider = nullptr;   // made in WM_CREATE
  CTextObj* m_pTextObj = nullptr;
  CDC m_memDC;
  CBitmap m_memBitmap;
  CBaseEditPanel* m_pOwner = nullptr;
  CRect m_rcColor;                       // the colour swatch
  CRect m_rcSlider;

 protected:
  // The panel's memory DC, for its controls' backgrounds.
  static CDC* GetBkDC(CWnd* owner);
  void PostChange();

  // The ARGB colour the swatch shows and edits.
  virtual DWORD GetSwatchColor() const = 0;
  virtual void SetSwatchColor(DWORD argb) = 0;
  // Runs the colour dialog on the swatch's colour; a chosen colour is opaque.
  void ChooseSwatchColor();
  // The labels and anything else the panel shows over its background.
  virtual void DrawPanel(Gdiplus::Graphics& g) = 0;
  // The slider moved to pos, with a working object.
  virtual void OnSliderMoved(int pos) = 0;

  COLORREF* m_pCustomColors = nullptr;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
