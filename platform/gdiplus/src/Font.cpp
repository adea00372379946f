// Font families resolve through the drawing layer's face substitutions; a
// family is available when it is installed or substituted by an installed one.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "GdiplusInternal.h"
#include "gdi/ImageDC.h"

namespace Gdiplus {

namespace {

// The cast gives null both when no application object exists and when it is a plain
// QCoreApplication. QFontDatabase needs the GUI one, so callers ask here first.
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Ok when the face, or a substitute the layer installed for it, exists.
Status FindFamily(const QString& face, QString* resolved) {
  if (!HaveGui() || face.trimmed().isEmpty()) return FontFamilyNotFound;
  // This has to come before the QFont::substitutes query below, or a face known only through a
  // substitution would count as missing.
  platform::gdi::InstallFontSubstitutions();
  const QString name = face.trimmed();
  const bool installed = QFontDatabase::families().contains(name, Qt::CaseInsensitive);
  if (!installed && QFont::substitutes(name).isEmpty()) return FontFamilyNotFound;
  *resolved = platform::gdi::ResolveFace(name);
  return resolved->isEmpty() ? FontFamilyNotFound : Ok;
}

// Callers keep the result in a function-local static, so availability is judged at the first call
// and holds for the life of the process. That first call therefore belongs after the
// QGuiApplication is created.
const FontFamily* Generic(const WCHAR* face) {
  // Made once; the generic families never go away.
  auto* f = new FontFamily(face);
  if (!f->IsAvailable()) {
    delete f;
    f = new FontFamily(L"微软雅黑");  // the interface face, always substituted
  }
  return f;
}

}  // namespace

FontFamily::FontFamily() : status_(FontFamilyNotFound) {}

// name_ keeps the face as asked for, even when it is not found, while resolved_ holds the face Qt
// is to draw with. A null name becomes an empty one and ends as FontFamilyNotFound.
FontFamily::FontFamily(const WCHAR* name, const FontCollection*) {
  name_ = name ? name : L"";
  QString resolved;
  status_ = FindFamily(QString::fromStdWString(name_), &resolved);
  resolved_ = resolved.toStdWString();
}

const FontFamily* FontFamily::GenericSansSerif() {
  static const FontFamily* f = Generic(L"Arial");
  return f;
}
const FontFamily* FontFamily::GenericSerif() {
  static const FontFamily* f = Generic(L"Times New Roman");
  return f;
}
const FontFamily* FontFamily::GenericMonospace() {
  static const FontFamily* f = Generic(L"Courier New");
  return f;
}

// The name is cut to LF_FACESIZE - 1 characters to leave room for the terminator. It is written
// even for an unavailable family, so the returned status has to be checked.
Status FontFamily::GetFamilyName(WCHAR name[LF_FACESIZE], LANGID) const {
  if (!name) return InvalidParameter;
  const size_t n = std::min<size_t>(name_.size(), LF_FACESIZE - 1);
  std::copy(name_.begin(), name_.begin() + ptrdiff_t(n), name);
  name[n] = 0;
  return status_;
}

BOOL FontFamily::IsStyleAvailable(INT) const { return IsAvailable(); }

namespace {
// Design metrics measured on a large rendering of the family.
QFontMetricsF DesignMetrics(const FontFamily* family, INT style) {
  return QFontMetricsF(Internal::FamilyFont(family, style, 2048));
}
}  // namespace

// This equals the pixel size used in DesignMetrics, which puts ascent, descent and line spacing in
// the same units. A line spacing of 2355 means 2355 * 16 / 2048, about 18.4 pixels, for a 16 pixel
// font.
UINT16 FontFamily::GetEmHeight(INT) const { return 2048; }
UINT16 FontFamily::GetCellAscent(INT style) const {
  return status_ == Ok ? UINT16(std::lround(DesignMetrics(this, style).ascent())) : 0;
}
UINT16 FontFamily::GetCellDescent(INT style) const {
  return status_ == Ok ? UINT16(std::lround(DesignMetrics(this, style).descent())) : 0;
}
UINT16 FontFamily::GetLineSpacing(INT style) const {
  return status_ == Ok ? UINT16(std::lround(DesignMetrics(this, style).lineSpacing())) : 0;
}

INT FontCollection::GetFamilyCount() const { return HaveGui() ? INT(QFontDatabase::families().size()) : 0; }

// The caller supplies at least numSought constructed objects, which are assigned over. With fewer
// families than asked for, numFound tells how many entries were filled.
Status FontCollection::GetFamilies(INT numSought, FontFamily* families, INT* numFound) const {
  if (!families || !numFound || numSought < 0) return InvalidParameter;
  const QStringList all = HaveGui() ? QFontDatabase::families() : QStringList();
  const INT n = std::min<INT>(numSought, INT(all.size()));
  for (INT i = 0; i < n; ++i) families[i] = FontFamily(all[i].toStdWString().c_str());
  *numFound = n;
  return Ok;
}

// ---- Font ----
Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit) : size_(emSize), style_(style), unit_(unit) {
  if (family) family_ = *family;
  // A missing family or a size of zero or less takes precedence over the family's own status.
  status_ = !family || emSize <= 0 ? InvalidParameter : family_.GetLastStatus();
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection*)
    : family_(familyName), size_(emSize), style_(style), unit_(unit) {
  // A face that is not installed draws with the interface font, as the
  // drawing layer does for GDI fonts.
  if (!family_.IsAvailable() && familyName && *familyName) {
    family_.name_ = familyName;
    // Only resolved_ is replaced by the substitute. name_ stays the requested face, which
    // GetLogFontW later reports.
    family_.resolved_ = platform::gdi::ResolveFace(ToQString(familyName)).toStdWString();
    family_.status_ = family_.resolved_.empty() ? FontFamilyNotFound : Ok;
  }
  status_ = emSize <= 0 ? InvalidParameter : family_.GetLastStatus();
}

void Font::FromLogFont(const LOGFONTW& lf) {
  const QFont q = platform::gdi::FontFromLogFont(lf);
  // lfFaceName may fill all its characters without a terminator. The extra zeroed element ends the
  // string in that case.
  WCHAR face[LF_FACESIZE + 1] = {};
  std::copy(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, face);
  family_.name_ = face;
  family_.resolved_ = q.family().toStdWString();
  family_.status_ = Ok;
  // QFont reports a pixel size of -1 when its size was set in points, hence the fallback to 12.
  size_ = REAL(q.pixelSize() > 0 ? q.pixelSize() : 12);
  unit_ = UnitPixel;
  // The weight is reduced to bold or not: 600 becomes regular, 700 and above bold.
  style_ = (lf.lfWeight >= FW_BOLD ? FontStyleBold : 0) | (lf.lfItalic ? FontStyleItalic : 0) |
           (lf.lfUnderline ? FontStyleUnderline : 0) | (lf.lfStrikeOut ? FontStyleStrikeout : 0);
  status_ = Ok;
}

Font::Font(HDC dc) : Font(dc, HFONT(GetCurrentObject(dc, OBJ_FONT))) {}

Font::Font(HDC, const LOGFONTW* logfont) {
  if (!logfont || !HaveGui()) {
    status_ = InvalidParameter;
    return;
  }
  FromLogFont(*logfont);
}

Font::Font(HDC, HFONT font) {
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it stored, so any result other than a full LOGFONTW
  // means the handle gave no usable font description.
  if (!font || !HaveGui() || GetObjectW(font, sizeof lf, &lf) != int(sizeof lf)) {
    status_ = InvalidParameter;
    return;
  }
  FromLogFont(lf);
}

Status Font::GetFamily(FontFamily* family) const {
  if (!family) return InvalidParameter;
  *family = family_;
  return status_;
}

REAL Font::GetHeight(REAL dpi) const {
  if (status_ != Ok) return 0;
  const QFont q = Internal::ToQFont(this);
  // The spacing is measured at 96 dpi and then scaled: 18 pixels become 27 at 144 dpi. A dpi of
  // zero or less leaves it unscaled.
  return REAL(QFontMetricsF(q).lineSpacing() * (dpi > 0 ? dpi / 96.0 : 1.0));
}

REAL Font::GetHeight(const Graphics*) const { return GetHeight(96.0f); }

Status Font::GetLogFontW(const Graphics*, LOGFONTW* lf) const {
  if (!lf) return InvalidParameter;
  *lf = LOGFONTW{};
  // A negative lfHeight asks for the em height, a positive one for the cell height. A 12 point
  // font gives -16.
  lf->lfHeight = -LONG(std::lround(size_ * PixelsPerUnit(unit_)));
  lf->lfWeight = (style_ & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  lf->lfItalic = (style_ & FontStyleItalic) ? 1 : 0;
  lf->lfUnderline = (style_ & FontStyleUnderline) ? 1 : 0;
  lf->lfStrikeOut = (style_ & FontStyleStrikeout) ? 1 : 0;
  lf->lfCharSet = DEFAULT_CHARSET;
  lf->lfQuality = ANTIALIASED_QUALITY;
  const size_t n = std::min<size_t>(family_.name_.size(), LF_FACESIZE - 1);
  // The structure was zeroed above and at most LF_FACESIZE - 1 characters are copied, so the name
  // stays terminated.
  std::copy(family_.name_.begin(), family_.name_.begin() + ptrdiff_t(n), lf->lfFaceName);
  return status_;
}

QString Internal::FamilyName(const FontFamily* family) {
  return family ? QString::fromStdWString(family->resolved_) : QString();
}

QFont Internal::FamilyFont(const FontFamily* family, INT style, qreal pixels) {
  QFont f(FamilyName(family));
  // QFont takes whole pixels above zero only, so sizes are rounded and held to at least 1: 10
  // points are 13.33 pixels and become 13, and 0.3 becomes 1.
  f.setPixelSize(std::max(1, int(std::lround(pixels))));
  f.setBold((style & FontStyleBold) != 0);
  f.setItalic((style & FontStyleItalic) != 0);
  f.setUnderline((style & FontStyleUnderline) != 0);
  f.setStrikeOut((style & FontStyleStrikeout) != 0);
  // Without kerning, a character's advance does not depend on its neighbours.
  f.setKerning(false);
  return f;
}

// The font must not be null, and its status is not looked at here; GetHeight checks it before
// calling.
QFont Internal::ToQFont(const Font* font) {
  return FamilyFont(&font->family_, font->style_, font->size_ * PixelsPerUnit(font->unit_));
}

}  // namespace Gdiplus
