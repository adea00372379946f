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

IMPLEMENT_DYNAMIC(CTextEditAdvancedSetWnd, CWnd)

BEGIN_MESSAGE_MAP(CTextEditAdvancedSetWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_HSCROLL()
  ON_WM_CLOSE()
  ON_COMMAND_RANGE(10966, 10970, &CTextEditAdvancedSetWnd::OnCommandRange)
END_MESSAGE_MAP()

CTextEditAdvancedSetWnd::CTextEditAdvancedSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner)
    : m_pTextObj(pTextObj), m_pOwner(pOwner), m_rcColor(33, 89, 59, 110) {}

CTextEditAdvancedSetWnd::~CTextEditAdvancedSetWnd() {
  if (m_hWnd) DestroyWindow();
  delete m_pSlider;
  m_pSlider = nullptr;
}

float CTextEditAdvancedSetWnd::WidthFromPos(int pos) {
  if (pos <= 0) return 1.0f;
  return static_cast<float>(pos) / 10.0f + 1.0f;
}

int CTextEditAdvancedSetWnd::PosFromWidth(float width) {
  const long pos = std::lround((static_cast<double>(width) - 1.0) * 10.0);
  return static_cast<int>(pos < 0 ? 0 : pos > 100 ? 100 : pos);
}

CDC* CTextEditAdvancedSetWnd::GetBkDC(CWnd* owner) {
  auto* panel = dynamic_cast<CTextEditAdvancedSetWnd*>(owner);
  return panel ? &panel->m_memDC : nullptr;
}

void CTextEditAdvancedSetWnd::PostChange() { textedit::PostTextChanged(m_pOwner, m_pTextObj); }

void CTextEditAdvancedSetWnd::SelectRange(BOOL bVertical) {
  // The selected direction shows its disabled look and cannot be pressed again.
  if (m_btnVRange.m_hWnd) m_btnVRange.SetState(bVertical ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
  if (m_btnHRange.m_hWnd) m_btnHRange.SetState(bVertical ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
}

void CTextEditAdvancedSetWnd::LoadTextObj(CTextObj* pTextObj) {
  m_pTextObj = pTextObj;
  if (!m_pTextObj) return;
  if (m_pTextObj->ReservInt1 == 0) {
    m_pTextObj->ReservInt1 = static_cast<int>(kOpaqueBlack);
    PostChange();
  }
  if (!m_hWnd) return;
  SelectRange(m_pTextObj->m_bVertical ? TRUE : FALSE);
  if (m_btnShadow.m_hWnd) m_btnShadow.SetCheck(m_pTextObj->m_bShadow ? BST_CHECKED : BST_UNCHECKED);
  if (m_pSlider && m_pSlider->m_hWnd)
    m_pSlider->SetPos(m_pTextObj->m_bOutline ? PosFromWidth(m_pTextObj->m_fOutlineWidth) : 0);
  InvalidateRect(&m_rcColor);
  InvalidateRect(&m_rcSlider);
}

int CTextEditAdvancedSetWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  textedit::CreateMemoryDC(this, m_memDC, m_memBitmap);
  CRect client;
  GetClientRect(&client);
  m_memDC.FillSolidRect(&client, RGB(248, 248, 248));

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

BOOL CTextEditAdvancedSetWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTextEditAdvancedSetWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  {
    Gdiplus::Graphics g(m_memDC.GetSafeHdc());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::SolidBrush back(Gdiplus::Color(0xFFF8F8F8));
    g.FillRectangle(&back, 0, 0, client.Width(), client.Height());
    const struct {
      UINT id;
      float x, y;
    } labels[] = {{640, 2, 19}, {641, 2, 55}, {642, 2, 94}, {644, 85, 94}, {643, 189, 94}};
    for (const auto& label : labels) {
      const CString text = CTools::LoadResString(label.id);
      textedit::DrawLabel(g, text.GetString(), label.x, label.y);
    }
    if (m_pTextObj) textedit::DrawSwatch(g, m_rcColor, static_cast<DWORD>(m_pTextObj->ReservInt1));
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &m_memDC, 0, 0, SRCCOPY);
}

void CTextEditAdvancedSetWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_rcColor.PtInRect(point)) ChooseOutlineColor();
  CWnd::OnLButtonDown(nFlags, point);
}

void CTextEditAdvancedSetWnd::ChooseOutlineColor() {
  if (!m_pTextObj) return;
  DWORD argb = static_cast<DWORD>(m_pTextObj->ReservInt1);
  if (!textedit::ChooseOpaqueColor(this, s_customColors, &argb)) return;
  m_pTextObj->ReservInt1 = static_cast<int>(argb);
  PostChange();
  InvalidateRect(&m_rcColor);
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
      const BOOL on = m_btnShadow.GetCheck() != BST_CHECKED;
      m_btnShadow.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
      m_pTextObj->m_bShadow = on ? 1 : 0;
      break;
    }
    case IDC_ADVANCESET_COLOR: ChooseOutlineColor(); return;
    default: return;
  }
  PostChange();
}

void CTextEditAdvancedSetWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (m_pSlider && m_pTextObj && pScrollBar && pScrollBar->m_hWnd == m_pSlider->m_hWnd) {
    const int pos = m_pSlider->GetPos();
    m_pTextObj->m_bOutline = pos > 0 ? 1 : 0;
    m_pTextObj->m_fOutlineWidth = WidthFromPos(pos);
    InvalidateRect(&m_rcSlider);
    PostChange();
  }
  CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CTextEditAdvancedSetWnd::OnClose() {
  if (m_pSlider) {
    if (m_pSlider->m_hWnd) m_pSlider->SendMessage(WM_CLOSE);
    delete m_pSlider;
    m_pSlider = nullptr;
  }
  CWnd::OnClose();
}
