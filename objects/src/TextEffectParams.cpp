// The effect record and the painters of the text styles.
#include "objects/TextEffectParams.h"

#include <memory>
#include <string>

#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"

namespace {

using Gdiplus::Color;
using Gdiplus::RectF;

// Paints a text record in several styles with GDI+ and manages the record's own copy of the string
// format. The string painters go through DrawStringPainter, which builds the family and font and
// then calls a small paint function. The path painters turn the text into shapes with AddText and
// fill them. Both routes draw from back to front, so a shadow or outline must be filled before the
// text. A painter returns 0 whether or not it could draw, and the record's text, face, size,
// colours and position must be set before the call.
Color TextColour(const TextEffectParams& p) {
  // Each cast keeps the low eight bits, so a component outside 0 to 255 wraps: 256 would become 0.
  return Color(static_cast<BYTE>(p.m_nAlpha), static_cast<BYTE>(p.m_nRed),
               static_cast<BYTE>(p.m_nGreen), static_cast<BYTE>(p.m_nBlue));
}

// The outline takes the text's alpha, not its own.
Color OutlineColour(const TextEffectParams& p) {
  return Color(static_cast<BYTE>(p.m_nAlpha), static_cast<BYTE>(p.m_nRed2),
               static_cast<BYTE>(p.m_nGreen2), static_cast<BYTE>(p.m_nBlue2));
}

// The shift moves the box but keeps its size, so a shadow breaks into lines just as its text does.
RectF LayoutBox(const TextEffectParams& p, float dx = 0.0f, float dy = 0.0f) {
  return RectF(p.m_fLayoutX + dx, p.m_fLayoutY + dy, p.m_fLayoutWidth, p.m_fLayoutHeight);
}

// The family of the record's face; a face that is not installed (or no face
// at all) draws in the generic sans-serif family, as the text object measures
// it, so the text never vanishes. Null only when no family can be had.
std::unique_ptr<Gdiplus::FontFamily> FamilyOf(const TextEffectParams& p) {
  // GDI+ reports an unknown face through the object's status rather than by an exception, so the
  // status must be read before the family is used.
  auto family = std::make_unique<Gdiplus::FontFamily>(p.m_strFace.c_str());
  if (family->GetLastStatus() == Gdiplus::Ok) return family;
  const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
  if (!generic || generic->GetLastStatus() != Gdiplus::Ok) return nullptr;
  // The generic family is a shared object that belongs to GDI+ and must not be deleted. The clone
  // gives the caller one that its unique_ptr can own.
  return std::unique_ptr<Gdiplus::FontFamily>(generic->Clone());
}

// The length of -1 makes GDI+ read up to the terminating null, so a null inside the text would end
// it early. A null format is accepted and means the default layout.
void AddText(Gdiplus::GraphicsPath& path, const TextEffectParams& p, const Gdiplus::FontFamily& family,
             const RectF& box) {
  path.AddString(p.m_strText.c_str(), -1, &family, p.m_nFontStyle, static_cast<float>(p.m_nFontSize), box,
                 p.m_pFormat);
}

// The drawn-string painters: a font of the face, size and style.
int DrawStringPainter(TextEffectParams& p, Gdiplus::Graphics& g,
                      void (*paint)(TextEffectParams&, Gdiplus::Graphics&, const Gdiplus::Font&)) {
  // The family has to live until the font is made from it. The paint functions capture nothing,
  // which lets them pass as plain function pointers, so they get the record as an argument.
  auto family = FamilyOf(p);
  if (!family) return 0;
  Gdiplus::Font font(family.get(), static_cast<float>(p.m_nFontSize), p.m_nFontStyle, Gdiplus::UnitPixel);
  if (font.GetLastStatus() != Gdiplus::Ok) return 0;
  paint(p, g, font);
  return 0;
}

// The black copy goes first and the text covers it. With origin (10, 20) and offset 1 the black
// copy starts at (11, 21). Both are placed by a point, so the width of the layout box does not
// wrap them. The black stays opaque whatever the record's alpha is.
void DrawOffset(TextEffectParams& p, Gdiplus::Graphics& g, const Gdiplus::Font& font, float offset) {
  Gdiplus::SolidBrush black(Color(0xFF000000));
  Gdiplus::SolidBrush text(TextColour(p));
  g.DrawString(p.m_strText.c_str(), -1, &font, Gdiplus::PointF(p.m_fOriginX + offset, p.m_fOriginY + offset),
               p.m_pFormat, &black);
  g.DrawString(p.m_strText.c_str(), -1, &font, Gdiplus::PointF(p.m_fOriginX, p.m_fOriginY), p.m_pFormat,
               &text);
}

}  // namespace

// A new record has white opaque text, a black outline colour, size 0 and an empty box, so the size
// and place must be filled in before painting. The format is allocated here and owned by the
// record.
TextEffectParams::TextEffectParams()
    : m_nFontStyle(3), m_nFontSize(0), m_nAlpha(255), m_nRed(255), m_nGreen(255), m_nBlue(255),
      m_fOriginX(0), m_fOriginY(0), m_nTextLength(0), m_pFormat(new Gdiplus::StringFormat(0)),
      m_fLayoutX(0), m_fLayoutY(0), m_fLayoutWidth(0), m_fLayoutHeight(0), m_nSecondSize(0),
      m_nAlpha2(255), m_nRed2(0), m_nGreen2(0), m_nBlue2(0), m_nOffset(0), m_fPenWidth(1.0f),
      m_fSecondX(0), m_fSecondY(0), m_nHatchStyle(2), m_nHatchStyle2(3) {
  m_pFormat->SetAlignment(Gdiplus::StringAlignmentNear);
  m_pFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
}

// The format is cloned because each record deletes its own; sharing the pointer would delete it
// twice. A null format stays null. A new field has to be added here, in the default constructor
// and in the assignment.
TextEffectParams::TextEffectParams(const TextEffectParams& other)
    : m_strText(other.m_strText), m_strFace(other.m_strFace), m_nFontStyle(other.m_nFontStyle),
      m_nFontSize(other.m_nFontSize), m_nAlpha(other.m_nAlpha), m_nRed(other.m_nRed),
      m_nGreen(other.m_nGreen), m_nBlue(other.m_nBlue), m_fOriginX(other.m_fOriginX),
      m_fOriginY(other.m_fOriginY), m_nTextLength(other.m_nTextLength),
      m_pFormat(other.m_pFormat ? other.m_pFormat->Clone() : nullptr), m_fLayoutX(other.m_fLayoutX),
      m_fLayoutY(other.m_fLayoutY), m_fLayoutWidth(other.m_fLayoutWidth),
      m_fLayoutHeight(other.m_fLayoutHeight), m_nSecondSize(other.m_nSecondSize),
      m_nAlpha2(other.m_nAlpha2), m_nRed2(other.m_nRed2), m_nGreen2(other.m_nGreen2),
      m_nBlue2(other.m_nBlue2), m_nOffset(other.m_nOffset), m_fPenWidth(other.m_fPenWidth),
      m_fSecondX(other.m_fSecondX), m_fSecondY(other.m_fSecondY), m_nHatchStyle(other.m_nHatchStyle),
      m_nHatchStyle2(other.m_nHatchStyle2) {}

TextEffectParams& TextEffectParams::operator=(const TextEffectParams& other) {
  if (this == &other) return *this;
  // The copy is made before anything here changes, so an exception while copying leaves this
  // record as it was.
  TextEffectParams copy(other);
  std::swap(m_pFormat, copy.m_pFormat);  // the old format goes with the copy
  m_strText = std::move(copy.m_strText);
  m_strFace = std::move(copy.m_strFace);
  m_nFontStyle = other.m_nFontStyle;
  m_nFontSize = other.m_nFontSize;
  m_nAlpha = other.m_nAlpha;
  m_nRed = other.m_nRed;
  m_nGreen = other.m_nGreen;
  m_nBlue = other.m_nBlue;
  m_fOriginX = other.m_fOriginX;
  m_fOriginY = other.m_fOriginY;
  m_nTextLength = other.m_nTextLength;
  m_fLayoutX = other.m_fLayoutX;
  m_fLayoutY = other.m_fLayoutY;
  m_fLayoutWidth = other.m_fLayoutWidth;
  m_fLayoutHeight = other.m_fLayoutHeight;
  m_nSecondSize = other.m_nSecondSize;
  m_nAlpha2 = other.m_nAlpha2;
  m_nRed2 = other.m_nRed2;
  m_nGreen2 = other.m_nGreen2;
  m_nBlue2 = other.m_nBlue2;
  m_nOffset = other.m_nOffset;
  m_fPenWidth = other.m_fPenWidth;
  m_fSecondX = other.m_fSecondX;
  m_fSecondY = other.m_fSecondY;
  m_nHatchStyle = other.m_nHatchStyle;
  m_nHatchStyle2 = other.m_nHatchStyle2;
  return *this;
}

TextEffectParams::~TextEffectParams() { delete m_pFormat; }

// The new format is cloned before the old one is deleted, so passing the record's own format
// works. The caller keeps its object, and null leaves the record without a format.
void TextEffectParams::SetFormat(const Gdiplus::StringFormat* format) {
  Gdiplus::StringFormat* old = m_pFormat;
  m_pFormat = format ? format->Clone() : nullptr;
  delete old;
}

// ---- painters ------------------------------------------------------------------

int PaintTextGradient(TextEffectParams& p, Gdiplus::Graphics& g) {
  return DrawStringPainter(p, g, [](TextEffectParams& q, Gdiplus::Graphics& gr, const Gdiplus::Font& font) {
    // The gradient band is one line of the font high, not the whole box, and the brush repeats it
    // below, so text of several lines runs through the colours again. Width and height are kept
    // above zero because GDI+ makes no gradient brush from an empty rectangle.
    const float height = font.GetHeight(&gr);
    const RectF band(q.m_fLayoutX, q.m_fLayoutY, q.m_fLayoutWidth > 0 ? q.m_fLayoutWidth : 1.0f,
                     height > 0 ? height : 1.0f);
    Gdiplus::LinearGradientBrush brush(band, Color(0xFFFF6464), Color(0xFF6464FF),
                                       Gdiplus::LinearGradientModeVertical);
    const Color colours[3] = {Color(0xFFFF6464), Color(0xFF64FF64), Color(0xFF6464FF)};
    const Gdiplus::REAL positions[3] = {0.0f, 0.3f, 1.0f};
    // These three stops replace the two constructor colours. GDI+ needs the first position at 0
    // and the last at 1. In a band 40 high, the green lies 12 below the top.
    brush.SetInterpolationColors(colours, positions, 3);
    gr.DrawString(q.m_strText.c_str(), -1, &font, LayoutBox(q), q.m_pFormat, &brush);
  });
}

int PaintTextTexture(TextEffectParams& p, Gdiplus::Graphics& g) {
  return DrawStringPainter(p, g, [](TextEffectParams& q, Gdiplus::Graphics& gr, const Gdiplus::Font& font) {
    // The texture picture lies beside the program, whatever the folder the
    // program was started from.
    const std::wstring path = platform::JoinPath(platform::FromNativePath(platform::ProgramFolder()), L"CK2.jpg");
    Gdiplus::Image texture(path.c_str());
    // A picture that is missing or cannot be read ends the painter quietly, with no text drawn.
    if (texture.GetLastStatus() != Gdiplus::Ok || texture.GetWidth() == 0) return;
    // The brush repeats the picture from the origin of the coordinates, not from the box, so
    // moving the text changes which part of the picture shows in it.
    Gdiplus::TextureBrush brush(&texture);
    gr.DrawString(q.m_strText.c_str(), -1, &font, LayoutBox(q), q.m_pFormat, &brush);
  });
}

int PaintTextDropShadow(TextEffectParams& p, Gdiplus::Graphics& g) {
  return DrawStringPainter(p, g, [](TextEffectParams& q, Gdiplus::Graphics& gr, const Gdiplus::Font& font) {
    DrawOffset(q, gr, font, 1.0f);
  });
}

int PaintTextDropShadowAlt(TextEffectParams& p, Gdiplus::Graphics& g) {
  return DrawStringPainter(p, g, [](TextEffectParams& q, Gdiplus::Graphics& gr, const Gdiplus::Font& font) {
    // The negative offset puts the black copy above and to the left of the text.
    DrawOffset(q, gr, font, -1.0f);
  });
}

int PaintTextHatch(TextEffectParams& p, Gdiplus::Graphics& g) {
  return DrawStringPainter(p, g, [](TextEffectParams& q, Gdiplus::Graphics& gr, const Gdiplus::Font& font) {
    Gdiplus::HatchBrush brush(static_cast<Gdiplus::HatchStyle>(q.m_nHatchStyle), Color(0xFFFF0000),
                              Color(0xFF0058EE));
    gr.DrawString(q.m_strText.c_str(), -1, &font, LayoutBox(q), q.m_pFormat, &brush);
  });
}

int PaintTextHatchShadow(TextEffectParams& p, Gdiplus::Graphics& g) {
  return DrawStringPainter(p, g, [](TextEffectParams& q, Gdiplus::Graphics& gr, const Gdiplus::Font& font) {
    // Lines and ground have the same grey, so the shadow looks solid whichever hatch style the
    // record holds.
    Gdiplus::HatchBrush shadow(static_cast<Gdiplus::HatchStyle>(q.m_nHatchStyle), Color(0xFF787878),
                               Color(0xFF787878));
    Gdiplus::SolidBrush text(TextColour(q));
    gr.DrawString(q.m_strText.c_str(), -1, &font, LayoutBox(q, 2.0f, 2.0f), q.m_pFormat, &shadow);
    gr.DrawString(q.m_strText.c_str(), -1, &font, LayoutBox(q), q.m_pFormat, &text);
  });
}

// The text over its outline: the outline is the text's shape widened by the
// pen, so it shows only when the pen is wider than one pixel.
static void FillOutlinedText(const TextEffectParams& p, Gdiplus::Graphics& g,
                             const Gdiplus::FontFamily& family) {
  // Two paths are needed because Widen replaces the path it works on, while the text must keep its
  // plain shape.
  Gdiplus::GraphicsPath outline, text;
  AddText(outline, p, family, LayoutBox(p));
  AddText(text, p, family, LayoutBox(p));
  Gdiplus::Pen pen(OutlineColour(p), p.m_fPenWidth);
  pen.SetLineJoin(Gdiplus::LineJoinRound);
  // Widen turns the path into the area the pen would cover. A pen of 3 reaches 1.5 to either side
  // of each edge; the text then covers the inner half and 1.5 stays visible outside. Round joins
  // keep sharp corners from growing spikes.
  if (p.m_fPenWidth > 1.0f) outline.Widen(&pen, nullptr, 0.25f);
  Gdiplus::SolidBrush outlineBrush(OutlineColour(p));
  Gdiplus::SolidBrush brush(TextColour(p));
  g.FillPath(&outlineBrush, &outline);
  g.FillPath(&brush, &text);
}

int PaintTextShadow(TextEffectParams& p, Gdiplus::Graphics& g) {
  auto family = FamilyOf(p);
  if (!family) return 0;
  Gdiplus::GraphicsPath shadow, text;
  AddText(shadow, p, *family, LayoutBox(p, 3.0f, 3.0f));
  AddText(text, p, *family, LayoutBox(p));
  // The shadow takes the text's alpha, so the two fade together.
  Gdiplus::SolidBrush grey(Color(static_cast<BYTE>(p.m_nAlpha), 0x78, 0x78, 0x78));
  Gdiplus::SolidBrush brush(TextColour(p));
  g.FillPath(&grey, &shadow);
  g.FillPath(&brush, &text);
  return 0;
}

int PaintTextOutline(TextEffectParams& p, Gdiplus::Graphics& g) {
  auto family = FamilyOf(p);
  if (!family) return 0;
  // The smoothing mode stays set on the caller's graphics. CTextObj::PaintText undoes it by
  // restoring its saved state.
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  FillOutlinedText(p, g, *family);
  return 0;
}

int PaintTextOutlineShadow(TextEffectParams& p, Gdiplus::Graphics& g) {
  auto family = FamilyOf(p);
  if (!family) return 0;
  Gdiplus::GraphicsPath shadow;
  // The shadow comes from the plain glyphs, not the widened outline, and is filled first, so
  // outline and text both lie over it.
  AddText(shadow, p, *family, LayoutBox(p, 3.0f, 3.0f));
  const Color grey(static_cast<BYTE>(p.m_nAlpha), 0x64, 0x64, 0x64);
  Gdiplus::HatchBrush shadowBrush(static_cast<Gdiplus::HatchStyle>(p.m_nHatchStyle), grey, grey);
  g.FillPath(&shadowBrush, &shadow);
  FillOutlinedText(p, g, *family);
  return 0;
}
