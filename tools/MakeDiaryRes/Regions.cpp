// The region shapes: a photo slot takes a shape's alpha as its outline, and
// an empty slot shows the shape itself. Each shape fills its picture edge to
// edge, opaque in a soft colour inside and fully transparent outside (only
// the outline's smoothing pixels lie between).

#include <QLinearGradient>

#include "Painting.h"

namespace diaryres {
namespace regions {

QImage Shape(int width, int height, const QPainterPath& outline) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient fill(0, 0, width * 0.4, height);
  fill.setColorAt(0, QColor(0xFC, 0xE8, 0xDA));
  fill.setColorAt(1, QColor(0xF5, 0xD2, 0xBE));
  p.fillPath(outline, fill);
  return image;
}

QImage Arch() { return Shape(240, 320, ArchPath(QRectF(0, 0, 240, 320))); }
QImage Circle() { return Shape(300, 300, EllipsePath(QRectF(0, 0, 300, 300))); }
QImage Cloud() { return Shape(320, 200, CloudPath(QRectF(0, 0, 320, 200))); }
QImage Ellipse() { return Shape(320, 220, EllipsePath(QRectF(0, 0, 320, 220))); }
QImage Flower() { return Shape(300, 300, FlowerPath(QPointF(150, 150), 150, 6)); }
QImage Heart() { return Shape(300, 270, HeartPath(QRectF(0, 0, 300, 270))); }
QImage Hexagon() { return Shape(300, 260, PolygonPath(QPointF(150, 130), 150, 6, 30)); }
// Every pixel opaque: the shape that cuts nothing.
QImage Rectangle() {
  QPainterPath whole;
  whole.addRect(0, 0, 320, 240);
  return Shape(320, 240, whole);
}
QImage RoundRect() { return Shape(320, 240, RoundedPath(QRectF(0, 0, 320, 240), 40)); }
QImage Scallop() { return Shape(300, 300, ScallopPath(QRectF(0, 0, 300, 300), 12)); }
QImage Star() { return Shape(300, 286, StarPath(QPointF(150, 152), 150, 62)); }

const Piece kRegions[] = {
    {"arch", Arch},           {"circle", Circle},   {"cloud", Cloud},     {"ellipse", Ellipse},
    {"flower", Flower},       {"heart", Heart},     {"hexagon", Hexagon}, {"rectangle", Rectangle},
    {"roundrect", RoundRect}, {"scallop", Scallop}, {"star", Star},
};

}  // namespace regions

std::span<const Piece> Regions() { return regions::kRegions; }

}  // namespace diaryres
