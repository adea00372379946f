// Pictures of the play tool bar (its import and back buttons; the rest it
// shares with the right tool bar) and of the story's text cards: a warm,
// deep card on which white text reads well, its writing area framed softly.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "../Painted.h"

using namespace skin;

namespace playbar_pictures {

QImage Import(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("导入"), Tone::Peach, state);
}

QImage Back(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("返回时间轴"), Tone::Cream, state);
}

// The text card of an 800 x 600 page; the text stands in (176, 120) - (624, 490).
QImage TextCard(int width, int height, State) {
  QImage image = NewImage(width, height, kCream);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient body(0, 0, 0, height);
  body.setColorAt(0, QColor(196, 128, 96));
  body.setColorAt(1, QColor(150, 92, 70));
  p.fillRect(QRectF(0, 0, width, height), body);
  QRadialGradient glow(QPointF(width * 0.5, height * 0.35), width * 0.6);
  glow.setColorAt(0, QColor(255, 214, 170, 90));
  glow.setColorAt(1, QColor(255, 214, 170, 0));
  p.fillRect(QRectF(0, 0, width, height), glow);

  // A soft, stitched frame around the writing area.
  const QRectF area(width * 150.0 / 800, height * 96.0 / 600, width * 500.0 / 800, height * 410.0 / 600);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 240, 225, 36));
  p.drawPath(Rounded(area, 18));
  p.setPen(QPen(QColor(255, 236, 214, 150), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(Rounded(area, 18));
  Stitches(p, QPointF(area.left() + 20, area.top() - 14), QPointF(area.right() - 20, area.top() - 14),
           kCream.lighter(104));
  Stitches(p, QPointF(area.left() + 20, area.bottom() + 14), QPointF(area.right() - 20, area.bottom() + 14),
           kCream.lighter(104));
  // The marks keep out of the text's box.
  Heart(p, QPointF(area.right() - 12, area.bottom() - 11), 12, kPeach.lighter(120));
  Heart(p, QPointF(area.left() + 12, area.top() + 11), 10, kCream);
  Star(p, QPointF(width * 0.1, height * 0.15), 14, kCream);
  Star(p, QPointF(width * 0.9, height * 0.85), 12, kPeach.lighter(125));
  return image;
}

const Painted kPlayBarPictures[] = {
    {{SKIN_STATES("PlayBar", "Import")}, 208, 40, &Import},
    {{SKIN_STATES("PlayBar", "Back")}, 208, 36, &Back},
    {{"PreviewWnd\\TextCardBK.png"}, 800, 600, &TextCard},
};

}  // namespace playbar_pictures

SKIN_PICTURES(playbar_pictures::kPlayBarPictures);
