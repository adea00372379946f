// Fonts and text: LOGFONT to an installed family (Windows face names are
// substituted), TextOut, ExtTextOut, DrawText and text measurement.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <cwchar>

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

// Families are listed in order of preference. This list must stay first: the ones below append it
// while they are being initialised, and that happens in the order of definition.
const QStringList kCjkSans{"Noto Sans CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Droid Sans Fallback"};
const QStringList kCjkSerif = QStringList{"Noto Serif CJK SC", "AR PL UMing CN"} + kCjkSans;
const QStringList kCjkKai = QStringList{"AR PL UKai CN"} + kCjkSans;
// The Latin lists end with CJK families, so a system without the Latin fonts still finds one that
// can show Chinese.
const QStringList kLatinSans = QStringList{"Liberation Sans", "DejaVu Sans"} + kCjkSans;
const QStringList kLatinSerif = QStringList{"Liberation Serif", "DejaVu Serif"} + kCjkSerif;
const QStringList kLatinMono = QStringList{"Liberation Mono", "DejaVu Sans Mono"} + kCjkSans;

// Windows face names (lower case) and the families that stand in for them.
const QHash<QString, const QStringList*>& FaceTable() {
  // Built once, on first use. The values point at the lists above instead of copying them, and the
  // keys must be lower case because ResolveFace lowers the name before looking it up.
  static const QHash<QString, const QStringList*> table = [] {
    QHash<QString, const QStringList*> t;
    for (const char* f : {"宋体", "新宋体", "simsun", "nsimsun", "仿宋", "仿宋_gb2312", "fangsong"}) t[QString::fromUtf8(f)] = &kCjkSerif;
    for (const char* f : {"黑体", "simhei", "微软雅黑", "微软简中圆", "幼圆", "youyuan", "ms shell dlg",
                          "ms shell dlg 2", "system"})
      t[QString::fromUtf8(f)] = &kCjkSans;
    for (const char* f : {"楷体", "楷体_gb2312", "kaiti"}) t[QString::fromUtf8(f)] = &kCjkKai;
    for (const char* f : {"arial", "tahoma", "verdana", "segoe ui", "ms sans serif", "helvetica"}) t[f] = &kLatinSans;
    for (const char* f : {"times new roman", "times"}) t[f] = &kLatinSerif;
    for (const char* f : {"courier new", "courier", "consolas", "fixedsys"}) t[f] = &kLatinMono;
    return t;
  }();
  return table;
}

// Guards the face cache in ResolveFace and the built font kept in each FontObject. It is not
// recursive, so code that holds it must not call ResolveFace or FontFromLogFont.
std::mutex& FontMutex() {
  static std::mutex mu;
  return mu;
}

// The first candidate present on this system, ignoring case, or the system's general font when
// none is installed.
QString FirstInstalled(const QStringList& candidates) {
  const QStringList installed = QFontDatabase::families();
  for (const QString& c : candidates)
    if (installed.contains(c, Qt::CaseInsensitive)) return c;
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// A negative length means that the text ends at its zero character; a null pointer gives an empty
// string.
QString Text(LPCWSTR text, int length) {
  if (!text) return QString();
  if (length < 0) length = int(wcslen(text));
  return QString::fromWCharArray(text, length);
}

struct Prefixed {
  QString text;
  int underline = -1;  // index of the mnemonic character
};

// "&x" marks x as the mnemonic; "&&" is a plain "&".
Prefixed StripPrefix(const QString& in, bool underline) {
  Prefixed out;
  for (int i = 0; i < in.size(); ++i) {
    // "Save &As" becomes "Save As" with underline 5, and "R&&D" becomes "R&D" with none. A lone
    // "&" at the very end is kept, as nothing follows it. With several marks the last one wins;
    // with underline false the marks are still removed but the index stays -1.
    if (in[i] == u'&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != u'&' && underline) out.underline = int(out.text.size());
    }
    out.text += in[i];
  }
  return out;
}

// One line of text laid out with tab stops; `underline` is a character to underline.
struct Line {
  QString text;
  int underline = -1;
};

// Must run before beginLayout, as the options decide how lines are formed. A tab of 0 leaves the
// layout's own tab distance in place. Wrapping is off here; Wrap turns it on afterwards.
void SetupLayout(QTextLayout& layout, const QFont& font, qreal tab, int underline) {
  layout.setFont(font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  if (tab > 0) option.setTabStopDistance(tab);
  layout.setTextOption(option);
  if (underline >= 0) {
    QTextLayout::FormatRange range;
    range.start = underline;
    range.length = 1;
    range.format.setFontUnderline(true);
    layout.setFormats({range});
  }
}

// Lines without tabs or a mnemonic take the painter's plain text path.
bool Plain(const Line& line, qreal tab) { return line.underline < 0 && (tab <= 0 || !line.text.contains(u'\t')); }

// The width of a line without tabs or a mnemonic. Measuring shapes the text,
// and programs draw the same captions in every paint, so each thread keeps
// the widths it measured (a few hundred at most).
qreal PlainWidth(const QFont& font, const QString& text) {
  // Keyed by font, then by text. Being thread_local, the cache needs no lock.
  thread_local QHash<QFont, QHash<QString, qreal>> widths;
  thread_local int count = 0;
  if (auto f = widths.constFind(font); f != widths.cend())
    if (auto w = f->constFind(text); w != f->cend()) return w.value();
  const qreal width = QFontMetricsF(font).horizontalAdvance(text);
  // The count covers all fonts together. The 513th new width empties the whole cache and is then
  // stored as its first entry.
  if (++count > 512) {
    widths.clear();
    count = 1;
  }
  widths[font].insert(text, width);
  return width;
}

// Chooses between plain text and a layout by the same test as DrawLine, so that a line is measured
// the way it is drawn. The underline is left out, since it does not change the width.
qreal LineWidth(const QFont& font, const Line& line, qreal tab) {
  if (line.text.isEmpty()) return 0;
  if (Plain(line, tab)) return PlainWidth(font, line.text);
  QTextLayout layout(line.text);
  SetupLayout(layout, font, tab, -1);
  layout.beginLayout();
  QTextLine l = layout.createLine();
  // Asking for as many columns as there are characters puts the whole text on this one line.
  l.setNumColumns(int(line.text.size()));
  layout.endLayout();
  return l.naturalTextWidth();
}

void DrawLine(QPainter& p, const QFont& font, const Line& line, QPointF topLeft, qreal tab) {
  if (line.text.isEmpty()) return;
  if (Plain(line, tab)) {
    // drawText places text by its baseline, so the ascent is added to the top. This path uses the
    // font already set on the painter, so callers must set the same one first; the layout path
    // below carries its own.
    p.drawText(topLeft + QPointF(0, QFontMetricsF(font).ascent()), line.text);
    return;
  }
  QTextLayout layout(line.text);
  SetupLayout(layout, font, tab, line.underline);
  layout.beginLayout();
  QTextLine l = layout.createLine();
  l.setNumColumns(int(line.text.size()));
  l.setPosition(QPointF(0, 0));
  layout.endLayout();
  layout.draw(&p, topLeft);
}

// Breaks a paragraph into lines no wider than `width` (at word boundaries,
// or between any two CJK characters).
std::vector<Line> Wrap(const QFont& font, const Prefixed& para, qreal width, qreal tab) {
  std::vector<Line> lines;
  // An empty paragraph still yields one empty line, so blank lines keep their height.
  if (para.text.isEmpty()) return {Line{}};
  QTextLayout layout(para.text);
  SetupLayout(layout, font, tab, -1);
  QTextOption option = layout.textOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  // createLine returns an invalid line once the text is used up, which ends the loop.
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
    // A rectangle of no or negative width is treated as one pixel wide.
    l.setLineWidth(width > 1 ? width : 1);
    Line line;
    line.text = para.text.mid(l.textStart(), l.textLength());
    while (line.text.endsWith(u' ')) line.text.chop(1);
    // The mnemonic's index is turned from the paragraph's to the line's: index 12 in a line
    // starting at 10 becomes 2. The test uses the length after trailing spaces were cut, so the
    // index always lies within the line.
    if (para.underline >= l.textStart() && para.underline < l.textStart() + line.text.size())
      line.underline = para.underline - l.textStart();
    lines.push_back(line);
  }
  layout.endLayout();
  return lines;
}

// Ellipses are three periods, as the system draws them.
const QString kEllipsis = QStringLiteral("...");

qreal Width(const QFont& font, const QString& text, qreal tab) { return LineWidth(font, Line{text, -1}, tab); }

// The largest n in [0, count] for which fits(n) holds, given that it holds
// for all smaller n too; 0 when none does.
template <class Fits>
int Largest(int count, Fits fits) {
  // A binary search. With count 7 and a limit of 5 it tries 4, 6 and 5. The midpoint rounds up so
  // that lo = mid always moves on; rounding down would loop for ever at lo 4, hi 5. fits(0) is
  // never asked, so 0 may mean that nothing fits.
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// Cuts never fall between the halves of a surrogate pair.
int WholeHead(const QString& s, int n) { return n > 0 && n < s.size() && s[n].isLowSurrogate() ? n - 1 : n; }
// The tail may come out one shorter than asked. In a string of 5 with n 2 the tail starts at 3; if
// a low surrogate stands there, the start moves to 4 and the result is 1.
int WholeTail(const QString& s, int n) {
  int start = int(s.size()) - n;
  if (start > 0 && start < s.size() && s[start].isLowSurrogate()) ++start;
  return int(s.size()) - start;
}

// The longest head of text that fits width with the ellipsis after it.
QString EndEllipsis(const QFont& font, const QString& text, qreal width, qreal tab) {
  // Callers come here when the full text is too wide, so the search stops one character short of
  // it. If nothing fits, the ellipsis is returned alone, even when it is wider than the width.
  const int n = Largest(int(text.size()) - 1,
                        [&](int k) { return Width(font, text.left(WholeHead(text, k)) + kEllipsis, tab) <= width; });
  return text.left(WholeHead(text, n)) + kEllipsis;
}

// As EndEllipsis, but the head ends with a whole word (a CJK character is a
// word of its own); a first word too long for the line is cut within.
QString WordEllipsis(const QFont& font, const QString& text, qreal width, qreal tab) {
  QString best;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  // Boundaries are the places where a line may break. The finder returns -1 after the last one,
  // and a boundary at the very end is left out because the whole text is already known not to fit.
  for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
    QString head = text.left(at);
    while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
    if (head.trimmed().isEmpty()) continue;
    // Heads only grow from here, so the first that is too wide ends the search and the one before
    // it stays the best.
    if (Width(font, head + kEllipsis, tab) > width) break;
    best = head;
  }
  return best.isEmpty() ? EndEllipsis(font, text, width, tab) : best + kEllipsis;
}

// Keeps what follows the last path separator and drops characters before
// it; when even that is too wide, the start of the file name goes too.
QString PathEllipsis(const QFont& font, const QString& text, qreal width, qreal tab) {
  // The file part keeps its separator. "C:\docs\a.txt" splits into "C:\docs" and "\a.txt", and may
  // end up as "C:\d...\a.txt". Without a separator, or with one only at the start, the directory
  // is empty and the whole text counts as the file.
  const qsizetype separator = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
  const QString dir = separator > 0 ? text.left(separator) : QString();
  const QString file = text.mid(dir.size());
  // This is the shortest form that keeps the whole file name. If it fits, the search below finds
  // how much of the directory can be put back in front.
  if (Width(font, kEllipsis + file, tab) <= width) {
    const int n = Largest(int(dir.size()), [&](int k) {
      return Width(font, dir.left(WholeHead(dir, k)) + kEllipsis + file, tab) <= width;
    });
    return dir.left(WholeHead(dir, n)) + kEllipsis + file;
  }
  const int n = Largest(int(file.size()) - 1,
                        [&](int k) { return Width(font, kEllipsis + file.right(WholeTail(file, k)), tab) <= width; });
  return kEllipsis + file.right(WholeTail(file, n));
}

template <class F>
auto WithTextDc(HDC dc, F f, decltype(f(nullptr)) failure) {
  DcObject* d = DcOf(dc);
  // Qt's fonts need a running QGuiApplication, so its absence fails the call with the same error
  // as a bad handle.
  if (!d || !HaveGui()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  // Held for the whole of f, so the DC's font, colours and position cannot change under it by way
  // of this mutex. It is recursive, so the same thread may take it again.
  std::lock_guard<std::recursive_mutex> lock(d->mu);
  return f(d);
}

void FillOpaque(Surface& s, QRect logical) {
  Pattern bk;
  bk.none = false;
  bk.colour = ToPixel(s.dc()->state.bkColour);
  // PATCOPY uses the pattern alone, hence the null source. The rectangle is logical and is moved
  // to image coordinates here.
  RasterOp(s, logical.translated(s.offset()), nullptr, QPoint(), &bk, PATCOPY);
}

}  // namespace

// False when there is no application object at all, and also for a console program's
// QCoreApplication.
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

void InstallFontSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    const QStringList installed = QFontDatabase::families();
    for (auto it = FaceTable().begin(); it != FaceTable().end(); ++it) {
      QStringList present;
      // Only installed families are registered, in the table's order; a face with none of them
      // gets no substitution.
      for (const QString& c : *it.value())
        if (installed.contains(c, Qt::CaseInsensitive)) present << c;
      if (!present.isEmpty()) QFont::insertSubstitutions(it.key(), present);
    }
  });
}

// Looks in the cache, then in the table, then among the installed families, so a face in the table
// is substituted even if a family of that name is installed. Results are kept for the life of the
// process. Takes FontMutex, so the caller must not hold it.
QString ResolveFace(const QString& face) {
  static QHash<QString, QString> cache;
  std::lock_guard<std::mutex> lock(FontMutex());
  const QString key = face.trimmed().toLower();
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit.value();
  QString family;
  if (auto it = FaceTable().find(key); it != FaceTable().end())
    family = FirstInstalled(*it.value());
  else if (!key.isEmpty() && QFontDatabase::families().contains(face.trimmed(), Qt::CaseInsensitive))
    family = face.trimmed();
  else
    family = FirstInstalled(kCjkSans);  // an unknown face draws with the Chinese UI font
  cache.insert(key, family);
  return family;
}

QFont FontFromLogFont(const LOGFONTW& lf) {
  InstallFontSubstitutions();
  // One element longer than the field and zeroed, so the name is terminated even when it fills
  // lfFaceName completely.
  WCHAR face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof(lf.lfFaceName));
  QFont font(ResolveFace(QString::fromWCharArray(face)));
  // Zero, the "don't care" weight, and negative values become normal; the top is held to 1000, the
  // largest weight Qt accepts. The two scales agree, so 700 stays 700.
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : (lf.lfWeight > 1000 ? 1000 : int(lf.lfWeight));
  font.setWeight(QFont::Weight(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setKerning(false);
  font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
  if (lf.lfHeight < 0) {
    font.setPixelSize(int(-lf.lfHeight));  // the character (em) height
  } else if (lf.lfHeight > 0) {
    // A positive height is the cell height: ascent plus descent.
    QFont probe(font);
    // The ratio of cell to em is only known from the font, so it is measured at 100 pixels and
    // scaled. For a height of 16 and a measured cell of 117, 1600 / 117 is 13.7, which rounds to
    // 14 pixels.
    probe.setPixelSize(100);
    QFontMetricsF m(probe);
    const qreal cell = m.ascent() + m.descent();
    font.setPixelSize(std::max(1, int(std::lround(lf.lfHeight * 100.0 / (cell > 0 ? cell : 100.0)))));
  } else {
    font.setPixelSize(12);
  }
  if (lf.lfWidth > 0) {
    // The average width depends on the pixel size, so this comes after it is set. A wanted width
    // of 9 against an average of 6 gives a stretch of 150 percent.
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0) font.setStretch(std::clamp(int(lf.lfWidth * 100 / average), 1, 4000));
  }
  return font;
}

static QFont BuiltFont(FontObject* f) {
  // Nothing is stored in this case, so the real font is still built later, once the application
  // object exists.
  if (!f || !HaveGui()) return QFont();
  {
    std::lock_guard<std::mutex> lock(FontMutex());
    if (f->built) return f->font;
  }
  // Built without the lock, because ResolveFace takes the same mutex and would block for ever. Two
  // threads may both build the font; the check below keeps the first result and both return that
  // one.
  QFont font = FontFromLogFont(f->lf);
  std::lock_guard<std::mutex> lock(FontMutex());
  if (!f->built) {
    f->font = font;
    f->built = true;
  }
  return f->font;
}

QFont FontOf(HFONT handle) { return BuiltFont(FontObjectOf(handle)); }

QFont CurrentFont(DcObject* dc) { return BuiltFont(dc->state.font); }

}  // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* f = new FontObject;
  f->lf = *font;
  // Ends the name by force, so that later code may read it as a terminated string. The QFont
  // itself is not made here but on first use, in BuiltFont.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Register(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  // Zeroing matters for the name: at most LF_FACESIZE - 1 characters are copied into it, and a
  // null face leaves it empty, which ResolveFace answers with the first installed CJK sans family.
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  if (face) wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx) {
  DcObject* d = DcOf(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> dcLock(d->mu);
  // The DC's own mutex comes first and the lock set second, as in DrawTextW. Keep this order,
  // since two threads taking them in opposite orders could block each other.
  LockSet held(LocksOf(d));
  Surface s(d, true);
  if (!s.ok()) return FALSE;
  const QRect box = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)) : QRect();
  // The opaque rectangle alone (the usual way to fill with a colour) needs no fonts.
  if ((options & ETO_OPAQUE) && rect) FillOpaque(s, box);
  const QString str = text ? QString::fromWCharArray(text, int(length)) : QString();
  // Having nothing to draw is a success, so filling a rectangle with a colour works even without a
  // GUI application.
  if (str.isEmpty()) return TRUE;
  if (!HaveGui()) return FALSE;
  const QFont font = CurrentFont(d);
  const QFontMetrics fm(font);
  const UINT align = d->state.textAlign;
  // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
  // position.
  QPoint at = (align & TA_UPDATECP) ? d->state.position : QPoint(x, y);
  int width = 0;
  // Given advances replace the font's own, also for alignment and background, and dx must hold one
  // entry for each character.
  if (dx)
    for (int i = 0; i < str.size(); ++i) width += dx[i];
  else
    width = fm.horizontalAdvance(str);
  int left = at.x();
  // TA_CENTER includes the TA_RIGHT bit, so the full value has to be tested first or centred text
  // would be taken as right-aligned. TA_BASELINE contains TA_BOTTOM in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (align & TA_RIGHT)
    left -= width;
  // The painter wants a baseline. For y 100, ascent 12 and descent 3, it lies at 112 for top
  // alignment, 97 for bottom and 100 for baseline.
  int baseline = at.y() + fm.ascent();
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = at.y();
  else if (align & TA_BOTTOM)
    baseline = at.y() - fm.descent();
  // With ETO_OPAQUE the rectangle serves as the background, so the text's own cell is not filled.
  if (d->state.bkMode == OPAQUE && !(options & ETO_OPAQUE))
    FillOpaque(s, QRect(left, baseline - fm.ascent(), width, fm.ascent() + fm.descent()));
  QPainter p;
  if (!StartPainter(s, p)) return FALSE;
  // The rectangle is logical and fits the painter's translation; intersecting keeps the DC's clip
  // in force.
  if ((options & ETO_CLIPPED) && rect) p.setClipRect(box, Qt::IntersectClip);
  p.setFont(font);
  p.setPen(ToQColor(d->state.textColour));
  if (dx) {
    // Each character is placed by the sum of the advances before it: from left 10 with advances 7
    // and 9, the first two are drawn at 10 and 17.
    int pen = left;
    for (int i = 0; i < str.size(); ++i) {
      p.drawText(QPoint(pen, baseline), str.mid(i, 1));
      pen += dx[i];
    }
  } else {
    p.drawText(QPoint(left, baseline), str);
  }
  if (align & TA_UPDATECP) {
    // The current position moves along with left- and right-aligned text.
    if ((align & TA_CENTER) != TA_CENTER) d->state.position.rx() += (align & TA_RIGHT) ? -width : width;
  }
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
  // Caught here because the cast to UINT would turn a negative length into a huge one.
  if (length < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(length), nullptr);
}

int DrawTextExW(HDC dc, LPWSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS) {
  return DrawTextW(dc, text, length, rect, format);
}

// Splits the text into paragraphs and lines, shortens those that are too wide, measures them, then
// either reports the size or places and draws them. Later steps use the widths and line count
// settled by earlier ones, so their order matters. Returns the text's height, or 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  if (!rect || !text) return 0;
  return WithTextDc(dc, [&](DcObject* d) {
    const QFont font = CurrentFont(d);
    const QFontMetrics fm(font);
    int tabChars = 8;
    // The tab size lies in bits 8 to 15, which otherwise hold flags, so they are cleared once
    // read. A size of 4 left in place would look like DT_CALCRECT and nothing would be drawn.
    if (format & DT_TABSTOP) {
      tabChars = int((format >> 8) & 0xFF);
      format &= ~0xFF00u;
    }
    // A value of 0 means that tabs are not expanded; Plain then sends the line down the simple
    // path.
    const qreal tab = (format & DT_EXPANDTABS) ? tabChars * fm.averageCharWidth() : 0;
    const int lineHeight = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const QRect area(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    const bool single = format & DT_SINGLELINE;

    QString str = Text(text, length);
    if (single) str.replace(u'\r', u' ').replace(u'\n', u' ');
    // Paragraphs, then lines within them.
    std::vector<Line> lines;
    // The CR LF pair is replaced first, so that it counts as one break and not two. The text is
    // copied because replace changes the string in place.
    const QStringList paragraphs =
        single ? QStringList{str} : QString(str).replace("\r\n", "\n").replace(u'\r', u'\n').split(u'\n');
    for (const QString& para : paragraphs) {
      // With DT_NOPREFIX every "&" stays in the text. With DT_HIDEPREFIX the marks are removed but
      // nothing is underlined.
      Prefixed p = (format & DT_NOPREFIX) ? Prefixed{para, -1} : StripPrefix(para, !(format & DT_HIDEPREFIX));
      if (!single && (format & DT_WORDBREAK)) {
        for (Line& l : Wrap(font, p, area.width(), tab)) lines.push_back(std::move(l));
      } else {
        lines.push_back(Line{p.text, p.underline});
      }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
      // Ellipsis shortens lines that do not fit the rectangle's width.
      bool shortened = false;
      for (Line& l : lines) {
        if (LineWidth(font, l, tab) > area.width()) {
          if (format & DT_PATH_ELLIPSIS)
            l.text = PathEllipsis(font, l.text, area.width(), tab);
          else if (format & DT_WORD_ELLIPSIS)
            l.text = WordEllipsis(font, l.text, area.width(), tab);
          else
            l.text = EndEllipsis(font, l.text, area.width(), tab);
          // The shortened text may no longer hold the mnemonic at that index, so the underline is
          // dropped.
          l.underline = -1;
          shortened = true;
        }
      }
      // The caller's buffer takes the shortened line back (it has room for
      // four characters more than the text, as the call requires).
      if (shortened && (format & DT_MODIFYSTRING) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) &&
          lines.size() == 1) {
        // Writing through the const pointer relies on DT_MODIFYSTRING: the caller who sets it must
        // pass a writable buffer. toWCharArray adds no terminator but returns the number of
        // characters written, which is where the zero goes.
        auto* out = const_cast<LPWSTR>(text);
        out[lines[0].text.toWCharArray(out)] = L'\0';
      }
    }
    // Measured after any shortening and rounded up to whole pixels. These widths serve the
    // reported rectangle, the alignment and the background fill.
    std::vector<int> widths;
    int widest = 0;
    for (const Line& l : lines) {
      widths.push_back(int(std::ceil(LineWidth(font, l, tab))));
      widest = std::max(widest, widths.back());
    }
    const int height = int(lines.size()) * lineHeight;
    // Leaves before the surface is opened, so nothing is drawn. Only right and bottom change; the
    // caller's left and top stay.
    if (format & DT_CALCRECT) {
      rect->right = rect->left + widest;
      rect->bottom = rect->top + height;
      return height;
    }
    int top = area.top();
    // Vertical placement applies to single-line text only. An area 40 high with a line of 16
    // starts 12 below its top.
    if (single && (format & DT_VCENTER))
      top = area.top() + (area.height() - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
      top = area.top() + area.height() - lineHeight;

    LockSet held(LocksOf(d));
    Surface s(d, true);
    if (!s.ok()) return 0;
    std::vector<QPoint> at;
    for (size_t i = 0; i < lines.size(); ++i) {
      int left = area.left();
      // A line wider than the area gets a negative shift and starts left of it; unless DT_NOCLIP
      // is set, the clip cuts off both ends.
      if (format & DT_CENTER)
        left += (area.width() - widths[i]) / 2;
      else if (format & DT_RIGHT)
        left += area.width() - widths[i];
      at.emplace_back(left, top + int(i) * lineHeight);
      // All backgrounds are filled in this loop, before any text is drawn, so one line's fill
      // cannot cover another line's letters.
      if (d->state.bkMode == OPAQUE && widths[i] > 0) {
        QRect box(at.back(), QSize(widths[i], lineHeight));
        FillOpaque(s, (format & DT_NOCLIP) ? box : box & area);
      }
    }
    QPainter p;
    if (!StartPainter(s, p)) return 0;
    if (!(format & DT_NOCLIP)) p.setClipRect(area, Qt::IntersectClip);
    // DrawLine's plain path draws with the painter's font, so this must be the font the lines were
    // measured with.
    p.setFont(font);
    p.setPen(ToQColor(d->state.textColour));
    for (size_t i = 0; i < lines.size(); ++i) DrawLine(p, font, lines[i], at[i], tab);
    // Vertically placed text reports the distance from the rectangle's top to the text's bottom:
    // 12 + 16 = 28 in the example above.
    return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - area.top() + height : height;
  }, 0);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size) {
  // Null text is accepted with length 0 and measures as width 0, with the font's full height.
  if (!size || length < 0 || (!text && length > 0)) return FALSE;
  return WithTextDc(dc, [&](DcObject* d) {
    const QFontMetrics fm(CurrentFont(d));
    size->cx = fm.horizontalAdvance(Text(text, length));
    size->cy = fm.ascent() + fm.descent();
    return TRUE;
  }, FALSE);
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, INT* fit, INT* dx, LPSIZE size) {
  if (length < 0 || (!text && length > 0)) return FALSE;
  return WithTextDc(dc, [&](DcObject* d) {
    const QFontMetrics fm(CurrentFont(d));
    const QString str = Text(text, length);
    int fits = 0;
    for (int i = 0; i < str.size(); ++i) {
      // Each prefix is measured from the start, so dx holds running extents and not single widths.
      // With extents 7, 14 and 21 and a limit of 15, fit becomes 2, while dx is filled for all
      // three characters.
      const int extent = fm.horizontalAdvance(str.left(i + 1));
      if (dx) dx[i] = extent;
      if (extent <= maxExtent) fits = i + 1;
    }
    if (fit) *fit = fits;
    if (size) *size = SIZE{fm.horizontalAdvance(str), fm.ascent() + fm.descent()};
    return TRUE;
  }, FALSE);
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW tm) {
  if (!tm) return FALSE;
  return WithTextDc(dc, [&](DcObject* d) {
    const QFont font = CurrentFont(d);
    const QFontMetrics fm(font);
    const LOGFONTW& lf = d->state.font->lf;
    *tm = TEXTMETRICW{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.ascent() + fm.descent();
    // The part of the cell beyond the em size: a height of 16 with a pixel size of 13 gives 3.
    tm->tmInternalLeading = std::max(0, int(tm->tmHeight) - font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // Weight, style flags and character set are reported from the LOGFONT as requested, while the
    // sizes come from the font in use.
    tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFF;
    tm->tmDefaultChar = L'?';
    tm->tmBreakChar = L' ';
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // Low bit set means a variable pitch; outline (vector) TrueType faces.
    tm->tmPitchAndFamily = BYTE((lf.lfPitchAndFamily & 0xF0) | ((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1) | 6);
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
  }, FALSE);
}

// Reports the face name the font was created with, not the family substituted for it. A null
// buffer asks for the size, terminator included.
int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  DcObject* d = DcOf(dc);
  if (!d) return 0;
  std::lock_guard<std::recursive_mutex> lock(d->mu);
  const LOGFONTW& lf = d->state.font->lf;
  const int n = int(wcsnlen(lf.lfFaceName, LF_FACESIZE));
  if (!face) return n + 1;
  if (count <= 0) return 0;
  // One place is kept for the terminator. A name of 5 characters in a buffer of 4 is cut to 3 plus
  // the zero, and the call returns 4.
  const int copy = std::min(n, count - 1);
  wmemcpy(face, lf.lfFaceName, size_t(copy));
  face[copy] = 0;
  return copy + 1;
}
