// CTextObj: the text element of a diary page: a run of text in one face,
// size, colour and style, laid out from the top-left corner of its box and
// turned with the box, written across or down, with an outline, a shadow or
// both. Its text settings are a second base, TextStruct, which the text
// editor and its panels edit on a whole copy of the object.
//
// The stores copy text objects by value. How the fields meet the text rows:
//   TextContent, FontType, FontSize, Effect, TextNo (read only),
//   ReservInt3, ReservStr1..3     their own columns;
//   m_color                       TextARGB;  ReservInt1 (base) the outline colour;
//   m_rect                        Top, Left, Height, Width;  m_dAngle  Angle;
//   SerialNumber, SelfSerialNumber, Layer   their own columns;
//   the seven flags               the diary Style bits (PackStyle / UnpackStyle);
//   Style                         the whole Style word last read (templates write it);
//   m_fOutlineWidth               the diary ReservInt2 (× 100, truncated);
//   m_nResvInt1, m_nResvInt2      the template ReservInt1 and ReservInt2.
#pragma once

#include <memory>
#include <string>

#include "objects/BaseObj.h"
#include "objects/TextEffectParams.h"

// Bits of the diary text row's Style word.
enum TextStyleBits {
  TEXT_STYLE_BOLD = 1,
  TEXT_STYLE_ITALIC = 2,
  TEXT_STYLE_UNDERLINE = 4,
  TEXT_STYLE_OUTLINE = 8,
  TEXT_STYLE_SHADOW = 16,
  TEXT_STYLE_VERTICAL = 32,
  TEXT_STYLE_LOCKED = 64,
};

// The text settings, in declaration order.
struct TextStruct {
  std::wstring TextContent;
  std::wstring FontType;      // font face name
  int FontSize = 0;           // em size in pixels
  int Style = 0;              // the Style word last read from a row
  int Effect = 0;             // carried; not used for drawing
  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bOutline = 0;
  int m_bShadow = 0;
  int m_bVertical = 0;
  float m_fOutlineWidth = 1.0f;  // pixels
  int m_bUnderline = 0;
  int TextNo = 0;             // row number read from the store; never written
  int m_nResvInt1 = 0;        // carried (template ReservInt1)
  int m_nResvInt2 = 0;        // carried (template ReservInt2)
  int ReservInt3 = 0;
  std::wstring ReservStr1, ReservStr2, ReservStr3;
  int m_bFitText = 0;         // 1: fit the box to the text at the next draw
};

class CTextObj : public CBaseObj, public TextStruct {
 public:
  // Kind 1, outline width 1.0, every style flag, ReservInt1 and the fit
  // flag 0, a fresh SelfSerialNumber.
  CTextObj();
  // A copy by value (the stores' lists): every field, the effect record too.
  CTextObj(const CTextObj& other) = default;
  CTextObj& operator=(const CTextObj& other) = default;
  ~CTextObj() override;

  // ---- slots ----------------------------------------------------------------
  // A new object with the face, size, colour, box, text, style flags, outline
  // width, ReservInt1, hit flag, angle and lock flag; a new identity.
  CBaseObj* Clone() const override;
  void Reserved2(int) override {}
  // Draws the text (fitting the box first when asked); a face that is not
  // installed falls back to "宋体", then to the last installed family, and
  // FontType takes the face that worked.
  void Draw(CDC* pDC) override;
  // Handle circles at the rotation handle and the four corners only.
  void DrawSelection(CDC* pDC, int nReserved) override;
  void DrawTracker(CDC* pDC, int handle, int x1, int y1, int x2, int y2) override;
  void Move(int dx, int dy) override;
  // Turns by whole degrees (14; also 1, 2, 3) or resizes (6 to 13); every
  // call rewrites the box about its centre with half sizes of at least 1.
  void Transform(int handle, int x1, int y1, int x2, int y2) override;
  void Reserved9(int, int, int, int) override {}
  void Reserved10(int, int, int) override {}
  BOOL HitTest(int x, int y) override;
  int Reserved12(int, int, int, int, int) override { return 0; }
  // Tests the rotation handle and the four corners only.
  int HitTestHandle(int x, int y, int nReserved) override;
  int SetColorMode(int) override { return 0; }
  // Same Layer and angle, text, face, size, colour (alpha ignored), box, bold
  // and italic.
  bool IsEqual(const CBaseObj& other) const override;

  // ---- copies ---------------------------------------------------------------
  // The editor's result onto the page object: text, size, face, colour,
  // style flags, outline width, ReservInt1, lock flag and Layer; sets the fit
  // flag. Geometry, angle and identity stay. 0.
  int CopyFormatFrom(const CTextObj& src);
  // Whether CopyFormatFrom(src) would leave every field it copies as it is
  // (the fit flag aside): the editor's copy brings no change.
  bool HasFormatOf(const CTextObj& src) const;
  // The working copy and the store copy: text, face, SerialNumber,
  // SelfSerialNumber, size, angle, box, colour, ReservInt1, Layer, style
  // flags, outline width, lock flag; then Style := bold + italic. 0.
  int CopyFrom(const CTextObj& src);
  // Every base field, text, face, size, style flags, outline width and the
  // effect record; not Style, Effect, TextNo, the reserved fields or the fit
  // flag.
  CTextObj& Assign(const CTextObj& src);
  // The six style flags and the outline width, which every copy takes along.
  void CopyLookFrom(const CTextObj& src);

  // ---- stored style word ----------------------------------------------------
  // The diary Style word of the seven flags (bold … vertical, lock).
  int PackStyle() const;
  // Sets the seven flags from the word and keeps the whole word in Style.
  void UnpackStyle(int style);

  // Fills the effect record for effect n and paints it on g; nothing for n > 8
  // or a null g.
  void DrawEffect(int n, Gdiplus::Graphics* g);

  TextEffectParams m_effect;  // the effect record

 private:
  // The box and angle that Transform with these arguments gives.
  void TransformedBox(int handle, int x1, int y1, int x2, int y2, RECT* box, double* angle) const;
  // The right and bottom sides follow the text (the fit flag's work).
  void FitBoxToText(Gdiplus::Graphics& g);
  // Paints the text with its effect, turned with the box, into g.
  void PaintText(Gdiplus::Graphics& g);

  // The text as last painted: its outlines are costly to fill, and a page
  // repaints every text whenever anything on it moves, so the painted pixels
  // are kept with what they were painted from and drawn again while nothing
  // of that changed. A copy of the object starts without them.
  struct Render {
    std::wstring text, face;
    int size = 0, style = 0, outline = 0;
    float outlineWidth = 0.0f;
    DWORD colour = 0;
    RECT rect{0, 0, 0, 0};
    double angle = 0.0;
    bool valid = false;
    bool cached = false;  // false: paint directly (the text reaches past the kept area)
    int x = 0, y = 0;     // where the kept pixels go on the page
    std::shared_ptr<Gdiplus::Bitmap> picture;  // null: nothing to draw
  };
  struct RenderSlot {
    RenderSlot() = default;
    RenderSlot(const RenderSlot&) {}
    RenderSlot& operator=(const RenderSlot&) {
      render = Render();
      return *this;
    }
    Render render;
  };
  Render CurrentLook() const;
  static bool SameLook(const Render& a, const Render& b);
  void BuildRender();
  RenderSlot m_render;
};
