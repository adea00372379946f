// Font families (by face name, resolved through the drawing layer's face
// substitutions), the installed-font collection, and fonts of a family, size,
// style and unit.
#pragma once

#include <string>

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Graphics;
class FontCollection;

class FontFamily {
 public:
  FontFamily();
  // FontFamilyNotFound when neither the face nor a substitute is installed.
  FontFamily(const WCHAR* name, const FontCollection* collection = nullptr);
  FontFamily* Clone() const { return new FontFamily(*this); }

  static const FontFamily* GenericSansSerif();
  static const FontFamily* GenericSerif();
  static const FontFamily* GenericMonospace();

  // The face name as given (LF_FACESIZE characters at most, ending in 0).
  Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const;
  BOOL IsAvailable() const { return status_ == Ok; }
  BOOL IsStyleAvailable(INT style) const;
  // Design metrics in units of an em of GetEmHeight units.
  UINT16 GetEmHeight(INT style) const;
  UINT16 GetCellAscent(INT style) const;
  UINT16 GetCellDescent(INT style) const;
  UINT16 GetLineSpacing(INT style) const;
  Status GetLastStatus() const { return status_; }

 private:
  friend struct Internal;
  friend class Font;
  std::wstring name_;      // as asked for
  std::wstring resolved_;  // the installed family it draws with
  Status status_ = Ok;
};

class FontCollection {
 public:
  FontCollection() = default;
  virtual ~FontCollection() = default;
  INT GetFamilyCount() const;
  Status GetFamilies(INT numSought, FontFamily* families, INT* numFound) const;
  Status GetLastStatus() const { return Ok; }
};

// Every family fontconfig knows, in its order.
class InstalledFontCollection : public FontCollection {};

class Font {
 public:
  Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
       const FontCollection* collection = nullptr);
  // The font selected into a DC, a LOGFONT, or a GDI font.
  explicit Font(HDC dc);
  Font(HDC dc, const LOGFONTW* logfont);
  Font(HDC dc, HFONT font);
  Font* Clone() const { return new Font(*this); }

  Status GetFamily(FontFamily* family) const;
  REAL GetSize() const { return size_; }
  INT GetStyle() const { return style_; }
  Unit GetUnit() const { return unit_; }
  // Line spacing in pixels (at 96 dpi, or the given resolution).
  REAL GetHeight(const Graphics* graphics) const;
  REAL GetHeight(REAL dpi) const;
  Status GetLogFontW(const Graphics* graphics, LOGFONTW* logfont) const;
  BOOL IsAvailable() const { return status_ == Ok; }
  Status GetLastStatus() const { return status_; }

 private:
  friend struct Internal;
  void FromLogFont(const LOGFONTW& lf);
  FontFamily family_;
  REAL size_ = 0;
  INT style_ = FontStyleRegular;
  Unit unit_ = UnitPoint;
  Status status_ = Ok;
};

}  // namespace Gdiplus
