// The vaccination view of the track page: its paper (a list card on the left
// and a detail card on the right), the row backgrounds and done mark, the
// detail's stamp, the age-group strip's item cards and column highlight, and
// the view tabs, the date button, the done box and the home-page button.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

namespace {

using namespace skin;

QImage VaccinePaper(int w, int h, State) {
  QImage image = NewImage(w, h, kCream);
  QPainter p(&image);
  Smooth(p);
  // The list card behind the two columns of rows, the detail card beside it.
  p.fillPath(Rounded(QRectF(100, 150, 390, 345), 12), kCreamDeep);
  p.fillPath(Rounded(QRectF(528, 145, 262, 370), 12), QColor(255, 255, 255, 210));
  p.setPen(QPen(kLine, 1));
  p.drawPath(Rounded(QRectF(528, 145, 262, 370), 12));
  Stitches(p, QPointF(540, 200), QPointF(780, 200), kPeach);
  Stitches(p, QPointF(24, h - 6), QPointF(w - 24, h - 6), kPeach);
  return image;
}

QImage RowBack(int w, int h, QColor fill) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.fillPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0), fill);
  return image;
}
QImage RowNormal(int w, int h, State) { return RowBack(w, h, kGreen); }
QImage RowHover(int w, int h, State) { return RowBack(w, h, kPeach.lighter(110)); }
QImage RowDown(int w, int h, State) { return RowBack(w, h, kPeach.darker(115)); }

QImage DoneTick(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(2, h * 0.55);
  tick.lineTo(w * 0.42, h - 4);
  tick.lineTo(w - 2, 4);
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
  p.fillPath(Rounded(QRectF(1, 1, w - 2, h - 2), 10), fill);
  if (strong) {
    p.setPen(QPen(kPeach, 2));
    p.drawPath(Rounded(QRectF(1, 1, w - 2, h - 2), 10));
  }
  p.setBrush(done ? kGreen : kCreamDeep);
  p.setPen(QPen(kLine, 1));
  p.drawEllipse(QRectF(8, 8, 26, 26));
  if (done) {
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(14, 21), QPointF(19, 27), QPointF(28, 14)}));
  }
  return image;
}
QImage Item0(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 200), false, false); }
QImage Item1(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 240), false, false); }
QImage Item2(int w, int h, State) { return PanelItem(w, h, Qt::white, false, true); }
QImage Item3(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 200), true, false); }
QImage Item4(int w, int h, State) { return PanelItem(w, h, QColor(255, 255, 255, 240), true, false); }
QImage Item5(int w, int h, State) { return PanelItem(w, h, Qt::white, true, true); }

QImage ColumnGlow(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor glow = kPeach;
  glow.setAlpha(40);
  p.fillPath(Rounded(QRectF(1, 1, w - 2, h - 2), 14), glow);
  return image;
}

QImage GrowthTab(int w, int h, State s) { return TextButton(w, h, QStringLiteral("身高体重"), Tone::Cream, s); }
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
    {{SKIN_STATES("Track", "TabGrowth")}, 72, 22, GrowthTab},
    {{SKIN_STATES("Track", "TabVaccine")}, 72, 22, VaccineTab},
    {{SKIN_STATES("Track", "Home")}, 120, 26, HomeButton},
    {{SKIN_STATES("Track", "Date")}, 102, 23, DateButton},
    {{SKIN_STATES("Track", "Done")}, 15, 15, DoneBox},
};

SKIN_PICTURES(kTrackVaccinePictures);

}  // namespace
