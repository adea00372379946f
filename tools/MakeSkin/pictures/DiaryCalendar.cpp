// The month calendar and its floating pop-up: the day cells (a day, a day
// with a diary, a cell without day, the "today" button), the weekday band
// over the grid and the pop-up's background card.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace diarycalendar_pictures {

using skin::Font;
using skin::Rounded;
using skin::Smooth;
using skin::State;

enum class Cell { Day, HasDiary, Blank, Today };

QImage DayCell(int w, int h, Cell kind) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF box(0.5, 0.5, w - 1, h - 1);
  switch (kind) {
    case Cell::Day:
      p.fillPath(Rounded(box, 4), skin::kCream);
      p.setPen(QPen(skin::kLine, 0.8));
      p.drawPath(Rounded(box, 4));
      break;
    case Cell::HasDiary: {
      p.fillPath(Rounded(box, 4), QColor(0xE4, 0xF2, 0xD6));
      p.setPen(QPen(skin::kGreen, 1.0));
      p.drawPath(Rounded(box, 4));
      skin::Heart(p, QPointF(w - 4.5, 4.0), 5, skin::kPeach);
      break;
    }
    case Cell::Blank: {
      QColor fill = skin::kCreamDeep;
      fill.setAlpha(120);
      p.fillPath(Rounded(box, 4), fill);
      break;
    }
    case Cell::Today:
      p.fillPath(Rounded(box, 4), skin::kPeach);
      p.setPen(Qt::white);
      p.setFont(Font(11, true));
      p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QString::fromUtf8("今"));
      break;
  }
  return image;
}

// The weekday names over the seven columns, Sunday first, 21 pixels apart.
QImage WeekBand(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.fillPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), 5), skin::kCreamDeep);
  p.setFont(Font(11, true));
  const char* names[7] = {"日", "一", "二", "三", "四", "五", "六"};
  for (int c = 0; c < 7; ++c) {
    p.setPen(c == 0 || c == 6 ? skin::kPeach : skin::kInk);
    p.drawText(QRectF(1 + 21 * c, 0, 21, h), Qt::AlignCenter, QString::fromUtf8(names[c]));
  }
  return image;
}

// The pop-up's card: a cream body with a peach rim and a green stitch line
// under the combo boxes.
QImage CalendarCard(int w, int h, State) {
  QImage image = skin::NewImage(w, h, Qt::white);
  QPainter p(&image);
  Smooth(p);
  const QRectF outer(0.5, 0.5, w - 1, h - 1);
  p.fillRect(QRectF(0, 0, w, h), skin::kCream);
  p.setPen(QPen(skin::kPeach, 1.2));
  p.drawRect(outer);
  skin::Stitches(p, QPointF(6, 34), QPointF(w - 6, 34), skin::kGreen);
  return image;
}

QImage Day(int w, int h, State) { return DayCell(w, h, Cell::Day); }
QImage HasDiary(int w, int h, State) { return DayCell(w, h, Cell::HasDiary); }
QImage Blank(int w, int h, State) { return DayCell(w, h, Cell::Blank); }
QImage Today(int w, int h, State) { return DayCell(w, h, Cell::Today); }

const skin::Painted kRows[] = {
    {{"DiaryPage\\DayBG.png"}, 19, 18, &Day},
    {{"DiaryPage\\DayHasDiaryBG.png"}, 19, 18, &HasDiary},
    {{"DiaryPage\\BlankDayBG.png"}, 19, 18, &Blank},
    {{"DiaryPage\\TodayBG.png"}, 19, 18, &Today},
    {{"DiaryPage\\CalendarWeek.png"}, 149, 18, &WeekBand},
    {{"DiaryPage\\Calendar-background.PNG"}, 159, 189, &CalendarCard},
};
SKIN_PICTURES(diarycalendar_pictures::kRows);

}  // namespace diarycalendar_pictures
