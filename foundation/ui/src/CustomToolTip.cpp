/*
 * Paints a tip window itself: one centred line of its own text on a pink ground, in a font based
 * on the layout settings.
 */
#include "foundation/CustomToolTip.h"

#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"

BEGIN_MESSAGE_MAP(CCustomToolTip, CToolTipCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCustomToolTip::CCustomToolTip() {
  LOGFONTW lf{};
  CTools tools;
  tools.ReadLayoutFont(GetProfile(GetProfileMap(), L"SettingModule.xml"), "ModifyPersonalInfo_AllCtrlFont", &lf);
  // Set after the layout font is read, so these fields override it, while its face, weight and
  // other fields stay.
  lf.lfHeight = 12;
  lf.lfCharSet = 134;  // GB2312
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 4;  // antialiased
  lf.lfPitchAndFamily = 18;
  m_font.CreateFontIndirect(&lf);
}

CCustomToolTip::~CCustomToolTip() = default;

void CCustomToolTip::SetTipText(std::wstring text) {
  m_strText = std::move(text);
  RECT margin{0, 0, 80, 10};
  // The margin needs a window; before one exists only the text is kept.
  if (m_hWnd) SetMargin(&margin);
}

void CCustomToolTip::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(255, 152, 174));
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  CRect text = rc;
  dc.DrawText(m_strText.c_str(), static_cast<int>(m_strText.size()), &text,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  dc.SelectObject(old);
}
