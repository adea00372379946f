/*
 * Holds the settings of one text painting and owns a private string format: SetFormat and
 * assignment both clone what they are given, and the destructor deletes the clone. The PaintText
 * functions all take these settings with a Graphics and return 0.
 */
#include "diary/objects/TextEffectParams.h"

// The first colour starts as opaque white, the second as opaque black.
TextEffectParams::TextEffectParams()
    : m_nFontStyle(3), m_nFontSize(0), m_nAlpha(255), m_nRed(255), m_nGreen(255), m_nBlue(255),
      m_fOriginX(0), m_fOriginY(0), m_nTextLength(0), m_pFormat(nullptr), m_fLayoutX(0),
      m_fLayoutY(0), m_fLayoutWidth(0), m_fLayoutHeight(0), m_nSecondSize(0), m_nAlpha2(255),
      m_nRed2(0), m_nGreen2(0), m_nBlue2(0), m_nOffset(0), m_fPenWidth(1.0f), m_fSecondX(0),
      m_fSecondY(0), m_nHatchStyle(2), m_nHatchStyle2(3) {}
// The pointer must be null before the assignment runs, because operator= deletes whatever format
// it finds there.
TextEffectParams::TextEffectParams(const TextEffectParams& other) : m_pFormat(nullptr) { *this = other; }
TextEffectParams& TextEffectParams::operator=(const TextEffectParams& other) {
  // Without this test, self-assignment would delete the format before cloning it and end with
  // none.
  if (this == &other) return *this;
  Gdiplus::StringFormat* keep = m_pFormat;
  // Cleared before the strings are copied: if a copy throws, the destructor finds null and not a
  // deleted format.
  m_pFormat = nullptr;
  delete keep;
  m_strText = other.m_strText;
  m_strFace = other.m_strFace;
  m_pFormat = other.m_pFormat ? other.m_pFormat->Clone() : nullptr;
  return *this;
}
TextEffectParams::~TextEffectParams() { delete m_pFormat; }
// The caller keeps its own format; null removes the one held here.
void TextEffectParams::SetFormat(const Gdiplus::StringFormat* format) {
  delete m_pFormat;
  m_pFormat = format ? format->Clone() : nullptr;
}
int PaintTextGradient(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextTexture(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextDropShadow(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextDropShadowAlt(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextHatch(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextShadow(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextHatchShadow(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextOutline(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
int PaintTextOutlineShadow(TextEffectParams&, Gdiplus::Graphics&) { return 0; }
