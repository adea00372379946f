// What the diary's resource pictures share: the palette, a repeatable random
// source for scattered motifs, the outlines (heart, star, cloud, flower…)
// and the small motifs that backgrounds, ornaments and frames all use.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdint>
#include <span>

namespace diaryres {

// The palette: the skin's warm family, with the pastels of a child's room.
extern const QColor kCream;      // paper
extern const QColor kCreamDeep;  // paper shade
extern const QColor kPeach;
extern const QColor kPink;
extern const QColor kRose;  // deeper pink, hearts
extern const QColor kCoral;
extern const QColor kButter;  // soft yellow
extern const QColor kGold;
extern const QColor kMint;
extern const QColor kLeaf;  // soft green
extern const QColor kSky;   // pale blue
extern const QColor kBlue;  // deeper blue
extern const QColor kLilac;
extern const QColor kInk;  // warm brown-grey
extern const QColor kWhite;

// A picture as the generator hands it over: a name without extension and a
// function drawing it.
struct Piece {
  const char* name;
  QImage (*draw)();
};

// A photo frame: the picture drawn over the photo and the mask that is
// opaque exactly where the picture lets the photo through.
struct FramePictures {
  QImage picture;
  QImage mask;
};
struct FramePiece {
  const char* name;
  FramePictures (*draw)();
};

// The tables, each in a stable order; names are file names without extension.
std::span<const Piece> Backgrounds();
std::span<const Piece> Ornaments();
std::span<const Piece> Regions();
std::span<const FramePiece> Frames();

// A 32-bit picture with real alpha, filled with a colour.
QImage NewImage(int width, int height, QColor fill = Qt::transparent);
void Smooth(QPainter& p);
QColor WithAlpha(QColor colour, int alpha);

// The same sequence on every run, so the pictures never change by chance.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next();
  double Real(double low, double high);  // [low, high)
  int Int(int low, int high);            // [low, high]
 private:
  uint32_t state_;
};

// Outlines, each filling the given box.
QPainterPath HeartPath(const QRectF& box);
QPainterPath StarPath(QPointF centre, qreal outer, qreal inner, int points = 5, qreal turnDegrees = 0);
QPainterPath CloudPath(const QRectF& box);
QPainterPath FlowerPath(QPointF centre, qreal radius, int petals = 6, qreal turnDegrees = 0);
QPainterPath RoundedPath(const QRectF& box, qreal radius);
QPainterPath EllipsePath(const QRectF& box);
// A box whose edges are bitten by half circles, as a postage stamp's.
QPainterPath ScallopPath(const QRectF& box, qreal bite);
// A window arch: a rectangle whose top is a half ellipse.
QPainterPath ArchPath(const QRectF& box);
QPainterPath PolygonPath(QPointF centre, qreal radius, int corners, qreal turnDegrees = 0);

// Motifs, drawn with a soft light from the upper left.
void DrawHeart(QPainter& p, const QRectF& box, QColor colour);
void DrawStar(QPainter& p, QPointF centre, qreal radius, QColor colour, qreal turnDegrees = 0);
void DrawCloud(QPainter& p, const QRectF& box, QColor colour = kWhite);
void DrawFlower(QPainter& p, QPointF centre, qreal radius, QColor petals, QColor heart, int count = 6,
                qreal turnDegrees = 0);
void DrawLeaf(QPainter& p, QPointF base, qreal length, qreal turnDegrees, QColor colour);
void DrawBalloon(QPainter& p, QPointF centre, qreal radius, QColor colour, QPointF stringEnd);
void DrawSnowflake(QPainter& p, QPointF centre, qreal radius, QColor colour);
void DrawSparkle(QPainter& p, QPointF centre, qreal radius, QColor colour);

// Paper: fine fibres and specks over what is already in the image.
void AddPaperGrain(QImage& image, uint32_t seed, int strength = 10);
// A soft darkening towards the edges.
void AddVignette(QImage& image, QColor shade, int alpha);

}  // namespace diaryres
