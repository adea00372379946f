// The month column beside the diary list: a cream card with the twelve month
// names on their rows, the peach year badge with its drop arrow (and the soft
// shadow under it), the clear area the year is written in, and the
// translucent highlight that lies over the chosen month's name.
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>

#include "../Painted.h"

namespace diarymonthpicker_pictures {

using skin::Font;
using skin::Rounded;
using skin::Smooth;
using skin::State;

// Month rows in the column: 33 pixels high, 42 apart.
constexpr int kRowPitch = 42;
constexpr int kRowHeight = 33;

QImage MonthNames(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(2, 0, w - 4, h - 1);
  p.fillPath(Rounded(card, 10), skin::kCream);
  p.setPen(QPen(skin::kLine, 1));
  p.drawPath(Rounded(card, 10));
  static const char* const kNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
  p.setFont(Font(14, false));
  for (int i = 0; i < 12; ++i) {
    const QRectF row(0, i * kRowPitch, w, kRowHeight);
    skin::Heart(p, QPointF(14, row.center().y()), 8, skin::kPeach.lighter(125));
    p.setPen(skin::kInk);
    p.drawText(row.adjusted(10, 0, 0, 0), Qt::AlignCenter, QString::fromUtf8(kNames[i]));
    if (i < 11) {
      p.setPen(QPen(skin::kLine, 1, Qt::DotLine));
      const qreal y = row.bottom() + (kRowPitch - kRowHeight) / 2.0;
      p.drawLine(QPointF(12, y), QPointF(w - 12, y));
    }
  }
  return image;
}

// Laid over the chosen month: translucent, so the name shows through.
QImage MonthHighlight(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF face(1, 1, w - 2, h - 2);
  QColor fill = skin::kPeach;
  fill.setAlpha(110);
  p.fillPath(Rounded(face, 8), fill);
  p.setPen(QPen(skin::kPeach.darker(110), 1.2));
  p.drawPath(Rounded(face, 8));
  return image;
}

// The year badge: a peach tongue with a white drop arrow at its right; the
// picker writes the year over its left part in white.
QImage YearBadge(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF face(2, 2, w - 4, h - 6);
  p.fillPath(Rounded(face, 9), skin::kPeach);
  p.setPen(QPen(skin::kPeach.darker(112), 1.2));
  p.drawPath(Rounded(face, 9));
  QPainterPath arrow;
  const qreal cx = w - 16, cy = face.center().y();
  arrow.moveTo(cx - 5, cy - 2.5);
  arrow.lineTo(cx + 5, cy - 2.5);
  arrow.lineTo(cx, cy + 3.5);
  arrow.closeSubpath();
  p.fillPath(arrow, Qt::white);
  return image;
}

// The soft shadow the badge lies on.
QImage YearShadow(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  skin::Shadow(p, QRectF(2, 2, w - 4, h - 6), 9, 3, 2, 14, 4);
  return image;
}

// The year area is a place, not a picture: the badge covers it.
QImage YearArea(int w, int h, State) { return skin::NewImage(w, h); }

const skin::Painted kDiaryMonthPickerPictures[] = {
    {{"DiaryMonth\\MonthNames.png"}, 90, 495, &MonthNames},
    {{"DiaryMonth\\MonthHighlight.png"}, 90, 33, &MonthHighlight},
    {{"DiaryMonth\\YearBadge.png"}, 80, 34, &YearBadge},
    {{"DiaryMonth\\YearShadow.png"}, 80, 34, &YearShadow},
    {{"DiaryMonth\\YearArea.png"}, 50, 30, &YearArea},
};

SKIN_PICTURES(diarymonthpicker_pictures::kDiaryMonthPickerPictures);

}  // namespace diarymonthpicker_pictures
