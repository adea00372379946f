// What the two text settings panels share: the skin pictures of their
// layout sections, the colour dialog and the drawing of their labels.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/CusSliderCtrl.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "mfc/Afx.h"
#include "objects/TextObj.h"

class CXMLProfile;
namespace Gdiplus {
class Graphics;
}

namespace textedit {

// The skin folder, ending with a separator.
std::wstring SkinFolder();
// The rectangle of a layout section (Left, Top, Right, Bottom).
CRect SectionRect(CXMLProfile* profile, const char* section);
// A picture button at its section's rectangle with its section's four
// pictures; a check button shows its pressed picture while checked.
void CreateSectionButton(CImageButton& button, CWnd* parent, UINT id, CXMLProfile* profile, const char* section,
                         GetBkDCProc bkProc);
void CreateSectionCheckButton(CImageCheckButton& button, CWnd* parent, UINT id, CXMLProfile* profile,
                              const char* section, GetBkDCProc bkProc);
// A 0-100 slider at the rectangle of rectSection with the thumb and channel
// pictures of the other two sections ("BkImage").
CCusSliderCtrl* CreateSectionSlider(CWnd* parent, UINT id, CXMLProfile* profile, const char* rectSection,
                                    const char* thumbSection, const char* channelSection, GetBkDCProc bkProc,
                                    CRect* rectOut);
// A memory DC with a bitmap of the window's client size.
void CreateMemoryDC(CWnd* wnd, CDC& dc, CBitmap& bitmap);
// Runs the colour dialog from an ARGB colour; on OK *argb becomes the chosen
// colour, opaque, and TRUE is returned.
BOOL ChooseOpaqueColor(CWnd* owner, COLORREF* customColors, DWORD* argb);
// A label in the panels' font at a point.
void DrawLabel(Gdiplus::Graphics& g, const wchar_t* text, float x, float y);
// Labels of resource strings, each at its point.
struct ResLabel {
  UINT id;
  float x, y;
};
void DrawResLabels(Gdiplus::Graphics& g, const ResLabel* labels, size_t count);
template <size_t N>
void DrawResLabels(Gdiplus::Graphics& g, const ResLabel (&labels)[N]) {
  DrawResLabels(g, labels, N);
}
// A swatch of an ARGB colour, made opaque.
void DrawSwatch(Gdiplus::Graphics& g, const CRect& rc, DWORD argb);

}  // namespace textedit
