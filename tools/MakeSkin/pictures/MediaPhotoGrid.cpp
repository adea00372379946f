// The photo grid of the photo library: the cream card of a photo cell and its
// peach hovered look, the strip under the hovered cell's buttons, the three
// round buttons (view, delete, share), the line under the month caption and
// the two mode buttons (all photos one by one, back to the grid).
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace mediaphotogrid_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

// A photo cell: a card with a soft shadow around a white mat of 200 x 150,
// centred, where the thumbnail lies.
QImage PhotoCell(int w, int h, bool hovered) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(1.5, 1.5, w - 4, h - 4);
  skin::Shadow(p, card, 8, 2, 1, 26, 9);
  p.fillPath(Rounded(card, 8), hovered ? QColor(0xFF, 0xEE, 0xE0) : skin::kCream);
  p.setPen(QPen(hovered ? skin::kPeach : skin::kLine, hovered ? 2.2 : 1.2));
  p.drawPath(Rounded(card, 8));
  const QRectF mat((w - 200) / 2.0 - 0.5, (h - 150) / 2.0 - 0.5, 201, 151);
  p.fillRect(mat, Qt::white);
  p.setPen(QPen(skin::kLine, 1.0));
  p.drawRect(mat);
  return image;
}

// The strip behind the hovered cell's buttons: a half-transparent cream pill.
QImage ToolStrip(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor body = skin::kCreamDeep;
  body.setAlpha(215);
  p.fillPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0), body);
  p.setPen(QPen(skin::kLine, 1.0));
  p.drawPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0));
  return image;
}

// The line under the month caption: peach fading to green, thin and round.
QImage Separator(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient ramp(0, 0, w, 0);
  QColor edge = skin::kPeach;
  edge.setAlpha(60);
  ramp.setColorAt(0.0, edge);
  ramp.setColorAt(0.2, skin::kPeach);
  ramp.setColorAt(0.8, skin::kGreen);
  QColor end = skin::kGreen;
  end.setAlpha(60);
  ramp.setColorAt(1.0, end);
  p.fillPath(Rounded(QRectF(0, h / 2.0 - 1.5, w, 3), 1.5), ramp);
  return image;
}

enum class Mark { View, Delete, Share, All, Grid };

// A round button with its mark: peach (coral for delete), green under the
// mouse, darker when pressed, grey when disabled.
QImage MarkButton(int w, int h, State state, Mark mark) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor fill = mark == Mark::Delete ? skin::kCoral : skin::kPeach;
  if (state == State::Hover) fill = skin::kGreen;
  if (state == State::Pressed) fill = fill.darker(125);
  if (state == State::Disabled) fill = skin::kGreyFill;
  const QRectF disc(0.5, 0.5, w - 1, h - 1);
  if (mark == Mark::All || mark == Mark::Grid) {
    p.fillPath(Rounded(disc, 5), fill);
  } else {
    QPainterPath round;
    round.addEllipse(disc);
    p.fillPath(round, fill);
  }
  const qreal u = w / 20.0;
  p.setPen(QPen(Qt::white, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (mark) {
    case Mark::View:  // a magnifier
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
    case Mark::All:  // a photo with a sun and a hill
      p.drawRoundedRect(QRectF(4 * u, 5.5 * u, 12 * u, 9 * u), 1.5 * u, 1.5 * u);
      p.drawPoint(QPointF(12.5 * u, 8 * u));
      p.drawLine(QPointF(5.5 * u, 13 * u), QPointF(8.5 * u, 10 * u));
      p.drawLine(QPointF(8.5 * u, 10 * u), QPointF(11 * u, 12.5 * u));
      break;
    case Mark::Grid:  // nine small photos
      for (int i = 0; i < 9; ++i)
        p.drawRect(QRectF((4.5 + (i % 3) * 4) * u, (4.5 + (i / 3) * 4) * u, 2.5 * u, 2.5 * u));
      break;
  }
  return image;
}

template <Mark M>
QImage Marked(int w, int h, State state) {
  return MarkButton(w, h, state, M);
}

const skin::Painted kPhotoGridPictures[] = {
    {{"PhotoGrid\\Cell.png"}, 210, 170, [](int w, int h, State) { return PhotoCell(w, h, false); }},
    {{"PhotoGrid\\CellHover.png"}, 210, 170, [](int w, int h, State) { return PhotoCell(w, h, true); }},
    {{"PhotoGrid\\ToolStrip.png"}, 202, 32, &ToolStrip},
    {{"PhotoGrid\\Separator.png"}, 720, 6, &Separator},
    {{SKIN_STATES("PhotoGrid", "View")}, 20, 20, &Marked<Mark::View>},
    {{SKIN_STATES("PhotoGrid", "Delete")}, 20, 20, &Marked<Mark::Delete>},
    {{SKIN_STATES("PhotoGrid", "Share")}, 20, 20, &Marked<Mark::Share>},
    {{SKIN_STATES("PhotoGrid", "ViewAll")}, 25, 25, &Marked<Mark::All>},
    {{SKIN_STATES("PhotoGrid", "BackToGrid")}, 25, 25, &Marked<Mark::Grid>},
};

SKIN_PICTURES(mediaphotogrid_pictures::kPhotoGridPictures);

}  // namespace mediaphotogrid_pictures
