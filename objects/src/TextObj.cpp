// The text object: drawing, fitting, the five-handle geometry and its copies.
#include "objects/TextObj.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/FontMgr.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"

namespace {

// Indexes of the handles a text object has: the rotation handle and the corners.
constexpr int kTextHandles[5] = {0, 1, 3, 5, 7};

}  // namespace

CTextObj::CTextObj() { m_nKind = OBJ_KIND_TEXT; }

CTextObj::~CTextObj() = default;

// The caller owns the new object. The effect record and the kept picture are not carried over; the
// copy works them out when it is drawn.
CBaseObj* CTextObj::Clone() const {
  CTextObj* copy = new CTextObj();
  copy->FontSize = FontSize;
  copy->FontType = FontType;
  copy->m_color = m_color;
  copy->m_rect = m_rect;
  copy->TextContent = TextContent;
  copy->CopyLookFrom(*this);
  copy->ReservInt1 = ReservInt1;
  copy->m_nHitFlag = m_nHitFlag;
  copy->m_dAngle = m_dAngle;
  copy->m_bLocked = m_bLocked;
  return copy;
}

void CTextObj::Draw(CDC* pDC) {
  if (!m_bVisible || !pDC || !pDC->GetSafeHdc()) return;
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  // Fitting comes first because it changes m_rect, which is part of the look compared next.
  if (m_bFitText == 1) FitBoxToText(g);
  // The look is compared at every draw, so code that changes a member need not mark the picture as
  // stale. A look that could not be kept is still valid, so it is painted directly without another
  // attempt to build it.
  if (!m_render.render.valid || !SameLook(m_render.render, CurrentLook())) BuildRender();
  const Render& kept = m_render.render;
  if (!kept.cached) {
    PaintText(g);
    return;
  }
  // A kept look without a picture means that painting left no visible pixel.
  if (!kept.picture) return;
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  // The size is given in pixels, so the picture's resolution cannot scale it.
  g.DrawImage(kept.picture.get(), Gdiplus::Rect(kept.x, kept.y, static_cast<INT>(kept.picture->GetWidth()),
                                                static_cast<INT>(kept.picture->GetHeight())));
}

void CTextObj::FitBoxToText(Gdiplus::Graphics& g) {
  // The measuring font: the face, or the generic sans-serif family when the
  // face is not installed; always regular.
  Gdiplus::FontFamily face(FontType.c_str());
  const Gdiplus::FontFamily* family =
      face.GetLastStatus() == Gdiplus::Ok ? &face : Gdiplus::FontFamily::GenericSansSerif();
  Gdiplus::Font font(family, static_cast<float>(FontSize), Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::StringFormat format(0);
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  if (m_bVertical) format.SetFormatFlags(Gdiplus::StringFormatFlagsDirectionVertical);
  // Only the right and bottom sides follow the text.
  const std::wstring measured = TextContent.empty() ? std::wstring(L" ") : TextContent;
  Gdiplus::RectF bounds;
  // The zero width and height of the layout rectangle mean no limit, so the text is measured
  // without wrapping.
  g.MeasureString(measured.c_str(), -1, &font,
                  Gdiplus::RectF(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top), 0, 0), &format,
                  &bounds);
  // The cast drops the fraction. With a top of 100 and a measured height of 30.6, the bottom is
  // 135.6 and becomes 135.
  m_rect.bottom = static_cast<LONG>(bounds.Y + bounds.Height + 5.0);
  m_rect.right = static_cast<LONG>(bounds.X + bounds.Width + 5.0);
  // The request is cleared, so the box is fitted once and later resizing by the user stays.
  m_bFitText = 0;
}

void CTextObj::PaintText(Gdiplus::Graphics& g) {
  const int fontStyle = (m_bBold ? Gdiplus::FontStyleBold : 0) | (m_bItalic ? Gdiplus::FontStyleItalic : 0) |
                        (m_bUnderline ? Gdiplus::FontStyleUnderline : 0);
  const float size = static_cast<float>(FontSize);
  Gdiplus::SolidBrush brush{Gdiplus::Color(m_color)};
  Gdiplus::StringFormat format(0);
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  if (m_bVertical) format.SetFormatFlags(Gdiplus::StringFormatFlagsDirectionVertical);

  // The saved state brings back the caller's transform, smoothing and text hint at the end. The
  // turn and the effect painters change these freely in between.
  const Gdiplus::GraphicsState state = g.Save();
  // The half is taken in whole numbers, as in HitTest and BuildRender, so all of them turn about
  // the same centre: sides 10 and 21 give 15.
  const float cx = static_cast<float>(m_rect.left + (m_rect.right - m_rect.left) / 2);
  const float cy = static_cast<float>(m_rect.top + (m_rect.bottom - m_rect.top) / 2);
  // GDI+ puts each new transform before the earlier ones, so these act from last to first: the
  // centre moves to the origin, the text turns, and the centre moves back.
  g.TranslateTransform(cx, cy);
  g.RotateTransform(static_cast<float>(m_dAngle));
  g.TranslateTransform(-cx, -cy);

  m_effect.m_nFontStyle = fontStyle;
  // SetFormat clones, so the record does not depend on this local format after the method ends.
  m_effect.SetFormat(&format);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);

  int effect = -1;
  // Both switches together must be tested first, otherwise outline alone would win and the shadow
  // would be lost.
  if (m_bOutline && m_bShadow) effect = 8;
  else if (m_bOutline) effect = 7;
  else if (m_bShadow) effect = 5;

  if (effect >= 0) {
    // DrawEffect fills in the box and colours but not the text, face or size, so they are set here
    // before the call.
    m_effect.m_strText = TextContent;
    m_effect.m_strFace = FontType;
    m_effect.m_nFontSize = FontSize;
    DrawEffect(effect, &g);
  } else {
    const Gdiplus::RectF box(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top),
                             static_cast<float>(m_rect.right - m_rect.left),
                             static_cast<float>(m_rect.bottom - m_rect.top));
    Gdiplus::GraphicsPath path;
    // This fails for a face that is not installed and also when the string cannot be added in the
    // wanted style; either one leads to the replacement below.
    auto addWith = [&](const std::wstring& faceName) {
      Gdiplus::FontFamily f(faceName.c_str());
      if (f.GetLastStatus() != Gdiplus::Ok) return false;
      return path.AddString(TextContent.c_str(), -1, &f, fontStyle, size, box, &format) == Gdiplus::Ok;
    };
    if (!addWith(FontType)) {
      // A face that is not installed: "宋体", then the last installed family.
      if (addWith(L"宋体")) {
        // The object's own face is changed, so later draws do not search again, and comparisons
        // and copies see the new face. The effect branch leaves FontType alone and relies on the
        // fallback in FamilyOf.
        FontType = L"宋体";
      } else {
        CFontMgr* fonts = CFontMgr::GetInstance(TRUE);
        std::wstring last;
        if (fonts && fonts->GetFontName(fonts->GetFontCount() - 1, last)) {
          FontType = last;
          addWith(last);
        }
      }
    }
    g.FillPath(&brush, &path);
  }
  g.Restore(state);
}

// Whatever changes the painted pixels has to be recorded here and compared in SameLook; a property
// left out would keep showing the old picture.
CTextObj::Render CTextObj::CurrentLook() const {
  Render look;
  look.text = TextContent;
  look.face = FontType;
  look.size = FontSize;
  // Each switch takes one bit, which works only while the switches hold 0 or 1. Bold with
  // underline gives 1 + 4 = 5.
  look.style = m_bBold | m_bItalic << 1 | m_bUnderline << 2 | m_bOutline << 3 | m_bShadow << 4 | m_bVertical << 5;
  look.outline = ReservInt1;
  look.outlineWidth = m_fOutlineWidth;
  look.colour = m_color;
  look.rect = m_rect;
  look.angle = m_dAngle;
  return look;
}

// Exact comparison of the floating-point values is right here, since both sides are plain copies
// of the same members, not separate calculations.
bool CTextObj::SameLook(const Render& a, const Render& b) {
  return a.text == b.text && a.face == b.face && a.size == b.size && a.style == b.style && a.outline == b.outline &&
         a.outlineWidth == b.outlineWidth && a.colour == b.colour && a.rect.left == b.rect.left &&
         a.rect.top == b.rect.top && a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom &&
         a.angle == b.angle;
}

// Paints the text once into a transparent bitmap, trims it to the painted pixels and keeps it with
// its place. Wherever that cannot be done, the look is stored as valid but not cached, and Draw
// paints directly.
void CTextObj::BuildRender() {
  Render render = CurrentLook();
  render.valid = true;
  // The kept area: the turned box with room around it for glyphs that pass
  // the box, the outline and the shadow.
  const double turn = m_dAngle * kObjPi / 180.0;
  const double cx = m_rect.left + (m_rect.right - m_rect.left) / 2;
  const double cy = m_rect.top + (m_rect.bottom - m_rect.top) / 2;
  double minX = cx, minY = cy, maxX = cx, maxY = cy;
  const LONG xs[2] = {m_rect.left, m_rect.right}, ys[2] = {m_rect.top, m_rect.bottom};
  // The four corners are turned to find the upright area around them. A box of 100 by 20 at the
  // origin has its centre at (50, 10); turned by 90 degrees, its corner (0, 0) lands at (60, -40).
  for (LONG x : xs)
    for (LONG y : ys) {
      const double px = cx + (x - cx) * std::cos(turn) - (y - cy) * std::sin(turn);
      const double py = cy + (x - cx) * std::sin(turn) + (y - cy) * std::cos(turn);
      minX = std::min(minX, px);
      maxX = std::max(maxX, px);
      minY = std::min(minY, py);
      maxY = std::max(maxY, py);
    }
  // Size 20 with an outline of 1.5 gives 40 + 2 + 8 = 50. A negative size counts as 0, so it
  // cannot shrink the margin.
  const int margin = 2 * std::max(FontSize, 0) + static_cast<int>(std::ceil(m_fOutlineWidth)) + 8;
  const int left = static_cast<int>(std::floor(minX)) - margin;
  const int top = static_cast<int>(std::floor(minY)) - margin;
  // With sides 0 and 100 and a margin of 50, left is -50 and the width is 100 + 50 + 50 = 200.
  const int width = static_cast<int>(std::ceil(maxX)) + margin - left;
  const int height = static_cast<int>(std::ceil(maxY)) + margin - top;
  // The product is formed in 64 bits so that it cannot overflow. An area of 2000 by 2000 is just
  // within the limit.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > 4000000LL) {
    m_render.render = render;  // too large to keep: painted directly
    return;
  }
  auto layer = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  {
    // The block ends the Graphics, and with it the drawing, before the bitmap's bits are locked.
    Gdiplus::Graphics g(layer.get());
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    // This shift brings the area's corner to pixel (0, 0). PaintText adds its turn inside it, so
    // it can go on using the object's own coordinates.
    g.TranslateTransform(static_cast<float>(-left), static_cast<float>(-top));
    PaintText(g);
  }
  // Painting may have settled the face; the look is what was painted.
  Render painted = CurrentLook();
  painted.valid = true;

  // The painted pixels' bounds; pixels on the area's edge mean the text may
  // reach past it, and such a text is painted directly.
  Gdiplus::BitmapData data{};
  const Gdiplus::Rect all(0, 0, width, height);
  if (layer->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    m_render.render = painted;
    return;
  }
  // The bounds start inside out; r is still -1 after the scan if no pixel was painted.
  int l = width, t = height, r = -1, b = -1;
  for (int y = 0; y < height; ++y) {
    // The stride counts bytes and may differ from the width times four, so the row is found
    // through a byte pointer before the cast.
    const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < width; ++x) {
      // The top byte is the alpha. Even the faintest edge pixel counts, so trimming does not cut
      // off smoothed edges.
      if ((row[x] >> 24) == 0) continue;
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
  }
  layer->UnlockBits(&data);
  if (r < 0) {
    painted.cached = true;  // nothing shows
  } else if (l > 0 && t > 0 && r < width - 1 && b < height - 1) {
    // Both bounds are inclusive, hence the added 1: columns 50 to 149 make a width of 100.
    painted.picture.reset(layer->Clone(l, t, r - l + 1, b - t + 1, PixelFormat32bppARGB));
    if (painted.picture && painted.picture->GetLastStatus() == Gdiplus::Ok) {
      painted.cached = true;
      // The trimmed offset is turned back into the object's coordinates: a left of -50 with a
      // first column of 52 gives x = 2.
      painted.x = left + l;
      painted.y = top + t;
    } else {
      painted.picture.reset();
    }
  }
  m_render.render = painted;
}

// Uses the same handle table as HitTestHandle, so the handles shown are the ones that can be
// grabbed.
void CTextObj::DrawSelection(CDC* pDC, int) { DrawSelectionWith(pDC, kTextHandles, 5); }

int CTextObj::HitTestHandle(int x, int y, int) { return HitTestHandles(x, y, kTextHandles, 5); }

// Turns the point back by the object's angle and tests it against the upright box. The right and
// bottom limits are excluded, and a side shorter than 2 has a half of 0 and is never hit.
BOOL CTextObj::HitTest(int x, int y) {
  const int hw = (m_rect.right - m_rect.left) / 2;
  const int hh = (m_rect.bottom - m_rect.top) / 2;
  const int cx = m_rect.left + hw;
  const int cy = m_rect.top + hh;
  POINT p{x, y};
  RotatePoint(-GetWholeAngle(), cx, cy, p);
  return (cx - hw <= p.x && p.x < cx + hw && cy - hh <= p.y && p.y < cy + hh) ? TRUE : FALSE;
}

void CTextObj::Move(int dx, int dy) {
  m_rect.left += dx;
  m_rect.right += dx;
  m_rect.top += dy;
  m_rect.bottom += dy;
}

void CTextObj::TransformedBox(int handle, int x1, int y1, int x2, int y2, RECT* box, double* angle) const {
  int hw = (m_rect.right - m_rect.left) / 2;
  int hh = (m_rect.bottom - m_rect.top) / 2;
  POINT c{m_rect.left + hw, m_rect.top + hh};
  *angle = m_dAngle;
  if (handle == HANDLE_ROTATE || (handle >= 1 && handle <= 3)) {
    // Text turns by whole degrees.
    const double delta = static_cast<double>(static_cast<int>(AngleDeltaFromDrag(x1, y1, x2, y2, c.x, c.y)));
    *angle = TurnedAngle(m_dAngle, delta);
  } else {
    POINT nc;
    int nhw, nhh;
    // The new centre and halves are read only when ResizeBox returns true; otherwise the box keeps
    // its place and size.
    if (ResizeBox(handle, x1, y1, x2, y2, c.x, c.y, hw, hh, &nc, &nhw, &nhh)) {
      c = nc;
      hw = nhw;
      hh = nhh;
    }
  }
  // Halves of at least 1 keep the box at least 2 by 2, so dragging cannot empty it or turn it
  // inside out.
  if (hw < 1) hw = 1;
  if (hh < 1) hh = 1;
  *box = RECT{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

void CTextObj::Transform(int handle, int x1, int y1, int x2, int y2) {
  if (m_bLocked) return;
  RECT box;
  double angle;
  TransformedBox(handle, x1, y1, x2, y2, &box, &angle);
  m_rect = box;
  m_dAngle = angle;
}

void CTextObj::DrawTracker(CDC* pDC, int handle, int x1, int y1, int x2, int y2) {
  if (!m_bVisible) return;
  RECT box = m_rect;
  double angle = m_dAngle;
  // A locked object shows its present box, matching Transform, which leaves it unchanged.
  if (!m_bLocked) TransformedBox(handle, x1, y1, x2, y2, &box, &angle);
  DrawTrackerBox(pDC, box, static_cast<int>(angle));
}

// The alpha is masked off, so 0xFF102030 and 0x80102030 count as the same colour. Underline,
// outline, shadow and vertical are not compared here; HasFormatOf does compare them.
bool CTextObj::IsEqual(const CBaseObj& other) const {
  const CTextObj* text = dynamic_cast<const CTextObj*>(&other);
  if (!text || !CBaseObj::IsEqual(other)) return false;
  return TextContent == text->TextContent && FontType == text->FontType && FontSize == text->FontSize &&
         (m_color & 0x00FFFFFF) == (text->m_color & 0x00FFFFFF) && m_rect.left == text->m_rect.left &&
         m_rect.top == text->m_rect.top && m_rect.right == text->m_rect.right &&
         m_rect.bottom == text->m_rect.bottom && m_bBold == text->m_bBold && m_bItalic == text->m_bItalic;
}

// Clone and the other copying methods share this list, so a new look switch added here reaches
// them all. CurrentLook and HasFormatOf need it too.
void CTextObj::CopyLookFrom(const CTextObj& src) {
  m_bBold = src.m_bBold;
  m_bItalic = src.m_bItalic;
  m_bUnderline = src.m_bUnderline;
  m_bOutline = src.m_bOutline;
  m_bShadow = src.m_bShadow;
  m_bVertical = src.m_bVertical;
  m_fOutlineWidth = src.m_fOutlineWidth;
}

// The box and angle stay the object's own. The fit request makes the next Draw size the box to the
// new text from its present top left corner.
int CTextObj::CopyFormatFrom(const CTextObj& src) {
  TextContent = src.TextContent;
  FontSize = src.FontSize;
  FontType = src.FontType;
  m_color = src.m_color;
  CopyLookFrom(src);
  ReservInt1 = src.ReservInt1;
  m_bLocked = src.m_bLocked;
  Layer = src.Layer;
  m_bFitText = 1;
  return 0;
}

// Compares the members that CopyFormatFrom copies, the colour with its alpha included. The two
// lists must change together.
bool CTextObj::HasFormatOf(const CTextObj& src) const {
  return TextContent == src.TextContent && FontSize == src.FontSize && FontType == src.FontType &&
         m_color == src.m_color && m_bBold == src.m_bBold && m_bItalic == src.m_bItalic &&
         m_bUnderline == src.m_bUnderline && m_bOutline == src.m_bOutline && m_bShadow == src.m_bShadow &&
         m_bVertical == src.m_bVertical && m_fOutlineWidth == src.m_fOutlineWidth && ReservInt1 == src.ReservInt1 &&
         m_bLocked == src.m_bLocked && Layer == src.Layer;
}

// Unlike CopyFormatFrom, this also takes the box, the angle and both serial numbers, and asks for
// no new fit.
int CTextObj::CopyFrom(const CTextObj& src) {
  TextContent = src.TextContent;
  FontType = src.FontType;
  SerialNumber = src.SerialNumber;
  SelfSerialNumber = src.SelfSerialNumber;
  FontSize = src.FontSize;
  m_dAngle = src.m_dAngle;
  m_rect = src.m_rect;
  m_color = src.m_color;
  ReservInt1 = src.ReservInt1;
  Layer = src.Layer;
  CopyLookFrom(src);
  m_bLocked = src.m_bLocked;
  Style = (m_bBold ? 1 : 0) + (m_bItalic ? 1 : 0);
  return 0;
}

CTextObj& CTextObj::Assign(const CTextObj& src) {
  if (this == &src) return *this;
  CBaseObj::operator=(src);
  TextContent = src.TextContent;
  FontType = src.FontType;
  FontSize = src.FontSize;
  CopyLookFrom(src);
  // The record's own assignment clones the string format, so the two objects do not share it.
  m_effect = src.m_effect;
  return *this;
}

int CTextObj::PackStyle() const {
  return (m_bBold ? TEXT_STYLE_BOLD : 0) | (m_bItalic ? TEXT_STYLE_ITALIC : 0) |
         (m_bUnderline ? TEXT_STYLE_UNDERLINE : 0) | (m_bOutline ? TEXT_STYLE_OUTLINE : 0) |
         (m_bShadow ? TEXT_STYLE_SHADOW : 0) | (m_bVertical ? TEXT_STYLE_VERTICAL : 0) |
         (m_bLocked ? TEXT_STYLE_LOCKED : 0);
}

// Reverses PackStyle. Each switch is written, so a missing bit turns it off, and the values are
// exactly 0 or 1, as the shifts in CurrentLook need. Style keeps the whole number, including bits
// that have no switch here.
void CTextObj::UnpackStyle(int style) {
  m_bBold = (style & TEXT_STYLE_BOLD) ? 1 : 0;
  m_bItalic = (style & TEXT_STYLE_ITALIC) ? 1 : 0;
  m_bUnderline = (style & TEXT_STYLE_UNDERLINE) ? 1 : 0;
  m_bOutline = (style & TEXT_STYLE_OUTLINE) ? 1 : 0;
  m_bShadow = (style & TEXT_STYLE_SHADOW) ? 1 : 0;
  m_bVertical = (style & TEXT_STYLE_VERTICAL) ? 1 : 0;
  m_bLocked = (style & TEXT_STYLE_LOCKED) ? 1 : 0;
  Style = style;
}

// Copies the object's box and colours into the effect record and runs painter n. A number outside
// 0 to 8 or a null graphics does nothing. Text, face, size, font style and format must already be
// in the record, as PaintText leaves them.
void CTextObj::DrawEffect(int n, Gdiplus::Graphics* g) {
  if (n > 8 || n < 0 || !g) return;
  TextEffectParams& p = m_effect;
  p.m_fLayoutX = static_cast<float>(m_rect.left);
  p.m_fLayoutY = static_cast<float>(m_rect.top);
  p.m_fLayoutWidth = static_cast<float>(m_rect.right - m_rect.left);
  p.m_fLayoutHeight = static_cast<float>(m_rect.bottom - m_rect.top);
  // The colour is split from the top byte down: 0x80FF4020 gives alpha 128, red 255, green 64 and
  // blue 32.
  p.m_nAlpha = (m_color >> 24) & 0xFF;
  p.m_nRed = (m_color >> 16) & 0xFF;
  p.m_nGreen = (m_color >> 8) & 0xFF;
  p.m_nBlue = m_color & 0xFF;
  // ReservInt1 holds the outline colour in the same byte order as m_color.
  const DWORD outline = static_cast<DWORD>(ReservInt1);
  auto setOutline = [&] {
    p.m_nAlpha2 = (outline >> 24) & 0xFF;
    p.m_nRed2 = (outline >> 16) & 0xFF;
    p.m_nGreen2 = (outline >> 8) & 0xFF;
    p.m_nBlue2 = outline & 0xFF;
    p.m_fPenWidth = m_fOutlineWidth;
  };
  auto setOrigin = [&] {
    p.m_fOriginX = static_cast<float>(m_rect.left);
    p.m_fOriginY = static_cast<float>(m_rect.top);
  };
  switch (n) {
    case 0: PaintTextGradient(p, *g); break;
    case 1: PaintTextTexture(p, *g); break;
    // The two drop-shadow painters draw from a point instead of the layout box, so the origin has
    // to be set first.
    case 2: setOrigin(); PaintTextDropShadow(p, *g); break;
    case 3: setOrigin(); PaintTextDropShadowAlt(p, *g); break;
    case 4: PaintTextHatch(p, *g); break;
    case 5:
      p.m_nTextLength = static_cast<int>(p.m_strText.size());
      p.m_nOffset = 3;
      PaintTextShadow(p, *g);
      break;
    case 6: p.m_nHatchStyle2 = 4; PaintTextHatchShadow(p, *g); break;
    // The outline colour and pen width must be in the record before this painter runs, since it
    // builds its pen from them.
    case 7: setOutline(); PaintTextOutline(p, *g); break;
    case 8:
      setOrigin();
      p.m_nTextLength = static_cast<int>(p.m_strText.size());
      p.m_nHatchStyle2 = 4;
      setOutline();
      PaintTextOutlineShadow(p, *g);
      break;
  }
}
