/*
 * Edits a text object's direction, shadow, outline and the colour kept in ReservInt1, as a panel
 * built on CTextEditSetWnd. LoadTextObj takes the object's pointer and sets the controls from its
 * fields; commands and slider moves then write straight into that same object. The base class
 * paints, runs the colour dialog and turns scroll messages into OnSliderMoved. Direction and
 * shadow changes are posted here, slider and swatch changes by the base.
 */
#include "diary/TextEditAdvancedSetWnd.h"

#include <cmath>

#include "PanelCommon.h"
#include "TextChangeTarget.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

namespace {

// The custom colours of the colour dialog, kept for the whole run.
COLORREF s_customColors[16] = {};

constexpr DWORD kOpaqueBlack = 0xFF000000u;

}  // namespace

IMPLEMENT_DYNAMIC(CTextEditAdvancedSetWnd, CTextEditSetWnd)

BEGIN_MESSAGE_MAP(CTextEditAdvancedSetWnd, CTextEditSetWnd)
  ON_WM_CREATE()
  ON_COMMAND_RANGE(10966, 10970, &CTextEditAdvancedSetWnd::OnCommandRange)
END_MESSAGE_MAP()

CTextEditAdvancedSetWnd::CTextEditAdvancedSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner)
    : CTextEditSetWnd(pTextObj, pOwner, CRect(33, 89, 59, 110), s_customColors) {}

// The window is destroyed here because virtual calls made from the base destructor no longer reach
// this class.
CTextEditAdvancedSetWnd::~CTextEditAdvancedSetWnd() {
  if (m_hWnd) DestroyWindow();
}

// Positions 0 to 100 give widths 1.0 to 11.0 in steps of 0.1: position 25 gives 3.5.
float CTextEditAdvancedSetWnd::WidthFromPos(int pos) {
  if (pos <= 0) return 1.0f;
  return static_cast<float>(pos) / 10.0f + 1.0f;
}

// Inverse of WidthFromPos, clamped to the slider's range. Rounding matters: 1.3f is stored
// slightly below 1.3, so truncation would give 2 and not 3.
int CTextEditAdvancedSetWnd::PosFromWidth(float width) {
  const long pos = std::lround((static_cast<double>(width) - 1.0) * 10.0);
  return static_cast<int>(pos < 0 ? 0 : pos > 100 ? 100 : pos);
}

DWORD CTextEditAdvancedSetWnd::GetSwatchColor() const { return static_cast<DWORD>(m_pTextObj->ReservInt1); }

void CTextEditAdvancedSetWnd::SetSwatchColor(DWORD argb) { m_pTextObj->ReservInt1 = static_cast<int>(argb); }

void CTextEditAdvancedSetWnd::SelectRange(BOOL bVertical) {
  // The selected direction shows its disabled look and cannot be pressed again.
  if (m_btnVRange.m_hWnd) m_btnVRange.SetState(bVertical ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
  if (m_btnHRange.m_hWnd) m_btnHRange.SetState(bVertical ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
}

void CTextEditAdvancedSetWnd::LoadTextObj(CTextObj* pTextObj) {
  m_pTextObj = pTextObj;
  if (!m_pTextObj) return;
  // Zero counts as no colour set and becomes opaque black. This runs before the window check, so
  // loading can post a change even while the panel has no window.
  if (m_pTextObj->ReservInt1 == 0) {
    m_pTextObj->ReservInt1 = static_cast<int>(kOpaqueBlack);
    PostChange();
  }
  if (!m_hWnd) return;
  SelectRange(m_pTextObj->m_bVertical ? TRUE : FALSE);
  if (m_btnShadow.m_hWnd) m_btnShadow.SetCheck(m_pTextObj->m_bShadow ? BST_CHECKED : BST_UNCHECKED);
  // With the outline off the slider shows 0, whatever width the object still holds.
  if (m_pSlider && m_pSlider->m_hWnd)
    m_pSlider->SetPos(m_pTextObj->m_bOutline ? PosFromWidth(m_pTextObj->m_fOutlineWidth) : 0);
  InvalidateRect(&m_rcColor);
  InvalidateRect(&m_rcSlider);
}

int CTextEditAdvancedSetWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTextEditSetWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CXMLProfile* profile = GetProfile(GetProfileMap(), textedit::LayoutProfileName());
  textedit::CreateSectionCheckButton(m_btnHRange, this, IDC_ADVANCESET_HRANGE, profile, "AdvanceSet_BtnHRange",
                                     GetBkDC);
  textedit::CreateSectionCheckButton(m_btnVRange, this, IDC_ADVANCESET_VRANGE, profile, "AdvanceSet_BtnVRange",
                                     GetBkDC);
  m_btnShadow.Create(L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, textedit::SectionRect(profile, "AdvanceSet_BtnShadow"),
                     this, IDC_ADVANCESET_SHADOW);
  delete m_pSlider;
  m_pSlider = textedit::CreateSectionSlider(this, IDC_ADVANCESET_SLIDER, profile, "AdvanceSet_CtrlSlider",
                                            "AdvanceSet_BtnSlider", "AdvanceSet_ChannelSlider", GetBkDC,
                                            &m_rcSlider);
  textedit::CreateSectionButton(m_btnColor, this, IDC_ADVANCESET_COLOR, profile, "AdvanceSet_BtnColor", GetBkDC);
  return 0;
}

void CTextEditAdvancedSetWnd::DrawPanel(Gdiplus::Graphics& g) {
  static const textedit::ResLabel labels[] = {{640, 2, 19}, {641, 2, 55}, {642, 2, 94}, {644, 85, 94}, {643, 189, 94}};
  textedit::DrawResLabels(g, labels);
}

void CTextEditAdvancedSetWnd::OnCommandRange(UINT nID) {
  if (!m_pTextObj) return;
  switch (nID) {
    case IDC_ADVANCESET_HRANGE:
    case IDC_ADVANCESET_VRANGE: {
      const BOOL vertical = nID == IDC_ADVANCESET_VRANGE;
      m_pTextObj->m_bVertical = vertical ? 1 : 0;
      SelectRange(vertical);
      break;
    }
    case IDC_ADVANCESET_SHADOW: {
      // A BS_CHECKBOX button does not toggle itself, so the state read here is the old one and its
      // opposite is set.
      const BOOL on = m_btnShadow.GetCheck() != BST_CHECKED;
      m_btnShadow.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
      m_pTextObj->m_bShadow = on ? 1 : 0;
      break;
    }
    // Returns past the PostChange below: ChooseSwatchColor posts its own change, and none when the
    // dialog is cancelled.
    case IDC_ADVANCESET_COLOR: ChooseSwatchColor(); return;
    default: return;
  }
  PostChange();
}

// Position 0 switches the outline off and leaves the width at 1.0; position 1 switches it on at
// 1.1. OnHScroll has already checked the object and posts afterwards.
void CTextEditAdvancedSetWnd::OnSliderMoved(int pos) {
  m_pTextObj->m_bOutline = pos > 0 ? 1 : 0;
  m_pTextObj->m_fOutlineWidth = WidthFromPos(pos);
}
