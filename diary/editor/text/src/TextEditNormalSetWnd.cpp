/*
 * Edits a text object's font, size, bold, italic and underline flags, colour and opacity, as a
 * panel built on CTextEditSetWnd. LoadTextObj shows the object's fields in the controls, and the
 * handlers write the user's choices back into the same object and post the change. Both combo
 * boxes work by index: the font list follows the font manager's order and the size list counts up
 * from kMinFontSize. Opacity lives in the top byte of the colour and is shown as a percentage by
 * the slider and a drawn label.
 */
#include "diary/TextEditNormalSetWnd.h"

#include <cmath>
#include <string>

#include "PanelCommon.h"
#include "TextChangeTarget.h"
#include "foundation/FontMgr.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

namespace {

// The custom colours of the colour dialog, kept for the whole run.
COLORREF s_normalCustomColors[16] = {};

// The label area the percentage text is drawn in.
const CRect kPercentArea(180, 140, 210, 165);

}  // namespace

IMPLEMENT_DYNAMIC(CTextEditNormalSetWnd, CTextEditSetWnd)

BEGIN_MESSAGE_MAP(CTextEditNormalSetWnd, CTextEditSetWnd)
  ON_WM_CREATE()
  ON_COMMAND_RANGE(10950, 10956, &CTextEditNormalSetWnd::OnCommandRange)
  ON_CBN_SELCHANGE(IDC_NORMALSET_FONT, &CTextEditNormalSetWnd::OnFontChange)
  ON_CBN_SELCHANGE(IDC_NORMALSET_SIZE, &CTextEditNormalSetWnd::OnSizeChange)
END_MESSAGE_MAP()

CTextEditNormalSetWnd::CTextEditNormalSetWnd(CTextObj* pTextObj, CBaseEditPanel* pOwner)
    : CTextEditSetWnd(pTextObj, pOwner, CRect(60, 58, 86, 79), s_normalCustomColors), m_strPercent(L"100%") {
  m_font.CreateFont(13, 0, 0, 0, 200, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
}

// Destroyed here and not in the base destructor, where this class's overrides and members are
// already gone.
CTextEditNormalSetWnd::~CTextEditNormalSetWnd() {
  if (m_hWnd) DestroyWindow();
}

// Maps a percentage to an alpha byte, clamping first so the result stays within 0 to 255. Position
// 50 gives 127.5, which rounds to 128.
int CTextEditNormalSetWnd::AlphaFromPos(int pos) {
  if (pos < 0) pos = 0;
  if (pos > 100) pos = 100;
  return static_cast<int>(std::lround(pos * 255.0 / 100.0));
}

// Every slider position survives the trip through AlphaFromPos and back: 50 becomes 128, and 128
// is 50.2%, so 50 again. The reverse does not hold: alpha 127 also shows as 50, which would be
// written as 128.
int CTextEditNormalSetWnd::PosFromAlpha(int alpha) {
  alpha &= 0xFF;
  return static_cast<int>(std::lround(alpha * 100.0 / 255.0));
}

DWORD CTextEditNormalSetWnd::GetSwatchColor() const { return m_pTextObj->m_color; }

void CTextEditNormalSetWnd::SetSwatchColor(DWORD argb) {
  // The chosen colour is opaque; the slider keeps what it shows until the
  // object is loaded again.
  m_pTextObj->m_color = argb;
}

void CTextEditNormalSetWnd::SetPercent(int pos) {
  m_strPercent.Format(L"%d%%", pos);
  InvalidateRect(&kPercentArea);
}

// Fills the controls without posting anything. Selecting a combo entry from code sends no
// CBN_SELCHANGE, so loading does not come back through OnFontChange or OnSizeChange.
void CTextEditNormalSetWnd::LoadTextObj(CTextObj* pTextObj) {
  m_pTextObj = pTextObj;
  if (!m_pTextObj || !m_hWnd) return;
  // A face missing from the list gives -1, which clears the selection; the object keeps its face
  // name.
  m_cbFont.SetCurSel(m_cbFont.FindStringExact(-1, m_pTextObj->FontType.c_str()));
  // A size outside the list likewise shows no selection. With a minimum of 8, size 24 selects
  // entry 16.
  int size = -1;
  if (m_pTextObj->FontSize >= kMinFontSize && m_pTextObj->FontSize <= kMaxFontSize)
    size = m_pTextObj->FontSize - kMinFontSize;
  m_cbSize.SetCurSel(size);
  // The buttons are held by reference, so the loop changes the panel's own buttons.
  struct {
    CImageCheckButton& button;
    int flag;
  } checks[] = {{m_btnBold, m_pTextObj->m_bBold},
                {m_btnItalic, m_pTextObj->m_bItalic},
                {m_btnUnderline, m_pTextObj->m_bUnderline}};
  for (auto& check : checks) {
    // The flag is set directly as a member, so the button has to be told to repaint.
    check.button.m_bChecked = check.flag ? TRUE : FALSE;
    if (check.button.m_hWnd) check.button.Invalidate();
  }
  // The top byte is the alpha: 0x80CC3366 gives 128, shown as 50%.
  const int pos = PosFromAlpha(static_cast<int>(m_pTextObj->m_color >> 24));
  if (m_pSlider && m_pSlider->m_hWnd) m_pSlider->SetPos(pos);
  m_strPercent.Format(L"%d%%", pos);
  InvalidateRect(&m_rcColor);
  InvalidateRect(&m_rcSlider);
  InvalidateRect(&kPercentArea);
}

int CTextEditNormalSetWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTextEditSetWnd::OnCreate(lpCreateStruct) == -1) return -1;

  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
  // For a drop-down list the height covers the opened list as well, hence 190 pixels here.
  m_cbFont.Create(comboStyle, CRect(60, 5, 171, 195), this, IDC_NORMALSET_FONT);
  m_cbFont.SetDroppedWidth(155);
  // The control does not take ownership of the font, so m_font is a member and outlives this call.
  m_cbFont.SetFont(&m_font);
  m_cbSize.Create(comboStyle, CRect(40, 100, 87, 235), this, IDC_NORMALSET_SIZE);
  m_cbSize.SetFont(&m_font);

  CXMLProfile* profile = GetProfile(GetProfileMap(), textedit::LayoutProfileName());
  textedit::CreateSectionCheckButton(m_btnBold, this, IDC_NORMALSET_BOLD, profile, "NormalSet_BtnBold", GetBkDC);
  textedit::CreateSectionCheckButton(m_btnItalic, this, IDC_NORMALSET_ITALIC, profile, "NormalSet_BtnItalic",
                                     GetBkDC);
  textedit::CreateSectionCheckButton(m_btnUnderline, this, IDC_NORMALSET_UNDERLINE, profile,
                                     "NormalSet_BtnUnderLine", GetBkDC);
  textedit::CreateSectionButton(m_btnColor, this, IDC_NORMALSET_COLOR, profile, "NormalSet_BtnColor", GetBkDC);
  delete m_pSlider;
  m_pSlider = textedit::CreateSectionSlider(this, IDC_NORMALSET_SLIDER, profile, "NormalSet_CtrlSlider",
                                            "NormalSet_BtnSlider", "NormalSet_ChannelSlider", GetBkDC, &m_rcSlider);
  // Agrees with the "100%" the constructor puts in m_strPercent, until an object is loaded.
  m_pSlider->SetPos(100);

  // The list's index is the font manager's index: never sorted.
  if (m_cbFont.GetCount() == 0) {
    if (CFontMgr* fonts = CFontMgr::GetInstance(TRUE)) {
      std::wstring name;
      for (int i = 0; i < fonts->GetFontCount(); ++i) {
        // Each index adds an entry even if its name cannot be read; skipping one would shift all
        // later entries against the font manager's indices.
        name.clear();
        fonts->GetFontName(i, name);
        m_cbFont.AddString(name.c_str());
      }
    }
    m_cbFont.SetItemHeight(0, 20);
    // Only a starting display: no notification is sent, so the object's face is untouched.
    m_cbFont.SetCurSel(0);
  }
  if (m_cbSize.GetCount() == 0) {
    CString size;
    // Ascending without gaps, because OnSizeChange computes the size from the index alone.
    for (int n = kMinFontSize; n <= kMaxFontSize; ++n) {
      size.Format(L"%d", n);
      m_cbSize.AddString(size);
    }
  }
  return 0;
}

void CTextEditNormalSetWnd::DrawPanel(Gdiplus::Graphics& g) {
  static const textedit::ResLabel labels[] = {{650, 2, 10}, {651, 2, 61}, {652, 2, 105}, {653, 95, 103}, {654, 2, 145}};
  textedit::DrawResLabels(g, labels);
  textedit::DrawLabel(g, m_strPercent.GetString(), 182, 145);
}

// The three style buttons share one path: the switch picks a button and the matching field of the
// object, and the code below toggles both.
void CTextEditNormalSetWnd::OnCommandRange(UINT nID) {
  if (!m_pTextObj) return;
  CImageCheckButton* button = nullptr;
  int* flag = nullptr;
  switch (nID) {
    case IDC_NORMALSET_BOLD: button = &m_btnBold; flag = &m_pTextObj->m_bBold; break;
    case IDC_NORMALSET_ITALIC: button = &m_btnItalic; flag = &m_pTextObj->m_bItalic; break;
    case IDC_NORMALSET_UNDERLINE: button = &m_btnUnderline; flag = &m_pTextObj->m_bUnderline; break;
    // Returns early since ChooseSwatchColor posts its own change.
    case IDC_NORMALSET_COLOR: ChooseSwatchColor(); return;
    default: return;
  }
  // The button's state leads and the object's flag is copied from it, so the two agree after each
  // press.
  button->m_bChecked = !button->m_bChecked;
  *flag = button->m_bChecked ? 1 : 0;
  button->Invalidate();
  PostChange();
}

void CTextEditNormalSetWnd::OnFontChange() {
  if (!m_pTextObj) return;
  std::wstring name;
  CFontMgr* fonts = CFontMgr::GetInstance(FALSE);
  const int index = m_cbFont.GetCurSel();
  // The list no longer matching the font manager's leaves the face alone.
  if (!fonts || index < 0 || !fonts->GetFontName(index, name) || name.empty()) return;
  m_pTextObj->FontType = name;
  PostChange();
}

// Inverse of the index computed in LoadTextObj: entry 16 with a minimum of 8 is size 24.
void CTextEditNormalSetWnd::OnSizeChange() {
  if (!m_pTextObj) return;
  const int index = m_cbSize.GetCurSel();
  if (index < 0) return;
  m_pTextObj->FontSize = index + kMinFontSize;
  PostChange();
}

// Writes the same alpha into the text colour and into ReservInt1, the colour behind the advanced
// panel's swatch, so both fade together. The lower 24 bits stay: position 50 turns 0xFF3366CC into
// 0x803366CC. The caller, OnHScroll, posts the change.
void CTextEditNormalSetWnd::OnSliderMoved(int pos) {
  const DWORD alpha = static_cast<DWORD>(AlphaFromPos(pos));
  m_pTextObj->m_color = (m_pTextObj->m_color & 0x00FFFFFFu) | (alpha << 24);
  m_pTextObj->ReservInt1 =
      static_cast<int>((static_cast<DWORD>(m_pTextObj->ReservInt1) & 0x00FFFFFFu) | (alpha << 24));
  SetPercent(pos);
}
