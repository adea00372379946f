// The diary thumbnail list: the cream card of a diary cell and its peach
// hovered look, the band under the action cells, the four round action
// cells (open, view large, delete, share) and the two mode buttons.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace diarylist_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

// A diary cell: a card with a soft shadow whose top holds the 143 x 107
// thumbnail at (17, 17) in a white mat.
QImage ThumbCell(int w, int h, bool hovered) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(3, 2, w - 7, h - 6);
  skin::Shadow(p, card, 9, 3, 2, 28, 8);
  p.fillPath(Rounded(card, 9), hovered ? QColor(0xFF, 0xEE, 0xE0) : skin::kCream);
  p.setPen(QPen(hovered ? skin::kPeach : skin::kLine, hovered ? 2.2 : 1.2));
  p.drawPath(Rounded(card, 9));
  const QRectF mat(14, 14, 149, 113);
  p.fillPath(Rounded(mat, 3), Qt::white);
  p.setPen(QPen(skin::kLine, 1.0));
  p.drawPath(Rounded(mat, 3));
  return image;
}

// The band behind the action cells: a half-transparent cream pill.
QImage CellBar(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor body = skin::kCreamDeep;
  body.setAlpha(225);
  p.fillPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0), body);
  return image;
}

enum class Mark { Open, Large, Delete, Share, Single, Grid };

// A round action cell with its mark; peach normally, green under the mouse,
// darker when pressed, grey when disabled.
QImage MarkCell(int w, int h, State state, Mark mark) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor fill = mark == Mark::Delete ? skin::kCoral : skin::kPeach;
  if (state == State::Hover) fill = skin::kGreen;
  if (state == State::Pressed) fill = fill.darker(125);
  if (state == State::Disabled) fill = skin::kGreyFill;
  const QRectF disc(0.5, 0.5, w - 1, h - 1);
  if (mark == Mark::Single || mark == Mark::Grid)
    p.fillPath(Rounded(disc, 5), fill);
  else
    p.fillPath([&] { QPainterPath path; path.addEllipse(disc); return path; }(), fill);
  const qreal u = w / 20.0;
  p.setPen(QPen(Qt::white, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (mark) {
    case Mark::Open:  // an open book
      p.drawLine(QPointF(10 * u, 6 * u), QPointF(10 * u, 15 * u));
      p.drawLine(QPointF(10 * u, 6 * u), QPointF(4.5 * u, 5 * u));
      p.drawLine(QPointF(4.5 * u, 5 * u), QPointF(4.5 * u, 14 * u));
      p.drawLine(QPointF(10 * u, 6 * u), QPointF(15.5 * u, 5 * u));
      p.drawLine(QPointF(15.5 * u, 5 * u), QPointF(15.5 * u, 14 * u));
      break;
    case Mark::Large:  // a magnifier
      p.drawEllipse(QPointF(8.5 * u, 8.5 * u), 3.8 * u, 3.8 * u);
      p.drawLine(QPointF(11.4 * u, 11.4 * u), QPointF(15 * u, 15 * u));
      break;
    case Mark::Delete:  // a cross
      p.drawLine(QPointF(6 * u, 6 * u), QPointF(14 * u, 14 * u));
      p.drawLine(QPointF(6 * u, 14 * u), QPointF(14 * u, 6 * u));
      break;
    case Mark::Share:  // an arrow leaving a tray
      p.drawLine(QPointF(10 * u, 13 * u), QPointF(10 * u, 4.5 * u));
      p.drawLine(QPointF(10 * u, 4.5 * u), QPointF(7 * u, 7.5 * u));
      p.drawLine(QPointF(10 * u, 4.5 * u), QPointF(13 * u, 7.5 * u));
      p.drawLine(QPointF(5 * u, 11 * u), QPointF(5 * u, 15 * u));
      p.drawLine(QPointF(5 * u, 15 * u), QPointF(15 * u, 15 * u));
      p.drawLine(QPointF(15 * u, 15 * u), QPointF(15 * u, 11 * u));
      break;
    case Mark::Single:  // one large page
      p.drawRect(QRectF(5 * u, 5 * u, 10 * u, 10 * u));
      break;
    case Mark::Grid:  // four small pages
      for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF((4.5 + (i % 2) * 6) * u, (4.5 + (i / 2) * 6) * u, 5 * u, 5 * u));
      break;
  }
  return image;
}

// The one-page view's side cursors: a round peach disc with a white chevron
// towards the next or previous page, or a bar where the list ends. The hot
// spot is the picture's centre.
QImage SideCursor(int w, int h, bool forward, bool end) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QPointF c(w / 2.0, h / 2.0);
  p.setPen(QPen(Qt::white, 2.0));
  p.setBrush(end ? skin::kGreyInk : skin::kPeach);
  p.drawEllipse(c, w * 0.36, h * 0.36);
  const qreal s = forward ? 1.0 : -1.0;
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (end) {
    // The list ends on this side: a bar across the way.
    p.drawLine(c + QPointF(-1 * s, -6), c + QPointF(-1 * s, 6));
    p.drawLine(c + QPointF(4 * s, -6), c + QPointF(4 * s, 6));
  } else {
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-3 * s, -6));
    chevron.lineTo(c + QPointF(3 * s, 0));
    chevron.lineTo(c + QPointF(-3 * s, 6));
    p.drawPath(chevron);
  }
  return image;
}

template <Mark M>
QImage Marked(int w, int h, State state) {
  return MarkCell(w, h, state, M);
}

const skin::Painted kDiaryListPictures[] = {
    {{"DiaryList\\ThumbCell.png"}, 177, 190, [](int w, int h, State) { return ThumbCell(w, h, false); }},
    {{"DiaryList\\ThumbCellHover.png"}, 177, 190, [](int w, int h, State) { return ThumbCell(w, h, true); }},
    {{"DiaryList\\ThumbCellBar.png"}, 169, 30, &CellBar},
    {{SKIN_STATES("DiaryList", "ThumbOpen")}, 20, 20, &Marked<Mark::Open>},
    {{SKIN_STATES("DiaryList", "ThumbLarge")}, 20, 20, &Marked<Mark::Large>},
    {{SKIN_STATES("DiaryList", "ThumbDelete")}, 20, 20, &Marked<Mark::Delete>},
    {{SKIN_STATES("DiaryList", "ThumbShare")}, 20, 20, &Marked<Mark::Share>},
    {{SKIN_STATES("DiaryList", "ThumbSingle")}, 25, 25, &Marked<Mark::Single>},
    {{SKIN_STATES("DiaryList", "ThumbGrid")}, 25, 25, &Marked<Mark::Grid>},
    // Cursors 163 (next page), 164 (previous), 178 (at the first), 179 (at the last).
    {{"Cursor\\ThumbNext.png"}, 32, 32, [](int w, int h, State) { return SideCursor(w, h, true, false); }},
    {{"Cursor\\ThumbPrev.png"}, 32, 32, [](int w, int h, State) { return SideCursor(w, h, false, false); }},
    {{"Cursor\\ThumbFirst.png"}, 32, 32, [](int w, int h, State) { return SideCursor(w, h, false, true); }},
    {{"Cursor\\ThumbLast.png"}, 32, 32, [](int w, int h, State) { return SideCursor(w, h, true, true); }},
};

SKIN_PICTURES(diarylist_pictures::kDiaryListPictures);

}  // namespace diarylist_pictures
