// TextEffectParams: what the text effect painters paint from (text, face,
// size and style, colours, the layout box, the outline pen), and the painters
// themselves. A text object holds one record and fills it before it asks for
// an effect (CTextObj::DrawEffect). The record owns its string format: a
// copy clones it, an assignment frees the one it held and clones the other.
#pragma once

#include <string>

#include "gdiplus/GdiPlus.h"

struct TextEffectParams {
  TextEffectParams();
  TextEffectParams(const TextEffectParams& other);
  TextEffectParams& operator=(const TextEffectParams& other);
  ~TextEffectParams();

  // Takes a copy of the format (the old one is freed); null keeps none.
  void SetFormat(const Gdiplus::StringFormat* format);

  std::wstring m_strText;           // the text to paint
  std::wstring m_strFace;           // font face name
  int m_nFontStyle;                 // 1 bold, 2 italic, 4 underline [3]
  int m_nFontSize;                  // em size in pixels
  int m_nAlpha, m_nRed, m_nGreen, m_nBlue;  // the text colour [255 each]
  float m_fOriginX, m_fOriginY;     // top-left of the point-drawn painters
  int m_nTextLength;                // characters of the text
  Gdiplus::StringFormat* m_pFormat; // owned
  float m_fLayoutX, m_fLayoutY, m_fLayoutWidth, m_fLayoutHeight;  // the box
  int m_nSecondSize;                // not used for painting
  int m_nAlpha2, m_nRed2, m_nGreen2, m_nBlue2;  // outline colour [255, 0, 0, 0]
  int m_nOffset;                    // 3 for the shadow; painters use their own
  float m_fPenWidth;                // outline width [1.0]
  float m_fSecondX, m_fSecondY;     // shadow origin of the point-drawn painters
  int m_nHatchStyle;                // hatch of the hatched painters [2]
  int m_nHatchStyle2;               // 4 after effects 6 and 8; not used [3]
};

// The painters: each paints the record's text on g (whose world transform is
// already set) and returns 0. A face that is not installed paints nothing.
int PaintTextGradient(TextEffectParams& p, Gdiplus::Graphics& g);       // 0
int PaintTextTexture(TextEffectParams& p, Gdiplus::Graphics& g);        // 1
int PaintTextDropShadow(TextEffectParams& p, Gdiplus::Graphics& g);     // 2
int PaintTextDropShadowAlt(TextEffectParams& p, Gdiplus::Graphics& g);  // 3
int PaintTextHatch(TextEffectParams& p, Gdiplus::Graphics& g);          // 4
int PaintTextShadow(TextEffectParams& p, Gdiplus::Graphics& g);         // 5
int PaintTextHatchShadow(TextEffectParams& p, Gdiplus::Graphics& g);    // 6
int PaintTextOutline(TextEffectParams& p, Gdiplus::Graphics& g);        // 7
int PaintTextOutlineShadow(TextEffectParams& p, Gdiplus::Graphics& g);  // 8
