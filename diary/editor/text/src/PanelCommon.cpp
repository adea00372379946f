/*
 * Builds skinned child controls from sections of a layout profile and supplies the drawing and
 * colour-choosing helpers that go with them. A control's rectangle and picture paths are both
 * looked up by section name, with the paths starting from the current skin folder. The background
 * callback handed to each control is how it reaches the picture behind it, and CreateMemoryDC can
 * prepare such a picture. Colours are held as ARGB and converted only around the system colour
 * dialog.
 */
#include "PanelCommon.h"

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "user/CommDlg.h"

namespace textedit {

std::wstring SkinFolder() {
  std::wstring skin;
  // Without a current config the result is an empty string, so picture paths built on it get no
  // folder prefix.
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  return skin;
}

CRect SectionRect(CXMLProfile* profile, const char* section) {
  // Zeroed first, so a side that ReadLayoutRect leaves alone stays 0.
  RECT rc{};
  CTools tools;
  tools.ReadLayoutRect(profile, section, &rc);
  return CRect(rc);
}

namespace {
void SectionImages(CXMLProfile* profile, const char* section, std::wstring& normal, std::wstring& pressed,
                   std::wstring& hover, std::wstring& disabled) {
  const std::wstring skin = SkinFolder();
  normal = pressed = hover = disabled = skin;
  CTools tools;
  tools.ReadButtonImages(profile, section, normal, pressed, hover, disabled);
}
}  // namespace

void CreateSectionButton(CImageButton& button, CWnd* parent, UINT id, CXMLProfile* profile, const char* section,
                         GetBkDCProc bkProc) {
  // The callback and owner are set before Create, so they are in place when the new window's first
  // messages arrive.
  button.m_pfnGetBkDC = bkProc;
  button.m_pOwner = parent;
  button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, SectionRect(profile, section), parent, id);
  std::wstring normal, pressed, hover, disabled;
  SectionImages(profile, section, normal, pressed, hover, disabled);
  // SetImages takes hover first and normal third, unlike SectionImages; all are wide strings, so a
  // swapped pair would still compile.
  button.SetImages(hover, pressed, normal, disabled);
}

void CreateSectionCheckButton(CImageCheckButton& button, CWnd* parent, UINT id, CXMLProfile* profile,
                              const char* section, GetBkDCProc bkProc) {
  button.m_pfnGetBkDC = bkProc;
  button.m_pOwner = parent;
  button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, SectionRect(profile, section), parent, id);
  std::wstring normal, pressed, hover, disabled;
  SectionImages(profile, section, normal, pressed, hover, disabled);
  button.SetCheckImages(hover, pressed, normal, disabled, pressed, normal);
}

CCusSliderCtrl* CreateSectionSlider(CWnd* parent, UINT id, CXMLProfile* profile, const char* rectSection,
                                    const char* thumbSection, const char* channelSection, GetBkDCProc bkProc,
                                    CRect* rectOut) {
  *rectOut = SectionRect(profile, rectSection);
  auto* slider = new CCusSliderCtrl(bkProc);
  slider->Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, *rectOut, parent, id);
  slider->SetRange(0, 100);
  CTools tools;
  std::wstring thumb = SkinFolder(), channel = SkinFolder();
  tools.ReadBkImagePath(profile, thumbSection, thumb);
  tools.ReadBkImagePath(profile, channelSection, channel);
  slider->SetThumbImage(thumb);
  slider->SetChannelImage(channel);
  return slider;
}

void CreateMemoryDC(CWnd* wnd, CDC& dc, CBitmap& bitmap) {
  CRect client;
  wnd->GetClientRect(&client);
  CClientDC windowDC(wnd);
  dc.CreateCompatibleDC(&windowDC);
  // Made compatible with the window's DC because a fresh memory DC holds a monochrome bitmap. The
  // size is fixed here and does not follow a later resize.
  bitmap.CreateCompatibleBitmap(&windowDC, client.Width(), client.Height());
  dc.SelectObject(&bitmap);
}

BOOL ChooseOpaqueColor(CWnd* owner, COLORREF* customColors, DWORD* argb) {
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = owner ? owner->m_hWnd : nullptr;
  // COLORREF keeps red in the low byte, ARGB in bits 16 to 23: 0x80FF8000 enters as RGB(255, 128,
  // 0) and, if confirmed unchanged, returns as 0xFFFF8000.
  cc.rgbResult = RGB((*argb >> 16) & 0xFF, (*argb >> 8) & 0xFF, *argb & 0xFF);
  cc.lpCustColors = customColors;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  // On cancel or failure *argb keeps its old value, alpha included.
  if (!::ChooseColorW(&cc)) return FALSE;
  *argb = 0xFF000000u | (static_cast<DWORD>(GetRValue(cc.rgbResult)) << 16) |
          (static_cast<DWORD>(GetGValue(cc.rgbResult)) << 8) | GetBValue(cc.rgbResult);
  return TRUE;
}

void DrawLabel(Gdiplus::Graphics& g, const wchar_t* text, float x, float y) {
  Gdiplus::FontFamily family(L"宋体");
  // UnitPixel fixes the height at 12 pixels whatever the screen's DPI.
  Gdiplus::Font font(&family, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF646464));
  g.DrawString(text, -1, &font, Gdiplus::PointF(x, y), &ink);
}

void DrawResLabels(Gdiplus::Graphics& g, const ResLabel* labels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const CString text = CTools::LoadResString(labels[i].id);
    DrawLabel(g, text.GetString(), labels[i].x, labels[i].y);
  }
}

void DrawSwatch(Gdiplus::Graphics& g, const CRect& rc, DWORD argb) {
  Gdiplus::SolidBrush fill(Gdiplus::Color(0xFF000000u | argb));
  g.FillRectangle(&fill, rc.left, rc.top, rc.Width(), rc.Height());
}

}  // namespace textedit
