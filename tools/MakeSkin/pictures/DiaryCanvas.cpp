// The diary edit canvas: the template container's fill and mask, drawn
// under and over a page that has no background of its own, and the three
// cursors the canvas shows over an object (resize, move, turn), which the
// program compiles in.
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

#include "../Painted.h"

namespace diarycanvas_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

// The fill: warm cream paper with a faint grid of dots and a soft glow.
QImage ContainerFill(int w, int h, State) {
  QImage image = skin::NewImage(w, h, skin::kCream);
  QPainter p(&image);
  Smooth(p);
  QRadialGradient glow(QPointF(w / 2.0, h / 2.0), w * 0.6);
  glow.setColorAt(0, QColor(0xFF, 0xFF, 0xFF, 150));
  glow.setColorAt(1, QColor(0xFF, 0xFF, 0xFF, 0));
  p.fillRect(QRectF(0, 0, w, h), glow);
  QColor dot = skin::kPeach;
  dot.setAlpha(60);
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  for (int y = 20; y < h; y += 40)
    for (int x = (y / 40) % 2 ? 40 : 20; x < w; x += 40) p.drawEllipse(QPointF(x, y), 1.6, 1.6);
  return image;
}

// The mask: a rounded frame of peach and green stitches around a clear
// middle, with real alpha so the page shows through.
QImage ContainerMask(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QPainterPath outer;
  outer.addRect(QRectF(0, 0, w, h));
  const QRectF opening(28, 28, w - 56, h - 56);
  QPainterPath border = outer.subtracted(Rounded(opening, 22));
  QColor band = skin::kCreamDeep;
  band.setAlpha(235);
  p.fillPath(border, band);
  p.setPen(QPen(skin::kPeach, 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(Rounded(opening, 22));
  const QRectF stitch = opening.adjusted(-12, -12, 12, 12);
  skin::Stitches(p, stitch.topLeft(), stitch.topRight(), skin::kGreen);
  skin::Stitches(p, stitch.bottomLeft(), stitch.bottomRight(), skin::kGreen);
  skin::Stitches(p, stitch.topLeft(), stitch.bottomLeft(), skin::kGreen);
  skin::Stitches(p, stitch.topRight(), stitch.bottomRight(), skin::kGreen);
  skin::Heart(p, QPointF(w - 20, h - 18), 9, skin::kPeach);
  skin::Star(p, QPointF(20, 18), 8, skin::kGreen);
  return image;
}

// A cursor glyph: a dark ink shape with a white rim, so it reads on light
// and dark pages alike. The hot spot is the picture's centre.
void CursorStroke(QPainter& p, const QPainterPath& path) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(QColor(0x4A, 0x3A, 0x30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

// An arrow head at `tip` pointing along (dx, dy).
void ArrowHead(QPainterPath& path, QPointF tip, qreal dx, qreal dy) {
  const qreal len = std::hypot(dx, dy);
  dx /= len;
  dy /= len;
  const QPointF back = tip - QPointF(dx, dy) * 5;
  const QPointF side(-dy * 4, dx * 4);
  path.moveTo(back + side);
  path.lineTo(tip);
  path.lineTo(back - side);
}

// Resize: a diagonal double arrow.
QImage ResizeCursor(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QPointF a(w * 0.22, h * 0.22), b(w * 0.78, h * 0.78);
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  ArrowHead(path, a, -1, -1);
  ArrowHead(path, b, 1, 1);
  CursorStroke(p, path);
  return image;
}

// Move: a cross of four arrows.
QImage MoveCursor(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QPointF c(w / 2.0, h / 2.0);
  const qreal r = w * 0.36;
  QPainterPath path;
  path.moveTo(c.x() - r, c.y());
  path.lineTo(c.x() + r, c.y());
  path.moveTo(c.x(), c.y() - r);
  path.lineTo(c.x(), c.y() + r);
  ArrowHead(path, QPointF(c.x() - r, c.y()), -1, 0);
  ArrowHead(path, QPointF(c.x() + r, c.y()), 1, 0);
  ArrowHead(path, QPointF(c.x(), c.y() - r), 0, -1);
  ArrowHead(path, QPointF(c.x(), c.y() + r), 0, 1);
  CursorStroke(p, path);
  return image;
}

// Turn: three quarters of a circle with an arrow at its end.
QImage RotateCursor(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF ring(w * 0.22, h * 0.22, w * 0.56, h * 0.56);
  QPainterPath path;
  path.arcMoveTo(ring, 90);
  path.arcTo(ring, 90, 270);
  const QPointF end = path.currentPosition();
  ArrowHead(path, end, -1, 0);
  CursorStroke(p, path);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kPeach);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 2.2, 2.2);
  return image;
}

const skin::Painted kDiaryCanvasPictures[] = {
    {{"DiaryPage\\ContainerFill.png"}, 800, 600, ContainerFill},
    {{"DiaryPage\\ContainerMask.png"}, 800, 600, ContainerMask},
    {{"Cursor\\EditResize.png"}, 32, 32, ResizeCursor},
    {{"Cursor\\EditMove.png"}, 32, 32, MoveCursor},
    {{"Cursor\\EditRotate.png"}, 32, 32, RotateCursor},
};

SKIN_PICTURES(diarycanvas_pictures::kDiaryCanvasPictures);

}  // namespace diarycanvas_pictures
