// Pictures of the application object's windows: the About box with its two
// buttons, and the start-up host's login card, which the login page lays its
// controls on (the form on the right half, a deeper band behind its row of
// checks at y 252 to 278, x 380 to 660).
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "Painted.h"

using namespace skin;

namespace app_pictures {

// A card with a soft warm shadow inside the picture; everything around the
// shadow has alpha 0, so the layered window takes the card's shape.
QPainterPath DrawCard(QPainter& p, const QRectF& card, qreal radius) {
  Shadow(p, card, radius, 5, 2, 8, 5);
  p.setPen(Qt::NoPen);
  const QPainterPath shape = Rounded(card, radius);
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0, kCream.lighter(101));
  body.setColorAt(1, kCream);
  p.fillPath(shape, body);
  return shape;
}

QImage AboutBackground(int width, int height, State) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(6, 2, width - 12, height - 10);
  const QPainterPath shape = DrawCard(p, card, 16);
  p.save();
  p.setClipPath(shape);
  // The header band with its hem.
  const QRectF band(card.left(), card.top(), card.width(), 42);
  QLinearGradient warm(band.topLeft(), band.topRight());
  warm.setColorAt(0, kPeach.lighter(112));
  warm.setColorAt(1, kCreamDeep);
  p.fillRect(band, warm);
  Stitches(p, QPointF(card.left() + 14, band.bottom() - 6), QPointF(card.right() - 14, band.bottom() - 6),
           kCoral.lighter(125));
  // The program's picture on the left: the icon on a soft halo.
  QRadialGradient halo(QPointF(70, 118), 58);
  halo.setColorAt(0, QColor(0xFF, 0xFF, 0xFF, 230));
  halo.setColorAt(1, QColor(0xFF, 0xFF, 0xFF, 0));
  p.setBrush(halo);
  p.drawEllipse(QPointF(70, 118), 58, 58);
  p.drawImage(QRectF(34, 82, 72, 72), ProgramIcon(72));
  // A quiet rule under the texts and a deeper strip for the button row.
  p.setPen(QPen(kLine, 1));
  p.drawLine(QPointF(124, 170), QPointF(card.right() - 20, 170));
  p.setPen(Qt::NoPen);
  const QRectF foot(card.left(), card.bottom() - 62, card.width(), 62);
  QLinearGradient footFill(foot.topLeft(), foot.bottomLeft());
  footFill.setColorAt(0, kCream);
  footFill.setColorAt(1, kCreamDeep);
  p.fillRect(foot, footFill);
  p.restore();
  p.setPen(QPen(kLine.darker(105), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  return image;
}

QImage AboutClose(int width, int height, State state) { return GlyphButton(width, height, Glyph::Close, state); }

QImage AboutOK(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("确定"), Tone::Peach, state);
}

// The login card: a picture side on the left (a sun over green hills, the
// open diary with its heart), a quiet form side on the right.
QImage LoginBackground(int width, int height, State) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(6, 3, width - 12, height - 12);
  const QPainterPath shape = DrawCard(p, card, 20);
  p.save();
  p.setClipPath(shape);

  // The picture side.
  const QRectF side(card.left(), card.top(), 350, card.height());
  QLinearGradient sky(side.topLeft(), side.bottomLeft());
  sky.setColorAt(0, kPeach.lighter(122));
  sky.setColorAt(0.6, kCreamDeep);
  sky.setColorAt(1, kCreamDeep);
  p.fillRect(side, sky);
  QRadialGradient sun(QPointF(250, 96), 52);
  sun.setColorAt(0, kAmber.lighter(118));
  sun.setColorAt(0.7, kAmber.lighter(105));
  sun.setColorAt(1, QColor(kAmber.red(), kAmber.green(), kAmber.blue(), 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(250, 96), 52, 52);
  // Two hills.
  QPainterPath far;
  far.moveTo(side.left(), 330);
  far.cubicTo(90, 270, 190, 280, side.right(), 320);
  far.lineTo(side.right(), side.bottom());
  far.lineTo(side.left(), side.bottom());
  far.closeSubpath();
  p.fillPath(far, QColor(0xC2, 0xE2, 0xBC));
  QPainterPath near;
  near.moveTo(side.left(), 380);
  near.cubicTo(120, 330, 260, 350, side.right(), 385);
  near.lineTo(side.right(), side.bottom());
  near.lineTo(side.left(), side.bottom());
  near.closeSubpath();
  p.fillPath(near, kGreen);
  // The diary on the hill, and hearts rising from it.
  p.drawImage(QRectF(96, 150, 150, 150), ProgramIcon(150));
  p.setBrush(kCoral.lighter(115));
  p.drawPath(HeartPath(QPointF(270, 190), 7));
  p.setBrush(kCoral.lighter(130));
  p.drawPath(HeartPath(QPointF(292, 160), 5));
  p.drawPath(HeartPath(QPointF(70, 200), 5));
  // Little dots of light.
  p.setBrush(QColor(0xFF, 0xFF, 0xFF, 170));
  const QPointF dots[] = {{40, 60}, {120, 40}, {180, 92}, {310, 46}, {58, 130}, {320, 250}};
  for (const QPointF& dot : dots) p.drawEllipse(dot, 3, 3);

  // The form side: a soft seam, the band behind the checks.
  Stitches(p, QPointF(side.right() + 10, card.top() + 24), QPointF(side.right() + 10, card.bottom() - 24),
           kLine.darker(105));
  const QRectF checks(380, 252, 280, 26);
  p.setBrush(QColor(0x8A, 0x6A, 0x58));
  p.drawRoundedRect(checks, 8, 8);
  // A small heart above the fields.
  p.setBrush(kPeach);
  p.drawPath(HeartPath(QPointF(520, 96), 12));
  Stitches(p, QPointF(420, 124), QPointF(620, 124), kPeach.lighter(118));
  p.restore();
  p.setPen(QPen(kLine.darker(108), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  return image;
}

const Painted kAppPictures[] = {
    {{"About\\AboutBk.png"}, 420, 260, AboutBackground},
    {{SKIN_STATES("About", "Btn_Close")},
     24, 24, AboutClose},
    {{SKIN_STATES("About", "Btn_OK")},
     86, 34, AboutOK},
    {{"Login\\LoginBk.png"}, 700, 460, LoginBackground},
};

SKIN_PICTURES(app_pictures::kAppPictures);

}  // namespace app_pictures
