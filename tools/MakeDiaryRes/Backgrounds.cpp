// The page backgrounds: 800 x 600 pictures that a family keeps its pages on.
// Papers and patterns stay quiet so that photos and text read on them; the
// scenes keep their busy parts near the edges.

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

#include "Painting.h"

namespace diaryres {
namespace backgrounds {

const int W = 800, H = 600;

// Blends from top at y = 0 to bottom at bottomY. The image starts out in the bottom colour, so the
// part below continues without a seam: with 430, as in Meadow, the rows from 430 down are plain.
QImage Gradient(QColor top, QColor bottom, qreal bottomY = H) {
  QImage image = NewImage(W, H, bottom);
  QPainter p(&image);
  QLinearGradient fill(0, 0, 0, bottomY);
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  p.fillRect(QRectF(0, 0, W, bottomY), fill);
  return image;
}

// The grain goes on before the caller draws, so decorations lie on top of it. The callers each
// pass a different seed.
QImage Paper(QColor top, QColor bottom, uint32_t seed, int grain = 10) {
  QImage image = Gradient(top, bottom);
  AddPaperGrain(image, seed, grain);
  return image;
}

// A path closed along the bottom of the page under a curve through the
// given points (smoothed with cubic pieces).
QPainterPath Hill(std::initializer_list<QPointF> points) {
  // Takes at least one point, ordered from left to right. The callers run from x = -10 to 810, so
  // that the sides of the shape stay off the page.
  QPainterPath path;
  const QPointF* pt = points.begin();
  path.moveTo(*pt);
  for (++pt; pt != points.end(); ++pt) {
    const QPointF from = *(pt - 1), to = *pt;
    // Both control points sit halfway across, each at the height of its own end, so the curve is
    // level at each given point and the pieces join without a kink. From (-10, 400) to (230, 318),
    // dx is 120 and the controls are (110, 400) and (110, 318).
    const qreal dx = (to.x() - from.x()) / 2;
    path.cubicTo(from + QPointF(dx, 0), to - QPointF(dx, 0), to);
  }
  path.lineTo(W + 10, H + 10);
  path.lineTo(-10, H + 10);
  path.closeSubpath();
  return path;
}

// The gradient runs over the hill's bounding box, from the highest point of the curve to 10 px
// below the page; Meadow's far hill blends from y = 318 to 610. The painter is left without a pen
// and with the gradient as its brush, so callers must set their own before drawing on.
void FillHill(QPainter& p, const QPainterPath& hill, QColor top, QColor bottom) {
  const QRectF box = hill.boundingRect();
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(hill);
}

// The glow reaches three radii out and fades to nothing, so it has to be painted before the disc.
// It suits a light sky, as it only adds a pale tint.
void Sun(QPainter& p, QPointF centre, qreal radius) {
  QRadialGradient glow(centre, radius * 3);
  glow.setColorAt(0, QColor(0xFF, 0xF1, 0xB8, 170));
  glow.setColorAt(1, QColor(0xFF, 0xF1, 0xB8, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, radius * 3, radius * 3);
  // The centre of the gradient sits up and to the left, which makes the disc look lit from there.
  // The far rim is about 1.42 radii away from it, beyond the 1.3 covered, and so gets the plain
  // end colour.
  QRadialGradient disc(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
  disc.setColorAt(0, QColor(0xFF, 0xFA, 0xDC));
  disc.setColorAt(1, kButter);
  p.setBrush(disc);
  p.drawEllipse(centre, radius, radius);
}

QImage CreamPaper() {
  QImage image = Paper(kCream, kCreamDeep, 11, 12);
  // Applied before a painter is opened on the image, since Qt allows only one active painter per
  // image. Pages that need such a step after drawing call p.end() first.
  AddVignette(image, QColor(0xB0, 0x84, 0x5C), 40);
  QPainter p(&image);
  Smooth(p);
  // A stitched hem, as on a scrapbook page, with a small heart in each corner.
  QPen stitch(WithAlpha(kPeach, 170), 2.5, Qt::CustomDashLine, Qt::RoundCap);
  // Dash lengths count in pen widths: at 2.5 px this is a 10 px dash and a 7.5 px gap. The round
  // caps add 1.25 px at each end, so about 5 px of the gap stay visible.
  stitch.setDashPattern({4, 3});
  p.setPen(stitch);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(26, 26, W - 52, H - 52), 18, 18);
  // The offset of (11, 10) is half of the 22 x 20 heart, which centres it on the corner of the
  // hem's rectangle.
  for (const QPointF& c : {QPointF(26, 26), QPointF(W - 26, 26), QPointF(26, H - 26), QPointF(W - 26, H - 26)})
    DrawHeart(p, QRectF(c - QPointF(11, 10), QSizeF(22, 20)), kRose.lighter(115));
  return image;
}

QImage Notebook() {
  QImage image = Paper(QColor(0xFF, 0xFD, 0xF8), QColor(0xFC, 0xF7, 0xEE), 12, 8);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(QColor(0xB5, 0xD3, 0xEC), 1.4));
  // Rules run from y = 104 to 580, which leaves a blank head on the page as in a real notebook.
  for (int y = 104; y < H - 10; y += 34) p.drawLine(QPointF(0, y), QPointF(W, y));
  p.setPen(QPen(QColor(0xF2, 0xA7, 0xA7), 1.6));
  p.drawLine(QPointF(96, 0), QPointF(96, H));
  p.drawLine(QPointF(101, 0), QPointF(101, H));
  // Punched holes down the left.
  for (int y : {150, 300, 450}) {
    const QPointF c(44, y);
    // Shifting the gradient 3 px down and right darkens the upper left rim, so the hole looks sunk
    // into the paper.
    QRadialGradient hole(c + QPointF(3, 3), 16);
    hole.setColorAt(0, QColor(0xF1, 0xE9, 0xDD));
    hole.setColorAt(0.8, QColor(0xE4, 0xD7, 0xC6));
    hole.setColorAt(1, QColor(0xD4, 0xC3, 0xAE));
    p.setPen(Qt::NoPen);
    p.setBrush(hole);
    p.drawEllipse(c, 13, 13);
  }
  return image;
}

QImage GridMint() {
  QImage image = Paper(QColor(0xF4, 0xFB, 0xF6), QColor(0xEC, 0xF7, 0xF0), 13, 6);
  QPainter p(&image);
  Smooth(p);
  // One loop draws both directions; the horizontal lines stop at H because the page is wider than
  // high. Each fifth line, at a multiple of 100, is darker and thicker. The half pixel centres a 1
  // px line on a pixel row or column, where it stays crisp instead of spreading over two.
  for (int i = 0; i <= W; i += 20) {
    p.setPen(QPen(i % 100 ? QColor(0xD3, 0xEC, 0xDD) : QColor(0xB2, 0xDD, 0xC4), i % 100 ? 1 : 1.5));
    p.drawLine(QPointF(i + 0.5, 0), QPointF(i + 0.5, H));
    if (i <= H) p.drawLine(QPointF(0, i + 0.5), QPointF(W, i + 0.5));
  }
  // Two strips of striped tape across the top corners.
  for (int side = 0; side < 2; ++side) {
    p.save();
    // Moved first and turned second, so the strip rotates about its own centre, at (74, 58) on the
    // left and (726, 58) on the right. The opposite angles lay each strip across its corner.
    p.translate(side ? W - 74 : 74, 58);
    p.rotate(side ? 38 : -38);
    const QRectF tape(-80, -19, 160, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(side ? kPink : kPeach, 165));
    p.drawRect(tape);
    // Set after the transform, so the clip turns with the tape. It trims the slanted stripes,
    // which are drawn past all four edges to leave no bare ends.
    p.setClipRect(tape);
    p.setPen(QPen(QColor(255, 255, 255, 90), 7));
    for (int x = -110; x < 110; x += 20) p.drawLine(QPointF(x, 20), QPointF(x + 30, -20));
    p.restore();
  }
  return image;
}

QImage PolkaDots() {
  QImage image = Paper(QColor(0xFF, 0xF7, 0xEC), QColor(0xFD, 0xF0, 0xE0), 14, 6);
  QPainter p(&image);
  Smooth(p);
  p.setPen(Qt::NoPen);
  int row = 0;
  // Even rows start at x = 20 and odd rows at 45, half the spacing of 50, which staggers the dots.
  // The colour alternates with the row as well.
  for (int y = 20; y < H + 30; y += 50, ++row)
    for (int x = (row % 2) ? 45 : 20; x < W + 30; x += 50) {
      p.setBrush(WithAlpha(row % 2 ? kPeach : kCoral.lighter(115), 95));
      p.drawEllipse(QPointF(x, y), 9, 9);
    }
  return image;
}

QImage Gingham() {
  QImage image = Paper(QColor(0xFF, 0xFB, 0xFA), QColor(0xFF, 0xF6, 0xF5), 15, 6);
  QPainter p(&image);
  // The translucency makes the pattern: one band covers about 24 percent of the paper, and where
  // two cross it is about 43 percent, which gives the darker squares. An opaque colour would lose
  // them.
  const QColor band(0xF2, 0x9C, 0xB0, 62);
  for (int x = 0; x < W; x += 48) p.fillRect(QRectF(x, 0, 24, H), band);
  for (int y = 0; y < H; y += 48) p.fillRect(QRectF(0, y, W, 24), band);
  // The weave: fine light threads across the bands.
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  for (int x = 0; x < W; x += 4) p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, H));
  // Ends the painter so that AddVignette can work on the image.
  p.end();
  AddVignette(image, QColor(0xC0, 0x70, 0x80), 26);
  return image;
}

QImage Stripes() {
  QImage image = NewImage(W, H, kCream);
  QPainter p(&image);
  Smooth(p);
  const QColor colours[] = {kPink.lighter(112), kMint.lighter(106), kSky, kButter.lighter(112), kLilac.lighter(114)};
  int k = 0;
  // Stripes of 50 px alternate with 50 px of paper. There are five colours for eight stripes, so
  // the sixth, at x = 500, starts over with the first.
  for (int x = 0; x < W; x += 100, ++k) {
    const QRectF stripe(x, 0, 50, H);
    p.fillRect(stripe, colours[k % 5]);
    QPen dots(QColor(255, 255, 255, 200), 3, Qt::CustomDashLine, Qt::RoundCap);
    // A dash of 0.1 pen widths is almost a point, and the round caps turn it into a dot of about 3
    // px. The gap is 12 px.
    dots.setDashPattern({0.1, 4});
    p.setPen(dots);
    p.drawLine(QPointF(stripe.center().x(), 0), QPointF(stripe.center().x(), H));
  }
  p.end();
  // Here the grain comes last, so that it covers the stripes too and not just the paper between
  // them.
  AddPaperGrain(image, 16, 8);
  return image;
}

QImage Hearts() {
  QImage image = Paper(QColor(0xFF, 0xF1, 0xF4), QColor(0xFD, 0xE4, 0xEA), 17, 8);
  QPainter p(&image);
  Smooth(p);
  // The numbers are used in sequence, so an extra draw anywhere in the loop changes the hearts
  // that follow it.
  Random random(1702);
  const QColor colours[] = {kRose, kPink.darker(104), kCoral.lighter(110), QColor(0xF5, 0xA3, 0xB5)};
  for (int y = 0; y < H; y += 100)
    for (int x = 0; x < W; x += 100) {
      // There is one heart per 100 px cell, with its centre 20 to 80 px into the cell. This looks
      // scattered but avoids both clumps and large holes.
      const qreal size = random.Real(20, 44);
      const QPointF c(x + random.Real(20, 80), y + random.Real(20, 80));
      p.save();
      p.setOpacity(random.Real(0.45, 0.8));
      p.translate(c);
      p.rotate(random.Real(-25, 25));
      DrawHeart(p, QRectF(-size / 2, -size * 0.45, size, size * 0.9), colours[random.Int(0, 3)]);
      // Drops the opacity, shift and turn of the heart; the small dot after it is placed in page
      // coordinates.
      p.restore();
      p.setPen(Qt::NoPen);
      p.setBrush(WithAlpha(kRose, 70));
      p.drawEllipse(QPointF(x + random.Real(0, 100), y + random.Real(0, 100)), 3, 3);
    }
  return image;
}

QImage FlowerCorners() {
  QImage image = Paper(QColor(0xFF, 0xFB, 0xF4), QColor(0xFC, 0xF3, 0xE6), 18, 8);
  QPainter p(&image);
  Smooth(p);
  struct Bloom {
    qreal x, y, r;
    QColor petals;
  };
  // One cluster for the top-left corner; the bottom-right one is the same
  // turned half round, and the two other corners get a small sprig.
  const Bloom cluster[] = {
      {70, 60, 46, kPink},     {150, 40, 32, kPeach.lighter(118)}, {40, 150, 34, kLilac},
      {128, 118, 24, kButter}, {210, 30, 18, kPink.lighter(108)},  {30, 220, 18, kPeach.lighter(118)}};
  for (int corner = 0; corner < 2; ++corner) {
    p.save();
    if (corner) {
      // Together these map (x, y) to (800 - x, 600 - y), so the bloom at (70, 60) lands at (730,
      // 540) and one list serves both corners.
      p.translate(W, H);
      p.rotate(180);
    }
    // The leaves fan out from -10 to 86 degrees in steps of 16, with lengths cycling through 110,
    // 135 and 160. They come before the flowers, which hide the point they spring from.
    for (int i = 0; i < 7; ++i) DrawLeaf(p, QPointF(60, 60), 110 + (i % 3) * 25, -10 + i * 16, kLeaf);
    // The x coordinate doubles as the last argument, simply to give each bloom a different value.
    for (const Bloom& b : cluster) DrawFlower(p, QPointF(b.x, b.y), b.r, b.petals, kGold, 6, b.x);
    p.restore();
  }
  for (const QPointF& c : {QPointF(W - 40, 40), QPointF(40, H - 40)}) {
    // The angle from the corner towards the middle of the page: 135 at the top right and -45 at
    // the bottom left. The two leaves spread 25 degrees to either side of it.
    const qreal turn = c.x() > W / 2 ? 135 : -45;
    DrawLeaf(p, c, 60, turn - 25, kLeaf);
    DrawLeaf(p, c, 60, turn + 25, kLeaf);
    DrawFlower(p, c, 22, kLilac.lighter(108), kButter, 5);
  }
  return image;
}

QImage AutumnLeaves() {
  QImage image = Paper(QColor(0xFF, 0xF6, 0xE8), QColor(0xFB, 0xE9, 0xD0), 19, 10);
  QPainter p(&image);
  Smooth(p);
  Random random(1903);
  const QColor colours[] = {QColor(0xF3, 0xB2, 0x7A), kGold, QColor(0xE4, 0x96, 0x74), QColor(0xC9, 0xC2, 0x7A),
                            QColor(0xEE, 0xA0, 0x6A)};
  int placed = 0;
  // Counts leaves that were placed, not attempts, so the page ends up with 46 however many points
  // are rejected.
  while (placed < 46) {
    const QPointF c(random.Real(-20, W + 20), random.Real(-20, H + 20));
    // Keep the middle of the page calm.
    const qreal dx = (c.x() - W / 2.0) / (W / 2.0), dy = (c.y() - H / 2.0) / (H / 2.0);
    // The offsets are scaled so that 1 is the edge of the page. The clear area is an ellipse of
    // about 297 by 222 px around the centre: (400, 100) gives 0.44 and is rejected, (400, 60)
    // gives 0.64 and stays. Only the point is tested, so a leaf may still reach inwards.
    if (dx * dx + dy * dy < 0.55) continue;
    p.setOpacity(random.Real(0.7, 0.95));
    DrawLeaf(p, c, random.Real(34, 70), random.Real(0, 360), colours[random.Int(0, 4)]);
    ++placed;
  }
  return image;
}

// Painted from back to front: sky, sun, clouds, far hill, near hill, flowers. Each layer covers
// the one before it, and the far hill hides the place where the sky gradient ends.
QImage Meadow() {
  QImage image = Gradient(QColor(0xA9, 0xDB, 0xF5), QColor(0xEA, 0xF7, 0xFC), 430);
  QPainter p(&image);
  Smooth(p);
  Sun(p, QPointF(112, 100), 46);
  DrawCloud(p, QRectF(420, 60, 190, 110));
  DrawCloud(p, QRectF(640, 150, 130, 76));
  DrawCloud(p, QRectF(250, 170, 110, 64));
  FillHill(p, Hill({QPointF(-10, 400), QPointF(230, 318), QPointF(520, 372), QPointF(810, 330)}),
           QColor(0xBD, 0xE4, 0xAE), QColor(0xA4, 0xD6, 0x9E));
  FillHill(p, Hill({QPointF(-10, 470), QPointF(300, 440), QPointF(600, 492), QPointF(810, 446)}),
           QColor(0xA8, 0xDB, 0xA2), QColor(0x88, 0xC8, 0x8C));
  Random random(2011);
  const QColor petals[] = {kWhite, kPink, kButter, kLilac.lighter(110)};
  for (int i = 0; i < 34; ++i) {
    // The near hill's curve dips no lower than y = 492. A flower centred at 505 with the largest
    // radius, 12, reaches up to 493, so the flowers stay on the grass.
    const QPointF c(random.Real(10, W - 10), random.Real(505, H - 12));
    DrawFlower(p, c, random.Real(7, 12), petals[random.Int(0, 3)], kGold, 5, random.Real(0, 72));
  }
  return image;
}

QImage Seaside() {
  QImage image = Gradient(QColor(0xBD, 0xE4, 0xF7), QColor(0xF3, 0xFA, 0xFD), 300);
  QPainter p(&image);
  Smooth(p);
  Sun(p, QPointF(640, 118), 50);
  DrawCloud(p, QRectF(120, 70, 170, 96));
  DrawCloud(p, QRectF(380, 130, 120, 66));
  // Gulls.
  p.setPen(QPen(WithAlpha(kInk, 150), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Each point is the middle of a bird, where its two 14 px wings meet.
  for (const QPointF& g : {QPointF(330, 90), QPointF(372, 70), QPointF(520, 84)}) {
    QPainterPath gull;
    gull.moveTo(g + QPointF(-14, 0));
    gull.quadTo(g + QPointF(-7, -8), g);
    gull.quadTo(g + QPointF(7, -8), g + QPointF(14, 0));
    p.drawPath(gull);
  }
  QLinearGradient sea(0, 300, 0, 470);
  sea.setColorAt(0, QColor(0x9D, 0xD6, 0xEA));
  sea.setColorAt(1, QColor(0x74, 0xBF, 0xDA));
  // Starts at the horizon, where the sky gradient ends, and goes down to 480. The sand's edge dips
  // to 478, so a shorter sea would let the sky show through there.
  p.fillRect(QRectF(0, 300, W, 180), sea);
  p.setPen(QPen(QColor(255, 255, 255, 130), 2, Qt::SolidLine, Qt::RoundCap));
  Random random(2113);
  for (int i = 0; i < 40; ++i) {
    const QPointF w(random.Real(0, W), random.Real(315, 450));
    // Qt counts arc angles in sixteenths of a degree: this starts at 20 degrees and spans 140, the
    // crest of a flat ellipse. Waves that fall below the shoreline are covered by the sand painted
    // next.
    p.drawArc(QRectF(w.x(), w.y(), 26, 10), 20 * 16, 140 * 16);
  }
  const QPainterPath sand = Hill({QPointF(-10, 455), QPointF(260, 428), QPointF(530, 478), QPointF(810, 440)});
  FillHill(p, sand, QColor(0xF8, 0xE7, 0xC6), QColor(0xF0, 0xD5, 0xA6));
  p.setPen(QPen(QColor(255, 255, 255, 200), 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Follows the upper edge of the sand with control points worked out by Hill's rule, such as x =
  // 125 halfway between -10 and 260. Hill itself would not do, because its path is closed and the
  // stroke would run round the whole beach. If the sand's points change, these must change with
  // them.
  QPainterPath foam;
  foam.moveTo(-10, 455);
  foam.cubicTo(125, 455, 125, 428, 260, 428);
  foam.cubicTo(395, 428, 395, 478, 530, 478);
  foam.cubicTo(670, 478, 670, 440, 810, 440);
  p.drawPath(foam);
  // A starfish and a shell on the sand.
  p.setPen(QPen(kCoral.lighter(112), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kCoral.lighter(112));
  p.drawPath(StarPath(QPointF(140, 545), 24, 10, 5, 12));
  p.save();
  p.translate(620, 548);
  p.setPen(QPen(QColor(0xE3, 0xB0, 0x96), 1.5));
  p.setBrush(QColor(0xFB, 0xD9, 0xC7));
  QPainterPath shell;
  shell.moveTo(0, 14);
  shell.cubicTo(-34, -2, -20, -28, 0, -26);
  shell.cubicTo(20, -28, 34, -2, 0, 14);
  p.drawPath(shell);
  // Five ribs fan out from the hinge; the outer ones end lower, at -16 instead of -22, to follow
  // the rounded rim.
  for (int r = -2; r <= 2; ++r) p.drawLine(QPointF(0, 12), QPointF(r * 9, -22 + std::abs(r) * 3));
  p.restore();
  return image;
}

QImage Rainbow() {
  QImage image = Gradient(QColor(0xCF, 0xEA, 0xFB), QColor(0xFF, 0xF6, 0xEE));
  QPainter p(&image);
  Smooth(p);
  const QColor bands[] = {QColor(0xF7, 0xA8, 0xA8), QColor(0xF9, 0xC8, 0x9B), QColor(0xFB, 0xE7, 0xA1),
                          QColor(0xB9, 0xE4, 0xB0), QColor(0xA9, 0xD6, 0xF2), QColor(0xB8, 0xC1, 0xF0),
                          QColor(0xD5, 0xB9, 0xEC)};
  // The common centre lies 20 px below the page, so the flat ends of the bands are out of sight.
  const QPointF foot(400, 620);
  for (int i = 0; i < 7; ++i) {
    // The radii go from 430 down to 298 in steps of 22, while the pen is 23 wide. The 1 px overlap
    // prevents gaps between the bands.
    const qreal r = 430 - i * 22;
    p.setPen(QPen(WithAlpha(bands[i], 215), 23, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(foot.x() - r, foot.y() - r, 2 * r, 2 * r), 0, 180 * 16);
  }
  // These two clouds come after the bands so that they cover the rainbow's feet.
  DrawCloud(p, QRectF(-40, 470, 280, 150));
  DrawCloud(p, QRectF(560, 480, 280, 140));
  DrawCloud(p, QRectF(600, 60, 130, 70));
  DrawCloud(p, QRectF(70, 90, 110, 60));
  Random random(2207);
  for (int i = 0; i < 12; ++i)
    DrawSparkle(p, QPointF(random.Real(30, W - 30), random.Real(20, 200)), random.Real(4, 9),
                QColor(255, 255, 255, 220));
  return image;
}

QImage NightSky() {
  QImage image = NewImage(W, H);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient sky(0, 0, 0, H);
  sky.setColorAt(0, QColor(0x4F, 0x5C, 0x9E));
  sky.setColorAt(0.6, QColor(0x8C, 0x86, 0xC4));
  sky.setColorAt(1, QColor(0xC6, 0xB4, 0xDE));
  p.fillRect(image.rect(), sky);
  Random random(2309);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 110; ++i) {
    p.setBrush(QColor(255, 255, 255, random.Int(110, 230)));
    const qreal r = random.Real(0.8, 2.0);
    // Stars may fall as low as y = 440, below parts of the far hill's edge; the hill is painted
    // later and hides those.
    p.drawEllipse(QPointF(random.Real(0, W), random.Real(0, 440)), r, r);
  }
  for (int i = 0; i < 16; ++i)
    DrawSparkle(p, QPointF(random.Real(20, W - 20), random.Real(20, 400)), random.Real(5, 11),
                QColor(0xFF, 0xF4, 0xC8, 230));
  // A crescent moon with a halo.
  const QPointF moon(640, 118);
  QRadialGradient halo(moon, 150);
  halo.setColorAt(0, QColor(0xFF, 0xF3, 0xC4, 90));
  halo.setColorAt(1, QColor(0xFF, 0xF3, 0xC4, 0));
  p.setBrush(halo);
  p.drawEllipse(moon, 150, 150);
  QPainterPath crescent = EllipsePath(QRectF(moon - QPointF(56, 56), QSizeF(112, 112)));
  // Cuts away an equal circle whose centre lies 28 px right of and 16 px above the moon's. What
  // remains is a crescent open to the upper right, about 32 px thick at its widest.
  crescent = crescent.subtracted(EllipsePath(QRectF(moon - QPointF(28, 72), QSizeF(112, 112))));
  p.setBrush(QColor(0xFF, 0xF3, 0xC4));
  p.drawPath(crescent);
  FillHill(p, Hill({QPointF(-10, 470), QPointF(260, 420), QPointF(560, 468), QPointF(810, 430)}),
           QColor(0x76, 0x70, 0xB2), QColor(0x66, 0x62, 0xA2));
  // A little house with a lit window on the hill.
  const QPointF house(200, 430);
  p.setBrush(QColor(0x5A, 0x55, 0x92));
  // The base is at y = 482, on the far hill that is already painted. The near hill follows later
  // but rises no higher than 500, so it does not cover the house.
  p.drawRect(QRectF(house.x(), house.y(), 74, 52));
  QPolygonF roof;
  roof << house + QPointF(-10, 2) << house + QPointF(37, -34) << house + QPointF(84, 2);
  p.drawPolygon(roof);
  p.setBrush(QColor(0xFF, 0xE2, 0x8C));
  p.drawRect(QRectF(house.x() + 14, house.y() + 14, 16, 16));
  p.drawRect(QRectF(house.x() + 44, house.y() + 14, 16, 16));
  FillHill(p, Hill({QPointF(-10, 520), QPointF(340, 500), QPointF(640, 540), QPointF(810, 515)}),
           QColor(0x62, 0x5E, 0x9C), QColor(0x55, 0x51, 0x8C));
  return image;
}

QImage Snow() {
  QImage image = Gradient(QColor(0xBD, 0xDC, 0xF2), QColor(0xF0, 0xF8, 0xFE), 470);
  QPainter p(&image);
  Smooth(p);
  FillHill(p, Hill({QPointF(-10, 420), QPointF(250, 360), QPointF(560, 410), QPointF(810, 372)}),
           QColor(0xF2, 0xF8, 0xFD), QColor(0xE2, 0xEE, 0xF8));
  // Pines on the far hill, each with snow on its boughs.
  for (const QPointF& base :
       {QPointF(180, 380), QPointF(232, 372), QPointF(610, 400), QPointF(680, 386), QPointF(730, 380)}) {
    // The pines towards the right edge are smaller, 86 px against 100.
    const qreal h = base.x() > 650 ? 86 : 100;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9C, 0x7C, 0x66));
    p.drawRect(QRectF(base.x() - 4, base.y() - 8, 8, 14));
    for (int tier = 0; tier < 3; ++tier) {
      // Each tier is wider than the last and starts above its lower edge. For a height of 100 and
      // a base at y = 380, the tiers span 280 to 322, 302 to 344 and 324 to 366, so they overlap
      // by 20 px and leave no gaps.
      const qreal top = base.y() - h + tier * h * 0.22, width = 22 + tier * 10, bottom = top + h * 0.42;
      QPolygonF bough;
      bough << QPointF(base.x(), top) << QPointF(base.x() - width, bottom) << QPointF(base.x() + width, bottom);
      p.setBrush(QColor(0x7F, 0xB9, 0x9B));
      p.drawPolygon(bough);
      QPolygonF snow;
      // At 0.19 of the height the bough, which is 0.42 high, has about 0.45 of its full
      // half-width. The lower corners of the snow therefore lie on the sides of the bough.
      snow << QPointF(base.x(), top) << QPointF(base.x() - width * 0.45, top + h * 0.19)
           << QPointF(base.x() + width * 0.45, top + h * 0.19);
      p.setBrush(QColor(255, 255, 255, 235));
      p.drawPolygon(snow);
    }
  }
  FillHill(p, Hill({QPointF(-10, 500), QPointF(330, 470), QPointF(640, 520), QPointF(810, 480)}), kWhite,
           QColor(0xEE, 0xF5, 0xFB));
  Random random(2401);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 70; ++i) {
    p.setBrush(QColor(255, 255, 255, random.Int(170, 240)));
    const qreal r = random.Real(1.5, 4);
    p.drawEllipse(QPointF(random.Real(0, W), random.Real(0, 460)), r, r);
  }
  for (int i = 0; i < 16; ++i)
    DrawSnowflake(p, QPointF(random.Real(20, W - 20), random.Real(20, 340)), random.Real(7, 15),
                  QColor(255, 255, 255, 225));
  return image;
}

// Bunting: triangles hung along a sagging string from a to b.
void Bunting(QPainter& p, QPointF a, QPointF b, qreal sag, int flags, int colourOffset) {
  // A quadratic curve passes only halfway between its chord and its control point, so the control
  // is lowered by twice the sag to make the string hang by sag in the middle.
  const QPointF control((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 + sag * 2);
  // The same curve that quadTo draws, as a function of t from 0 to 1, so that the flags meet the
  // string.
  auto at = [&](qreal t) { return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * control + t * t * b; };
  QPainterPath string;
  string.moveTo(a);
  string.quadTo(control, b);
  p.setPen(QPen(QColor(0xB8, 0x9C, 0x88), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(string);
  const QColor colours[] = {kPink, kMint, kButter, kSky.darker(104), kLilac, kPeach.lighter(115)};
  for (int i = 0; i < flags; ++i) {
    // Each flag takes the stretch from 12 to 88 percent of its share of the string, which leaves
    // gaps between neighbours. With seven flags the first runs from t = 0.017 to 0.126.
    const qreal t0 = (i + 0.12) / flags, t1 = (i + 0.88) / flags;
    const QPointF l = at(t0), r = at(t1);
    const QPointF d = r - l;
    // A quarter turn of the flag's upper edge, scaled to length 1. It points down the page only
    // when a lies left of b; swapped ends would make the flags stand up. The ends must differ, or
    // the length is zero.
    const QPointF normal = QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y());
    const QPointF tip = (l + r) / 2 + normal * 52;
    QPolygonF flag;
    flag << l << r << tip;
    const QColor colour = colours[(i + colourOffset) % 6];
    p.setPen(QPen(colour.darker(110), 1));
    p.setBrush(colour);
    p.drawPolygon(flag);
    // Every second flag is decorated, starting with the first: a dot at its centroid, one towards
    // the tip and one to each side above.
    if (i % 2 == 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 150));
      const QPointF c = (l + r + tip) / 3;
      p.drawEllipse(c, 4, 4);
      p.drawEllipse(c + (tip - c) * 0.55, 2.5, 2.5);
      p.drawEllipse((l + r) / 2 + (c - (l + r) / 2) * 0.4 + d * 0.18, 2.5, 2.5);
      p.drawEllipse((l + r) / 2 + (c - (l + r) / 2) * 0.4 - d * 0.18, 2.5, 2.5);
    }
  }
}

QImage Birthday() {
  QImage image = Paper(QColor(0xFF, 0xFA, 0xE8), QColor(0xFF, 0xF1, 0xD6), 25, 8);
  QPainter p(&image);
  Smooth(p);
  Random random(2503);
  const QColor colours[] = {kPink, kMint.darker(106), kButter.darker(104), kBlue, kLilac, kPeach};
  // Confetti, thinning out towards the middle of the page.
  for (int placed = 0; placed < 90;) {
    const QPointF c(random.Real(0, W), random.Real(130, H));
    const qreal dx = (c.x() - W / 2.0) / (W / 2.0), dy = (c.y() - 360) / 240.0;
    // Inside an ellipse of about 283 by 170 px around (400, 360), three out of four candidates are
    // dropped, so the middle gets sparse but not empty. Dropped ones do not count towards the 90.
    if (dx * dx + dy * dy < 0.5 && random.Next() % 4) continue;
    p.save();
    p.translate(c);
    p.rotate(random.Real(0, 180));
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(colours[random.Int(0, 5)], 200));
    // Every third piece is round, the first included, which makes 30 discs and 60 strips.
    if (placed % 3)
      p.drawRoundedRect(QRectF(-3.5, -7, 7, 14), 2, 2);
    else
      p.drawEllipse(QPointF(0, 0), 5, 5);
    p.restore();
    ++placed;
  }
  // The two strings overlap by 10 px near the middle, and the offset of 3 starts the second with
  // another colour. Their flags reach down to about y = 125, just above the confetti, which begins
  // at 130.
  Bunting(p, QPointF(-10, 24), QPointF(405, 30), 46, 7, 0);
  Bunting(p, QPointF(395, 30), QPointF(810, 24), 46, 7, 3);
  return image;
}

QImage BalloonSky() {
  QImage image = Gradient(QColor(0xCF, 0xE9, 0xFA), QColor(0xFD, 0xF6, 0xF0));
  QPainter p(&image);
  Smooth(p);
  DrawCloud(p, QRectF(60, 80, 170, 96));
  DrawCloud(p, QRectF(300, 190, 120, 66));
  DrawCloud(p, QRectF(40, 330, 130, 70));
  FillHill(p, Hill({QPointF(-10, 540), QPointF(300, 515), QPointF(600, 548), QPointF(810, 526)}),
           QColor(0xC4, 0xE6, 0xB6), QColor(0xAC, 0xDA, 0xA4));
  // A bunch on the right, tied at one point; the higher ones first so that
  // the strings pass behind the lower balloons.
  const QPointF tie(650, 500);
  struct Ball {
    qreal x, y, r;
    QColor colour;
  };
  // Listed by increasing y, the order the strings need; a new balloon belongs at its height in the
  // list.
  const Ball bunch[] = {{680, 140, 50, kBlue},   {600, 180, 54, kPink},  {735, 225, 44, kMint.darker(108)},
                        {650, 255, 48, kButter}, {565, 290, 42, kLilac}, {720, 320, 38, kPeach}};
  for (const Ball& b : bunch) DrawBalloon(p, QPointF(b.x, b.y), b.r, b.colour, tie);
  // A single balloon on the left, with a loose string end of its own instead of the shared knot.
  DrawBalloon(p, QPointF(160, 220), 30, kCoral.lighter(112), QPointF(190, 360));
  // A bow where the strings meet.
  p.setPen(Qt::NoPen);
  p.setBrush(kRose);
  QPainterPath bow;
  bow.moveTo(tie);
  // Both loops start and end at the knot. The curve reaches three quarters of the way to its
  // control points, so each loop is about 19.5 px wide.
  bow.cubicTo(tie + QPointF(-26, -18), tie + QPointF(-26, 18), tie);
  bow.cubicTo(tie + QPointF(26, -18), tie + QPointF(26, 18), tie);
  p.drawPath(bow);
  p.drawEllipse(tie, 4, 4);
  return image;
}

// Pairs each name with the function that paints it. A new page appears in Backgrounds() only once
// it is entered here; the entries are kept in alphabetical order.
const Piece kBackgrounds[] = {
    {"autumn_leaves", AutumnLeaves},
    {"balloons", BalloonSky},
    {"birthday", Birthday},
    {"cream_paper", CreamPaper},
    {"flower_corners", FlowerCorners},
    {"gingham", Gingham},
    {"grid_mint", GridMint},
    {"hearts", Hearts},
    {"meadow", Meadow},
    {"night_sky", NightSky},
    {"notebook", Notebook},
    {"polka_dots", PolkaDots},
    {"rainbow", Rainbow},
    {"seaside", Seaside},
    {"snow", Snow},
    {"stripes", Stripes},
};

}  // namespace backgrounds

// The span refers to a constant array with static lifetime, so callers may keep it. The pictures
// are painted only when an entry's function is called.
std::span<const Piece> Backgrounds() { return backgrounds::kBackgrounds; }

}  // namespace diaryres
