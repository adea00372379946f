// Lays text out in a box as DrawString, MeasureString and AddString share
// it: wrapping at word boundaries (or anywhere in a word too long for the
// line), alignment along and across lines, trimming with or without an
// ellipsis, and vertical columns that run right to left.
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

#include "GdiplusInternal.h"

namespace Gdiplus {

namespace {

// Turns text into placed lines once, so that drawing and outlining put the same characters in the
// same places. LayOutText chooses Horizontal or Vertical; each breaks the text into RawLines,
// drops those beyond the box, and aligns the rest into a TextLayoutResult. DrawLaidOutText and
// AddLaidOutText then walk that result, and must be given the font it was laid out with, since
// they measure cells again. This width stands in for a box with no limit.
const qreal kUnbounded = 1e7;

// The result is negative when the text is larger than the room: 120 in 100 gives -10 centred and
// -20 at the far end. With no room at all, the text is centred on, or ends at, the origin.
qreal Offset(StringAlignment a, qreal room, qreal used) {
  switch (a) {
    case StringAlignmentCenter: return (room - used) / 2;
    case StringAlignmentFar: return room - used;
    default: return 0;
  }
}

// Text that fits `width`, trimmed as the format says.
QString Trim(const QString& s, const QFontMetricsF& fm, qreal width, StringTrimming trimming, bool more) {
  if (trimming == StringTrimmingNone) return s;
  const bool ellipsis = trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord ||
                        trimming == StringTrimmingEllipsisPath;
  if (!ellipsis) {
    QString cut = s;
    while (!cut.isEmpty() && fm.horizontalAdvance(cut) > width) cut.chop(1);
    if (trimming == StringTrimmingWord && cut.size() < s.size()) {
      // Falls back to the last space in what fitted, so "hello wo" becomes "hello". A single long
      // word has no space to fall back to and stays cut between characters.
      const int space = cut.lastIndexOf(QLatin1Char(' '));
      if (space > 0) cut = cut.left(space);
    }
    return cut;
  }
  const QString ell(QChar(0x2026));
  QString source = s;
  // A line that was cut short by the height shows the ellipsis even when
  // its own text would fit.
  if (more) {
    while (!source.isEmpty() && fm.horizontalAdvance(source + ell) > width) source.chop(1);
    // The ellipsis is returned even when there is no width for any text beside it.
    return source + ell;
  }
  QString out = fm.elidedText(source, trimming == StringTrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight, width);
  if (trimming == StringTrimmingEllipsisWord && out != source && out.endsWith(ell)) {
    // The ellipsis is one UTF-16 unit, so chopping one unit removes it. "one two thr…" then goes
    // back to its last space and becomes "one two…".
    const QString base = out.chopped(1);
    const int space = base.lastIndexOf(QLatin1Char(' '));
    if (space > 0) out = base.left(space) + ell;
  }
  return out;
}

// A line before trimming, with its place in the source, from which codepointsFitted is worked out.
struct RawLine {
  QString text;
  int start = 0;  // index in the whole text
};

std::vector<RawLine> BreakLines(const QString& text, const QFont& font, qreal width, bool wrap) {
  std::vector<RawLine> lines;
  int paragraphStart = 0;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString para = paragraph;
    // Takes off the first half of a CR LF pair. Only the copy is shortened; the index below still
    // counts the full paragraph.
    if (para.endsWith(QLatin1Char('\r'))) para.chop(1);
    if (para.isEmpty()) {
      // A blank line has no text to lay out but must still take up its height.
      lines.push_back({QString(), paragraphStart});
    } else {
      QTextLayout layout(para, font);
      QTextOption option;
      option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's length is read, because it decides where the
        // line breaks.
        line.setLineWidth(wrap ? width : kUnbounded);
        lines.push_back({para.mid(line.textStart(), line.textLength()), paragraphStart + line.textStart()});
      }
      layout.endLayout();
    }
    // The extra one is the newline that split removed: in "ab\r\ncd" the first paragraph has 3
    // units, so the second starts at 4.
    paragraphStart += int(paragraph.size()) + 1;
  }
  return lines;
}

TextLayoutResult Horizontal(const QString& text, const QFont& font, const RectF& box, const StringFormat& f) {
  TextLayoutResult r;
  const QFontMetricsF fm(font);
  r.lineHeight = fm.lineSpacing();
  r.ascent = fm.ascent();
  const INT flags = f.GetFormatFlags();
  // A width of zero or less means no limit, and then nothing is wrapped or trimmed.
  const bool bounded = box.Width > 0;
  std::vector<RawLine> raw = BreakLines(text, font, bounded ? box.Width : kUnbounded,
                                        bounded && !(flags & StringFormatFlagsNoWrap));
  bool cutShort = false;
  if (box.Height > 0 && !raw.empty()) {
    // The small addend keeps a height that is an exact multiple of the line height from losing a
    // line to rounding. One line is kept even in a box too low for it.
    const int whole = std::max(1, int(std::floor(box.Height / r.lineHeight + 1e-6)));
    const StringTrimming t = f.GetTrimming();
    const bool ellipsis = t == StringTrimmingEllipsisCharacter || t == StringTrimmingEllipsisWord ||
                          t == StringTrimmingEllipsisPath;
    // Without a line limit a partly visible line still shows, clipped; an
    // ellipsis goes on the last whole line, where it can be seen.
    const bool limit = (flags & StringFormatFlagsLineLimit) || ellipsis;
    // With a height of 25 and lines of 10, a limit keeps 2 lines; otherwise the third is kept as
    // well and shows in part.
    const int keep = limit ? whole : int(std::ceil(box.Height / r.lineHeight - 1e-6));
    if (int(raw.size()) > keep) {
      raw.resize(size_t(std::max(1, keep)));
      cutShort = true;
    }
  }
  // Counted after the surplus lines are dropped, so that the lines kept are what gets aligned.
  const qreal total = r.lineHeight * qreal(raw.size());
  // Unbounded directions align on the layout origin itself.
  qreal y = box.Y + Offset(f.GetLineAlignment(), box.Height > 0 ? box.Height : 0, total);
  for (size_t i = 0; i < raw.size(); ++i) {
    QString line = raw[i].text;
    const bool last = i + 1 == raw.size();
    // Lines that fit are left alone, except the last one of a text cut short, which may need an
    // ellipsis to show that more follows.
    if (bounded && (fm.horizontalAdvance(line) > box.Width || (last && cutShort)))
      line = Trim(line, fm, box.Width, f.GetTrimming(), last && cutShort);
    const qreal w = fm.horizontalAdvance(line);
    const qreal x = box.X + Offset(f.GetAlignment(), bounded ? box.Width : 0, w);
    r.lines.push_back({line, QPointF(x, y), w, false});
    r.bounds = r.bounds.united(QRectF(x, y, w, r.lineHeight));
    // Taken from the untrimmed line and counted in UTF-16 units, so after the loop it is the end
    // of the last kept line in the source.
    r.codepointsFitted = raw[i].start + int(raw[i].text.size());
    y += r.lineHeight;
  }
  r.linesFilled = int(raw.size());
  return r;
}

TextLayoutResult Vertical(const QString& text, const QFont& font, const RectF& box, const StringFormat& f) {
  TextLayoutResult r;
  const QFontMetricsF fm(font);
  r.ascent = fm.ascent();
  r.lineHeight = fm.lineSpacing();
  const qreal cell = fm.height();       // one character down the column
  const qreal column = r.lineHeight;    // one column across
  const INT flags = f.GetFormatFlags();
  const bool wrap = box.Height > 0 && !(flags & StringFormatFlagsNoWrap);
  // Without wrapping, the capacity is set so high that a paragraph stays in one column.
  const int perColumn = wrap ? std::max(1, int(std::floor(box.Height / cell + 1e-6))) : 1 << 30;

  std::vector<RawLine> columns;
  int start = 0;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString para = paragraph;
    if (para.endsWith(QLatin1Char('\r'))) para.chop(1);
    int i = 0;
    // The body runs at least once, so an empty paragraph still gets a column of its own.
    do {
      // Never split a surrogate pair between columns.
      int take = std::min<int>(perColumn, int(para.size()) - i);
      // With room for 3 units, a column that would end on the first half of a pair takes 2 and
      // leaves the pair for the next.
      if (take > 0 && i + take < para.size() && para[i + take - 1].isHighSurrogate()) --take;
      if (take <= 0 && i < para.size()) take = 1;
      columns.push_back({para.mid(i, take), start + i});
      i += take;
    } while (i < para.size());
    start += int(paragraph.size()) + 1;
  }
  if (box.Width > 0) {
    // Only whole columns are kept, but at least one: a width of 50 holds two columns of 20.
    const int fit = std::max(1, int(std::floor(box.Width / column + 1e-6)));
    if (int(columns.size()) > fit) columns.resize(size_t(fit));
  }
  const qreal total = column * qreal(columns.size());
  const qreal room = box.Width > 0 ? box.Width : total;
  // The first column stands at the right; "near" across columns is the right.
  const qreal right = box.X + room - Offset(f.GetLineAlignment(), room, total);
  for (size_t c = 0; c < columns.size(); ++c) {
    const QString& s = columns[c].text;
    int glyphs = 0;
    // A surrogate pair is one character and fills one cell, so its second half is not counted.
    for (int k = 0; k < s.size(); ++k) glyphs += s[k].isLowSurrogate() ? 0 : 1;
    const qreal height = cell * glyphs;
    // The two alignments change axes here: the one along the line now acts downwards, and the line
    // alignment acts across the columns.
    const qreal y = box.Y + Offset(f.GetAlignment(), box.Height > 0 ? box.Height : 0, height);
    // Columns step leftwards: with the right edge at 100 and columns of 20, the first starts at 80
    // and the second at 60.
    const qreal x = right - column * qreal(c + 1);
    // For an upright line the width field holds the column's width, which ForEachCell uses to
    // centre each character.
    r.lines.push_back({s, QPointF(x, y), column, true});
    r.bounds = r.bounds.united(QRectF(x, y, column, height));
    r.codepointsFitted = columns[c].start + int(s.size());
  }
  r.linesFilled = int(columns.size());
  return r;
}

// Each character of an upright column, with where its cell starts.
template <class F>
void ForEachCell(const TextLine& line, const QFontMetricsF& fm, F f) {
  // Must be the same height that Vertical counts with, or the characters would drift out of the
  // measured bounds.
  const qreal cell = fm.height();
  qreal y = line.topLeft.y();
  for (int k = 0; k < line.text.size(); ++k) {
    int n = line.text[k].isHighSurrogate() && k + 1 < line.text.size() ? 2 : 1;
    const QString ch = line.text.mid(k, n);
    const qreal w = fm.horizontalAdvance(ch);
    // The point passed on is a baseline, hence the ascent. A character 12 wide in a column of 20
    // starts 4 in from the left.
    f(ch, QPointF(line.topLeft.x() + (line.width - w) / 2, y + fm.ascent()));
    y += cell;
    // Steps over the second half of a pair; the loop itself adds the other one.
    k += n - 1;
  }
}

}  // namespace

TextLayoutResult LayOutText(const QString& text, const QFont& font, const RectF& layout, const StringFormat* format) {
  // A null format means the defaults of StringFormat.
  const StringFormat f = format ? *format : StringFormat();
  if (text.isEmpty()) {
    TextLayoutResult r;
    // Empty text yields no lines, only bounds of no size at the corner of the box, with no
    // alignment applied.
    r.bounds = QRectF(layout.X, layout.Y, 0, 0);
    return r;
  }
  return (f.GetFormatFlags() & StringFormatFlagsDirectionVertical) ? Vertical(text, font, layout, f)
                                                                   : Horizontal(text, font, layout, f);
}

// Lines are stored by their top left corner while drawText wants a baseline, so the ascent is
// added to each horizontal line; ForEachCell does this for upright ones.
void DrawLaidOutText(QPainter& p, const TextLayoutResult& r, const QFont& font) {
  p.setFont(font);
  const QFontMetricsF fm(font);
  for (const TextLine& line : r.lines) {
    if (line.upright)
      ForEachCell(line, fm, [&](const QString& ch, QPointF baseline) { p.drawText(baseline, ch); });
    else
      p.drawText(QPointF(line.topLeft.x(), line.topLeft.y() + r.ascent), line.text);
  }
}

// Places text by the same steps as DrawLaidOutText, and the two must change together, or outlined
// text would no longer lie where drawn text does.
void AddLaidOutText(QPainterPath& path, const TextLayoutResult& r, const QFont& font) {
  const QFontMetricsF fm(font);
  for (const TextLine& line : r.lines) {
    if (line.upright)
      ForEachCell(line, fm, [&](const QString& ch, QPointF baseline) { path.addText(baseline, font, ch); });
    else
      path.addText(QPointF(line.topLeft.x(), line.topLeft.y() + r.ascent), font, line.text);
  }
}

}  // namespace Gdiplus
