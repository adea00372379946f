// The vaccination view of the track page: its paper (the age-group band at
// the top, a list card on the left and a detail card on the right), the row
// backgrounds and done mark, the detail's stamp, the age-group strip's item
// cards and column highlight, the time line's strip, and the view tabs, the
// date button, the done box and the home-page button.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

namespace trackvaccine_pictures {

using namespace skin;

// Solid colours over the view's cream, so that a card drawn over another one
// hides it (two vaccines of one age share a column).
QColor OverCream(QColor colour) {
  const qreal a = colour.alphaF();
  return QColor::fromRgbF(colour.redF() * a + kCream.redF() * (1 - a), colour.greenF() * a + kCream.greenF() * (1 - a),
                          colour.blueF() * a + kCream.blueF() * (1 - a));
}

QImage VaccinePaper(int w, int h, State) {
  QImage image = NewImage(w, h, kCream);
  QPainter p(&image);
  Smooth(p);
  // The age-group band across the top, under the strip's three columns.
  p.fillPath(Rounded(QRectF(22, 2, w - 44, 144), 14), kCreamDeep.lighter(103));
  // The list card behind the two columns of rows, the detail card beside it.
  p.fillPath(Rounded(QRectF(100, 152, 390, 336), 12), kCreamDeep);
  p.fillPath(Rounded(QRectF(528, 150, 262, 365), 12), QColor(255, 255, 255, 210));
  p.setPen(QPen(kLine, 1));
  p.drawPath(Rounded(QRectF(528, 150, 262, 365), 12));
  Stitches(p, QPointF(540, 200), QPointF(780, 200), kPeach);
  return image;
}

QImage RowBack(int w, int h, QColor fill) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.fillPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0), fill);
  return image;
}
// Deep enough for the white names to read on them.
QImage RowNormal(int w, int h, State) { return RowBack(w, h, kGreen.darker(125)); }
QImage RowHover(int w, int h, State) { return RowBack(w, h, kPeach); }
QImage RowDown(int w, int h, State) { return RowBack(w, h, kPeach.darker(115)); }

// The done mark sits at the right end of a row, half over the list card: a
// green disc with a white tick reads on both.
QImage DoneTick(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const qreal d = qMin(w, h) - 1.0;
  const QRectF disc((w - d) / 2.0, (h - d) / 2.0, d, d);
  p.setBrush(kGreen.darker(135));
  p.setPen(QPen(Qt::white, 1));
  p.drawEllipse(disc);
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(disc.left() + d * 0.25, disc.top() + d * 0.52);
  tick.lineTo(disc.left() + d * 0.44, disc.top() + d * 0.72);
  tick.lineTo(disc.left() + d * 0.76, disc.top() + d * 0.30);
  p.drawPath(tick);
  return image;
}

QImage DoneStamp(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kPeach, 2));
  p.drawEllipse(QRectF(2, 2, w - 4, h - 4));
  Heart(p, QPointF(w / 2.0, h / 2.0), w / 3.0, kPeach);
  return image;
}

QImage PanelItem(int w, int h, QColor fill, bool done, bool strong) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.fillPath(Rounded(QRectF(1, 1, w - 2, h - 2), 10), OverCream(fill));
  p.setPen(QPen(strong ? kPeach : kLine, strong ? 2 : 1));
  p.drawPath(Rounded(QRectF(1, 1, w - 2, h - 2), 10));
  p.setBrush(done ? kGreen : kCreamDeep);
  p.setPen(QPen(kLine, 1));
  p.drawEllipse(QRectF(8, 8, 26, 26));
  if (done) {
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(14, 21), QPointF(19, 27), QPointF(28, 14)}));
  }
  return image;
}
QImage Item0(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 170), false, false); }
QImage Item1(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 235), false, false); }
QImage Item2(int w, int h, State) { return PanelItem(w, h, Qt::white, false, true); }
QImage Item3(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 170), true, false); }
QImage Item4(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 235), true, false); }
QImage Item5(int w, int h, State) { return PanelItem(w, h, Qt::white, true, true); }

// The highlight of a column: the strip is 150 pixels high, so the glow fills
// the picture's top 146 rows.
QImage ColumnGlow(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor glow = kPeach;
  glow.setAlpha(48);
  p.fillPath(Rounded(QRectF(1, 4, w - 2, qMin(h, 146) - 8), 14), glow);
  return image;
}

QImage GrowthTab(int w, int h, State s) { return TextButton(w, h, QStringLiteral("生长曲线"), Tone::Cream, s); }
QImage VaccineTab(int w, int h, State s) { return TextButton(w, h, QStringLiteral("疫苗接种"), Tone::Cream, s); }
QImage HomeButton(int w, int h, State s) { return TextButton(w, h, QStringLiteral("更多育儿知识"), Tone::Green, s); }
QImage DateButton(int w, int h, State s) { return TextButton(w, h, QString(), Tone::Cream, s); }
QImage DoneBox(int w, int, State s) { return CheckBox(w, s, s == State::Pressed); }

const Painted kTrackVaccinePictures[] = {
    {{"Track\\VaccineBk.png"}, 800, 555, VaccinePaper},
    {{"Track\\ItemNormal.png"}, 132, 18, RowNormal},
    {{"Track\\ItemHover.png"}, 132, 18, RowHover},
    {{"Track\\ItemDown.png"}, 132, 18, RowDown},
    {{"Track\\Vaccine.png"}, 14, 18, DoneTick},
    {{"Track\\VaccineDone.png"}, 40, 40, DoneStamp},
    {{"Track\\PanelItem0.png"}, 180, 71, Item0},
    {{"Track\\PanelItem1.png"}, 180, 71, Item1},
    {{"Track\\PanelItem2.png"}, 180, 71, Item2},
    {{"Track\\PanelItem3.png"}, 180, 71, Item3},
    {{"Track\\PanelItem4.png"}, 180, 71, Item4},
    {{"Track\\PanelItem5.png"}, 180, 71, Item5},
    {{"Track\\PanelColumn.png"}, 214, 237, ColumnGlow},
    {{"Track\\VaccineTimeLineBk.png"}, 500, 14, skin::TimeLineStrip},
    {{SKIN_STATES("Track", "TabGrowth")}, 92, 30, GrowthTab},
    {{SKIN_STATES("Track", "TabVaccine")}, 92, 30, VaccineTab},
    {{SKIN_STATES("Track", "Home")}, 120, 26, HomeButton},
    {{SKIN_STATES("Track", "Date")}, 102, 23, DateButton},
    {{SKIN_STATES("Track", "Done")}, 15, 15, DoneBox},
};

SKIN_PICTURES(trackvaccine_pictures::kTrackVaccinePictures);

}  // namespace trackvaccine_pictures
