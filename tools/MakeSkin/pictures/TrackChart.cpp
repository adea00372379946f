// The growth chart and its date time line: the chart's paper (a grid whose
// lines fall on every 10 cm of the 30 to 140 cm scale and on each of the
// twelve month columns, with the weight cells below), the point marker, the
// time line's strip of thirteen marks and its knob.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

namespace trackchart_pictures {

using namespace skin;

constexpr int kPlotBottom = 419;
constexpr int kPlotTop = 57;

qreal YOfHeight(int cm) { return kPlotBottom - (cm - 30) * 362.0 / 110.0; }
qreal XOfColumn(int i) { return 77.0 + i * 687.0 / 11.0; }

QImage ChartPaper(int w, int h, State) {
  QImage image = NewImage(w, h, kCream);
  QPainter p(&image);
  Smooth(p);
  // The plot area.
  const QRectF plot(40, kPlotTop - 12, w - 60, kPlotBottom - kPlotTop + 24);
  p.fillPath(Rounded(plot, 10), kCreamDeep);
  QPen grid(kLine, 1, Qt::DashLine);
  p.setPen(grid);
  for (int cm = 30; cm <= 140; cm += 10) p.drawLine(QPointF(plot.left() + 6, YOfHeight(cm)), QPointF(plot.right() - 6, YOfHeight(cm)));
  p.setPen(QPen(kLine, 1, Qt::DotLine));
  for (int i = 0; i < 12; ++i) p.drawLine(QPointF(XOfColumn(i), kPlotTop - 6), QPointF(XOfColumn(i), kPlotBottom + 6));
  // The scale's captions, every 20 cm.
  p.setPen(kInk);
  p.setFont(Font(11, false));
  for (int cm = 30; cm <= 130; cm += 20)
    p.drawText(QRectF(2, YOfHeight(cm) - 8, 34, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(cm));
  // The weight cells: twelve soft boxes under the columns, "kg" after them.
  for (int i = 0; i < 12; ++i) {
    const QRectF cell(52 + 62 * i, 436, 50, 22);
    p.fillPath(Rounded(cell, 5), QColor(255, 255, 255, 200));
    p.setPen(QPen(kLine, 1));
    p.drawPath(Rounded(cell, 5));
  }
  p.setPen(kInk);
  p.drawText(QRectF(8, 436, 40, 22), Qt::AlignCenter, QStringLiteral("kg"));
  Stitches(p, QPointF(24, 488), QPointF(w - 24, 488), kPeach);
  return image;
}

QImage PointMarker(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.setBrush(Qt::white);
  p.setPen(QPen(kGreen, 2));
  p.drawEllipse(QRectF(1.5, 1.5, w - 3, h - 3));
  p.setBrush(kPeach);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(w / 2.0 - 2, h / 2.0 - 2, 4, 4));
  return image;
}

QImage TimeLineKnob(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QPainterPath drop;
  drop.moveTo(w / 2.0, h - 1);
  drop.cubicTo(QPointF(0, h * 0.55), QPointF(0, 0), QPointF(w / 2.0, 1));
  drop.cubicTo(QPointF(w, 0), QPointF(w, h * 0.55), QPointF(w / 2.0, h - 1));
  p.fillPath(drop, kPeach);
  p.setPen(QPen(Qt::white, 1.5));
  p.drawPath(drop);
  return image;
}

const Painted kTrackChartPictures[] = {
    {{"Track\\ChartBk.png"}, 800, 490, ChartPaper},
    {{"Track\\Point.png"}, 12, 12, PointMarker},
    {{"Track\\TimeLineBk.png"}, 800, 14, skin::TimeLineStrip},
    {{"Track\\TimeLineKnob.png"}, 16, 24, TimeLineKnob},
};

SKIN_PICTURES(trackchart_pictures::kTrackChartPictures);

}  // namespace trackchart_pictures
