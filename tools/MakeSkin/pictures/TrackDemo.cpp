// The track module's demonstration page, the picture a story shows for the
// growth records: a cream page with stitched edges, a title band with a
// heart, and a chart card whose rising curve of monthly heights runs through
// white points over a dashed grid, with the months along its foot and a
// little ruler and star beside it, all in the skin's warm palette.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace trackdemo_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

QImage TrackDemoPage(int w, int h, State) {
  QImage image = skin::NewImage(w, h, skin::kCream);
  QPainter p(&image);
  Smooth(p);

  // The page: a deeper cream border with stitches along its hem.
  skin::StitchedPage(p, w, h);

  // The title band with a heart.
  const QRectF band(w * 0.08, h * 0.09, w * 0.44, 54);
  skin::TitleBand(p, band, QString::fromUtf8("成长记录"));
  p.setPen(skin::kInk);
  p.setFont(skin::Font(18, false));
  p.drawText(QRectF(band.right() + 18, band.top(), w * 0.40, band.height()), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8("每个月都长高一点点"));

  // The chart card.
  const QRectF card(w * 0.08, h * 0.24, w * 0.84, h * 0.62);
  skin::Shadow(p, card, 14, 4, 3, 22, 6);
  p.fillPath(Rounded(card, 14), Qt::white);
  const QRectF plot = card.adjusted(64, 28, -28, -58);
  p.fillPath(Rounded(plot.adjusted(-8, -8, 8, 8), 10), skin::kCreamDeep);
  p.setPen(QPen(skin::kLine, 1, Qt::DashLine));
  const int rows = 5;
  for (int i = 0; i <= rows; ++i) {
    const qreal y = plot.top() + plot.height() * i / rows;
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  const int months = 12;
  const qreal step = plot.width() / (months - 1);
  p.setPen(QPen(skin::kLine, 1, Qt::DotLine));
  for (int i = 0; i < months; ++i) p.drawLine(QPointF(plot.left() + i * step, plot.top()), QPointF(plot.left() + i * step, plot.bottom()));
  p.setPen(skin::kInk);
  p.setFont(skin::Font(13, false));
  for (int i = 0; i <= rows; ++i) {
    const qreal y = plot.bottom() - plot.height() * i / rows;
    p.drawText(QRectF(card.left() + 6, y - 9, 48, 18), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(50 + 10 * i));
  }
  for (int i = 0; i < months; ++i)
    p.drawText(QRectF(plot.left() + i * step - 24, plot.bottom() + 12, 48, 18), Qt::AlignCenter,
               QString::fromUtf8("%1个月").arg(i));

  // The curve: heights that rise fast at first and then gently.
  static const qreal kHeights[months] = {50, 55, 58.5, 61.5, 64, 66, 67.8, 69.2, 70.6, 71.8, 73, 74.2};
  QPolygonF points;
  for (int i = 0; i < months; ++i)
    points << QPointF(plot.left() + i * step, plot.bottom() - (kHeights[i] - 50) * plot.height() / 50.0);
  QPainterPath under;
  under.moveTo(points.first().x(), plot.bottom());
  for (const QPointF& pt : points) under.lineTo(pt);
  under.lineTo(points.last().x(), plot.bottom());
  under.closeSubpath();
  QLinearGradient fill(plot.topLeft(), plot.bottomLeft());
  QColor top = skin::kPeach;
  top.setAlpha(90);
  QColor foot = skin::kPeach;
  foot.setAlpha(10);
  fill.setColorAt(0, top);
  fill.setColorAt(1, foot);
  p.fillPath(under, fill);
  p.setPen(QPen(skin::kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(points);
  for (const QPointF& pt : points) {
    p.setBrush(Qt::white);
    p.setPen(QPen(skin::kGreen, 2));
    p.drawEllipse(pt, 6, 6);
    p.setBrush(skin::kPeach);
    p.setPen(Qt::NoPen);
    p.drawEllipse(pt, 2.5, 2.5);
  }
  p.setPen(QColor(0xE0, 0x3C, 0x6E));
  p.setFont(skin::Font(15, true));
  p.drawText(QRectF(points.last().x() - 70, points.last().y() - 30, 80, 20), Qt::AlignRight | Qt::AlignVCenter,
             QString::fromUtf8("74cm"));

  // A ruler and a star at the foot of the page.
  const QRectF ruler(w * 0.62, h * 0.89, w * 0.26, 18);
  p.fillPath(Rounded(ruler, 4), skin::kGreen.lighter(118));
  p.setPen(QPen(Qt::white, 1.5));
  for (int i = 1; i < 16; ++i) {
    const qreal x = ruler.left() + ruler.width() * i / 16;
    p.drawLine(QPointF(x, ruler.top() + 2), QPointF(x, ruler.top() + (i % 4 == 0 ? 12 : 7)));
  }
  skin::Star(p, QPointF(w * 0.12, h * 0.91), 14, skin::kPeach.lighter(110));
  skin::Star(p, QPointF(w * 0.17, h * 0.93), 9, skin::kGreen);
  return image;
}

const skin::Painted kTrackDemoPictures[] = {
    {{"Track\\trackDemo.JPG"}, 800, 600, &TrackDemoPage},
};

}  // namespace trackdemo_pictures

SKIN_PICTURES(trackdemo_pictures::kTrackDemoPictures);
