// The ornaments: stickers laid over a page (stars, hearts, balloons, a bow…),
// each on a transparent ground with a soft shadow under it.

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <vector>

#include "Painting.h"

namespace diaryres {
namespace ornaments {

// Gives the shadow its hue alone; how dark it looks comes from the 30 percent factor in
// WithShadow.
const QColor kShadow(0x7A, 0x55, 0x3C);

// One pass of a box blur over an alpha plane, along rows or columns.
void BlurPass(std::vector<int>& alpha, int width, int height, int radius, bool rows) {
  // The window reads neighbours on both sides, so results go to a second buffer. Writing in place
  // would feed already blurred samples into the next sum and smear the shadow towards the end of
  // the line.
  std::vector<int> out(alpha.size());
  // A line is one row or one column, and length is the number of samples along it.
  const int lines = rows ? height : width, length = rows ? width : height;
  for (int line = 0; line < lines; ++line) {
    // Maps position i along the current line to the row-major index, so the same loop serves both
    // directions.
    auto at = [&](int i) -> int& { return rows ? alpha[line * width + i] : alpha[i * width + line]; };
    for (int i = 0; i < length; ++i) {
      int sum = 0;
      // Samples beyond the edge count as zero while the divisor stays 2 * radius + 1, so the
      // shadow fades at the picture's border. With radius 3 and a plane filled with 70, the first
      // sample sums four values and gives 280 / 7 = 40.
      for (int k = -radius; k <= radius; ++k) sum += (i + k >= 0 && i + k < length) ? at(i + k) : 0;
      (rows ? out[line * width + i] : out[i * width + line]) = sum / (2 * radius + 1);
    }
  }
  // The caller's vector takes over the result, ready to be the input of the next pass.
  alpha.swap(out);
}

// The art with a blurred warm shadow a little below it.
QImage WithShadow(const QImage& art) {
  // Both dimensions are carried through unchanged, so a shadow that would fall outside the art's
  // canvas is cut off. An ornament needs its own margin, above all to the right and below.
  const int w = art.width(), h = art.height();
  std::vector<int> alpha(w * h);
  // Keeps 30 percent of the art's alpha: an opaque 255 becomes 76. Half-transparent art casts a
  // weaker shadow in proportion.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alpha[y * w + x] = qAlpha(art.pixel(x, y)) * 30 / 100;
  // Rows then columns make a square blur, and running the pair twice softens its boxy look. Each
  // pass reaches 3 pixels, so the alpha spreads up to 6 pixels in both axes; with the offset
  // below, the shadow can reach 8 pixels right of the art and 10 below it.
  for (int pass = 0; pass < 2; ++pass) {
    BlurPass(alpha, w, h, 3, true);
    BlurPass(alpha, w, h, 3, false);
  }
  QImage shadow = NewImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = alpha[y * w + x];
      // The image is premultiplied and setPixel stores the value as given, so the colour has to be
      // scaled by alpha here. For a = 76, red 122 becomes 122 * 76 / 255 = 36; an unscaled 122
      // would exceed its alpha and be an invalid pixel.
      shadow.setPixel(x, y, qRgba(kShadow.red() * a / 255, kShadow.green() * a / 255, kShadow.blue() * a / 255, a));
    }
  QImage out = NewImage(w, h);
  QPainter p(&out);
  // The shadow goes down first, moved 2 right and 4 down, and the art then covers all but the part
  // that sticks out.
  p.drawImage(QPointF(2, 4), shadow);
  p.drawImage(QPointF(0, 0), art);
  return out;
}

// Closed happy eyes, a smile and rosy cheeks.
void Face(QPainter& p, QPointF centre, qreal size) {
  // Saving the painter lets a caller keep its own pen and brush across the call.
  p.save();
  const QColor ink(0x6B, 0x4A, 0x3C);
  // The line grows with the face but stops thinning at 1.5: size 50 gives 3.5, and the floor takes
  // over below a size of about 21.
  p.setPen(QPen(ink, std::max<qreal>(1.5, size * 0.07), Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const qreal eye = size * 0.18;
  // Arc angles are in sixteenths of a degree, counter-clockwise from the right. Starting at 20 and
  // sweeping 140 runs over the top of the oval, so the eyes arch upwards; side mirrors one eye
  // into the other.
  for (int side = -1; side <= 1; side += 2)
    p.drawArc(QRectF(centre.x() + side * size * 0.32 - eye, centre.y() - size * 0.18 - eye / 2, eye * 2, eye * 1.6),
              20 * 16, 140 * 16);
  // The same sweep started at 200 passes through the bottom of the oval, which turns the arch into
  // a smile.
  p.drawArc(QRectF(centre.x() - size * 0.2, centre.y() - size * 0.02, size * 0.4, size * 0.3), 200 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  // The blush is translucent, so it tints whatever fill lies under the face. The face must
  // therefore be drawn after the body it sits on.
  p.setBrush(WithAlpha(kRose, 110));
  for (int side = -1; side <= 1; side += 2)
    p.drawEllipse(QPointF(centre.x() + side * size * 0.5, centre.y() + size * 0.1), size * 0.13, size * 0.08);
  p.restore();
}

// The face sits 8 pixels below the star's centre. Its cheeks end 31.5 pixels to either side,
// within the 42 pixel radius of the star's inner corners, so it stays on the body. A larger face
// or a smaller star must keep that relation.
QImage Star() {
  QImage art = NewImage(220, 220);
  QPainter p(&art);
  Smooth(p);
  DrawStar(p, QPointF(108, 116), 84, QColor(0xFB, 0xD0, 0x62));
  Face(p, QPointF(108, 124), 50);
  DrawSparkle(p, QPointF(190, 34), 13, kGold);
  DrawSparkle(p, QPointF(28, 40), 9, kGold.lighter(110));
  DrawSparkle(p, QPointF(196, 176), 8, kGold.lighter(110));
  return WithShadow(art);
}

QImage Heart() {
  QImage art = NewImage(220, 200);
  QPainter p(&art);
  Smooth(p);
  const QRectF box(14, 14, 188, 168);
  // DrawHeart puts the painter's state back, so the stitching sets its own pen and brush
  // afterwards.
  DrawHeart(p, box, kRose);
  // Stitches round the edge, as on a felt heart.
  QPen stitch(QColor(255, 255, 255, 210), 3, Qt::CustomDashLine, Qt::RoundCap);
  // Dash lengths are multiples of the pen width: 2.5 * 3 gives 7.5 pixels on and 7.5 off. The
  // round caps add 1.5 at both ends of a dash, so the eye sees about 10.5 on and 4.5 off.
  stitch.setDashPattern({2.5, 2.5});
  p.setPen(stitch);
  p.setBrush(Qt::NoBrush);
  // The seam is the same heart fitted to a smaller box, 160 by 139 in place of 188 by 168, and so
  // follows the edge without a separate outline to maintain.
  p.drawPath(HeartPath(box.adjusted(14, 13, -14, -16)));
  return WithShadow(art);
}

QImage Balloons() {
  QImage art = NewImage(240, 320);
  QPainter p(&art);
  Smooth(p);
  // All three strings end here, and the bow is built round the same point to cover where they
  // meet.
  const QPointF tie(122, 292);
  DrawBalloon(p, QPointF(80, 82), 50, kPink, tie);
  DrawBalloon(p, QPointF(164, 92), 48, kBlue, tie);
  // The front balloon comes last because it overlaps the other two and hides the tops of their
  // strings.
  DrawBalloon(p, QPointF(122, 150), 50, kButter.darker(102), tie);
  p.setPen(Qt::NoPen);
  p.setBrush(kRose);
  QPainterPath bow;
  bow.moveTo(tie);
  // The curve starts and ends at the tie with both controls on one side, which makes a closed
  // loop. It reaches three quarters of the way to the controls, so 24 gives a loop 18 pixels wide.
  bow.cubicTo(tie + QPointF(-24, -16), tie + QPointF(-24, 16), tie);
  bow.cubicTo(tie + QPointF(24, -16), tie + QPointF(24, 16), tie);
  p.drawPath(bow);
  p.drawEllipse(tie, 4, 4);
  return WithShadow(art);
}

QImage Bow() {
  QImage art = NewImage(280, 220);
  QPainter p(&art);
  Smooth(p);
  // The knot's centre is the origin for the rest of the drawing; moving it moves the whole bow.
  // Horizontal offsets are multiplied by side, so one set of numbers draws both halves.
  const QPointF c(140, 92);
  const QColor ribbon = kRose.lighter(108), fold = kRose.darker(108);
  p.setPen(QPen(fold, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Tails, each ending in a notch.
  for (int side = -1; side <= 1; side += 2) {
    QPainterPath tail;
    tail.moveTo(c + QPointF(side * 8, 4));
    tail.cubicTo(c + QPointF(side * 30, 50), c + QPointF(side * 40, 80), c + QPointF(side * 66, 110));
    // This point lies higher than the two tail corners at 110 and 118, which cuts the notch.
    tail.lineTo(c + QPointF(side * 52, 100));
    tail.lineTo(c + QPointF(side * 42, 118));
    // The tail comes back slightly past the centre line, so the two tails overlap under the knot
    // and leave no gap.
    tail.cubicTo(c + QPointF(side * 20, 80), c + QPointF(side * 8, 50), c + QPointF(-side * 6, 8));
    tail.closeSubpath();
    p.setBrush(ribbon.darker(104));
    p.drawPath(tail);
  }
  // Loops.
  for (int side = -1; side <= 1; side += 2) {
    QPainterPath loop;
    loop.moveTo(c);
    loop.cubicTo(c + QPointF(side * 50, -80), c + QPointF(side * 130, -50), c + QPointF(side * 118, 6));
    loop.cubicTo(c + QPointF(side * 108, 52), c + QPointF(side * 50, 40), c);
    QLinearGradient fill(c + QPointF(0, -60), c + QPointF(0, 40));
    fill.setColorAt(0, ribbon.lighter(112));
    fill.setColorAt(1, ribbon);
    p.setBrush(fill);
    p.drawPath(loop);
    // The fold inside the loop.
    QPainterPath inner;
    inner.moveTo(c + QPointF(side * 14, -4));
    inner.cubicTo(c + QPointF(side * 50, -40), c + QPointF(side * 90, -30), c + QPointF(side * 96, 2));
    // The fold is an open curve, and a brush left on would fill the area between its ends.
    p.setBrush(Qt::NoBrush);
    p.drawPath(inner);
  }
  // The knot is painted after tails and loops because it hides their meeting ends. It reaches 16
  // pixels to either side, which also covers the start of the inner folds at 14.
  p.setBrush(ribbon);
  p.drawRoundedRect(QRectF(c.x() - 16, c.y() - 18, 32, 36), 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 90));
  p.drawEllipse(QPointF(c.x() - 5, c.y() - 8), 6, 4);
  return WithShadow(art);
}

QImage Flower() {
  QImage art = NewImage(240, 240);
  QPainter p(&art);
  Smooth(p);
  // Leaves go first so that the petals cover their bases. Angles turn clockwise from the right, so
  // 128 points down to the left and 52 down to the right.
  DrawLeaf(p, QPointF(118, 150), 90, 128, kLeaf);
  DrawLeaf(p, QPointF(122, 150), 90, 52, kLeaf.darker(104));
  DrawFlower(p, QPointF(120, 104), 86, kPink, kGold, 8, 10);
  // At size 36 the cheeks end about 23 pixels from the middle, inside the flower's heart of 86 *
  // 0.3 = 25.8.
  Face(p, QPointF(120, 106), 36);
  return WithShadow(art);
}

QImage Butterfly() {
  QImage art = NewImage(260, 220);
  QPainter p(&art);
  Smooth(p);
  const QPointF c(130, 112);
  p.setPen(QPen(kLilac.darker(125), 2));
  for (int side = -1; side <= 1; side += 2) {
    // Upper and lower wing, each a tilted oval with a lighter rim.
    struct Wing {
      QPointF at;
      qreal rx, ry, turn;
      QColor colour;
    };
    // The turn is multiplied by side as well as the offset; without that both wings of a pair
    // would lean the same way.
    const Wing wings[] = {{c + QPointF(side * 54, -30), 56, 44, side * -28.0, kLilac},
                          {c + QPointF(side * 44, 40), 40, 32, side * 30.0, kPink}};
    for (const Wing& w : wings) {
      p.save();
      p.translate(w.at);
      p.rotate(w.turn);
      // Coordinates are those of the turned wing. The gradient starts 0.6 rx towards the body and
      // runs 1.6 rx, so it ends exactly at the outer tip: for rx 56 it goes from 33.6 inside to 56
      // outside.
      QRadialGradient fill(QPointF(-side * w.rx * 0.6, 0), w.rx * 1.6);
      fill.setColorAt(0, w.colour.darker(108));
      fill.setColorAt(1, w.colour.lighter(118));
      p.setBrush(fill);
      p.drawEllipse(QPointF(0, 0), w.rx, w.ry);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 170));
      // Both radii use rx so that the spot is a circle although the wing is an oval.
      p.drawEllipse(QPointF(side * w.rx * 0.35, -w.ry * 0.2), w.rx * 0.18, w.rx * 0.18);
      p.drawEllipse(QPointF(side * w.rx * 0.6, w.ry * 0.35), w.rx * 0.1, w.rx * 0.1);
      // Undoes the shift and turn, and also brings back the lilac outline that the spots switched
      // off, which the next wing needs.
      p.restore();
    }
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x7A, 0x62, 0x58));
  // The body is drawn over the wings to hide their inner edges; the head overlaps its top by 5
  // pixels so the two read as one shape.
  p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 48, 16, 100), 8, 8);
  p.drawEllipse(QPointF(c.x(), c.y() - 54), 11, 11);
  p.setPen(QPen(QColor(0x7A, 0x62, 0x58), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (int side = -1; side <= 1; side += 2) {
    QPainterPath feeler;
    feeler.moveTo(c + QPointF(side * 4, -62));
    feeler.quadTo(c + QPointF(side * 10, -92), c + QPointF(side * 30, -96));
    p.drawPath(feeler);
    // The knob needs a fill and no outline, the feeler the reverse. The pen and brush are set back
    // after the knob, or the second feeler would come out as a filled rose shape without a line.
    p.setPen(Qt::NoPen);
    p.setBrush(kRose);
    p.drawEllipse(c + QPointF(side * 31, -96), 5, 5);
    p.setPen(QPen(QColor(0x7A, 0x62, 0x58), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
  }
  return WithShadow(art);
}

QImage Sun() {
  QImage art = NewImage(240, 240);
  QPainter p(&art);
  Smooth(p);
  const QPointF c(118, 118);
  p.setPen(QPen(kGold, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(0xFB, 0xC8, 0x5E));
  // Twelve rays at 30 degrees close the full circle; changing the count means changing the angle
  // with it.
  for (int i = 0; i < 12; ++i) {
    p.save();
    p.translate(c);
    p.rotate(i * 30);
    QPolygonF ray;
    // The base corners lie about 69 pixels from the centre, just inside the disc of radius 70
    // drawn later, so no seam shows between ray and disc.
    ray << QPointF(-12, -68) << QPointF(0, -100) << QPointF(12, -68);
    p.drawPolygon(ray);
    p.restore();
  }
  QRadialGradient disc(c - QPointF(22, 22), 90);
  disc.setColorAt(0, QColor(0xFF, 0xEE, 0xAA));
  disc.setColorAt(1, QColor(0xFB, 0xCF, 0x5E));
  p.setPen(QPen(kGold, 3));
  p.setBrush(disc);
  p.drawEllipse(c, 70, 70);
  Face(p, c + QPointF(0, 6), 64);
  return WithShadow(art);
}

QImage Cloud() {
  QImage art = NewImage(300, 190);
  QPainter p(&art);
  Smooth(p);
  const QRectF box(14, 18, 266, 150);
  DrawCloud(p, box);
  p.setPen(QPen(QColor(0xA9, 0xCB, 0xE6), 3.5));
  p.setBrush(Qt::NoBrush);
  // DrawCloud fills without an outline. Building the path from the same box puts this line exactly
  // on the edge of that fill.
  p.drawPath(CloudPath(box));
  Face(p, QPointF(150, 112), 52);
  return WithShadow(art);
}

QImage RainbowArc() {
  QImage art = NewImage(320, 200);
  QPainter p(&art);
  Smooth(p);
  const QColor bands[] = {QColor(0xF4, 0x9A, 0x9A), QColor(0xF8, 0xC0, 0x8A), QColor(0xFA, 0xE2, 0x8E),
                          QColor(0xAE, 0xDF, 0xA4), QColor(0x9C, 0xCE, 0xF0), QColor(0xC5, 0xAE, 0xE8)};
  const QPointF foot(160, 168);
  for (int i = 0; i < 6; ++i) {
    // Radii step by 15, from 132 down to 57, while the pen is 15.5 wide. The half pixel of overlap
    // keeps the ground from showing through between bands.
    const qreal r = 132 - i * 15;
    p.setPen(QPen(bands[i], 15.5, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(QRectF(foot.x() - r, foot.y() - r, 2 * r, 2 * r), 0, 180 * 16);
  }
  // The clouds come after the arcs to cover their flat ends. The left feet span roughly 20 to 111
  // across, inside the cloud's 4 to 124.
  for (const QRectF& box : {QRectF(4, 128, 120, 66), QRectF(196, 128, 120, 66)}) {
    DrawCloud(p, box);
    p.setPen(QPen(QColor(0xA9, 0xCB, 0xE6), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(CloudPath(box));
  }
  return WithShadow(art);
}

QImage Crown() {
  QImage art = NewImage(260, 200);
  QPainter p(&art);
  Smooth(p);
  QPolygonF body;
  body << QPointF(36, 160) << QPointF(24, 64) << QPointF(80, 110) << QPointF(130, 40) << QPointF(180, 110)
       << QPointF(236, 64) << QPointF(224, 160);
  // The gradient is fixed in canvas coordinates, so the points and the band below share one
  // continuous shading.
  QLinearGradient gold(0, 40, 0, 170);
  gold.setColorAt(0, QColor(0xFF, 0xE3, 0x8A));
  gold.setColorAt(1, QColor(0xF0, 0xB0, 0x48));
  p.setPen(QPen(QColor(0xD8, 0x98, 0x3C), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(gold);
  p.drawPolygon(body);
  p.drawRoundedRect(QRectF(30, 148, 200, 30), 8, 8);
  // The balls follow the three peaks of the body by hand-set positions, 4 to 6 pixels above them;
  // reshaping the crown means moving these too.
  for (const QPointF& tip : {QPointF(24, 60), QPointF(130, 34), QPointF(236, 60)}) {
    p.setBrush(QColor(0xFF, 0xEE, 0xB0));
    p.drawEllipse(tip, 11, 11);
  }
  p.setPen(Qt::NoPen);
  const QColor jewels[] = {kRose, kBlue, kMint.darker(112)};
  for (int i = 0; i < 3; ++i) {
    // The jewels land at 80, 130 and 180, with 163 being the mid-height of the band.
    const QPointF at(80 + i * 50, 163);
    p.setBrush(jewels[i]);
    p.drawEllipse(at, 9, 8);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(at + QPointF(-3, -3), 3, 2);
  }
  p.setBrush(kRose.lighter(110));
  p.drawPath(HeartPath(QRectF(116, 94, 28, 25)));
  return WithShadow(art);
}

QImage Cake() {
  QImage art = NewImage(240, 260);
  QPainter p(&art);
  Smooth(p);
  // A plate, two tiers with dripping icing, candles.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0xEE, 0xF4));
  p.drawEllipse(QRectF(16, 226, 208, 24));
  // Paints a cake box, then an icing shape that runs along its top to the right and returns to the
  // left in waves. The upper tier is drawn second, as it stands 6 pixels into the lower one.
  auto tier = [&](const QRectF& box, QColor cake, QColor icing) {
    p.setPen(QPen(cake.darker(112), 2));
    p.setBrush(cake);
    p.drawRoundedRect(box, 10, 10);
    QPainterPath drip;
    drip.moveTo(box.left(), box.top() + 10);
    drip.quadTo(box.left(), box.top(), box.left() + 10, box.top());
    drip.lineTo(box.right() - 10, box.top());
    drip.quadTo(box.right(), box.top(), box.right(), box.top() + 10);
    const int waves = 6;
    const qreal step = box.width() / waves;
    for (int i = waves; i > 0; --i) {
      const qreal x0 = box.left() + i * step;
      // A curve hangs halfway to its control point. Odd waves aim at 32 and even ones at 24, so
      // from a base of 14 the drips end about 23 and 19 below the top, and the edge looks uneven.
      drip.quadTo(x0 - step / 4, box.top() + 24 + (i % 2) * 8, x0 - step / 2, box.top() + 14);
      drip.quadTo(x0 - step * 3 / 4, box.top() + 8, x0 - step, box.top() + 14);
    }
    drip.closeSubpath();
    p.setPen(QPen(icing.darker(106), 1.5));
    p.setBrush(icing);
    p.drawPath(drip);
  };
  tier(QRectF(28, 150, 184, 82), kPink, kWhite);
  tier(QRectF(58, 96, 124, 60), kButter, QColor(0xFF, 0xF4, 0xF7));
  p.setPen(Qt::NoPen);
  const QColor sprinkles[] = {kBlue, kMint.darker(110), kLilac, kRose};
  for (int i = 0; i < 8; ++i) {
    p.setBrush(sprinkles[i % 4]);
    p.drawEllipse(QPointF(44 + i * 22, 200 + (i % 2) * 14), 4, 4);
  }
  for (int i = 0; i < 3; ++i) {
    const qreal x = 88 + i * 32;
    // The candle ends at 98, two pixels into the upper tier whose top is at 96, so it seems stuck
    // in rather than balanced on the edge.
    const QRectF candle(x - 5, 56, 10, 42);
    p.setBrush(i == 1 ? kBlue : kMint.darker(106));
    p.drawRoundedRect(candle, 3, 3);
    p.setBrush(QColor(255, 255, 255, 170));
    for (int s = 0; s < 3; ++s) p.drawRect(QRectF(candle.left(), candle.top() + 6 + s * 12, 10, 4));
    QPainterPath flame;
    flame.moveTo(x, 26);
    flame.cubicTo(x + 12, 42, x + 8, 54, x, 54);
    flame.cubicTo(x - 8, 54, x - 12, 42, x, 26);
    QRadialGradient glow(QPointF(x, 46), 14);
    glow.setColorAt(0, QColor(0xFF, 0xF6, 0xC8));
    glow.setColorAt(1, QColor(0xF8, 0xB0, 0x50));
    p.setBrush(glow);
    p.drawPath(flame);
  }
  return WithShadow(art);
}

QImage Gift() {
  QImage art = NewImage(240, 240);
  QPainter p(&art);
  Smooth(p);
  const QColor box = kMint.darker(104), ribbon = kRose.lighter(108);
  p.setPen(QPen(box.darker(118), 2));
  QLinearGradient fill(0, 96, 0, 226);
  fill.setColorAt(0, box.lighter(106));
  fill.setColorAt(1, box.darker(104));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(38, 104, 164, 120), 8, 8);
  p.setBrush(box.lighter(108));
  // The lid is 10 pixels wider than the box on both sides and is drawn over its top edge.
  p.drawRoundedRect(QRectF(28, 82, 184, 36), 8, 8);
  p.setPen(Qt::NoPen);
  p.setBrush(ribbon);
  // One strip runs from the lid's top at 82 to the box's bottom at 224, so it has to follow both.
  p.drawRect(QRectF(108, 82, 24, 142));
  p.setBrush(QColor(255, 255, 255, 150));
  for (int i = 0; i < 5; ++i) {
    p.drawEllipse(QPointF(64 + (i % 2) * 16, 140 + i * 16), 4, 4);
    p.drawEllipse(QPointF(160 + (i % 2) * 16, 140 + i * 16), 4, 4);
  }
  // The bow on the lid.
  const QPointF c(120, 80);
  p.setPen(QPen(ribbon.darker(112), 2));
  p.setBrush(ribbon);
  for (int side = -1; side <= 1; side += 2) {
    QPainterPath loop;
    loop.moveTo(c);
    loop.cubicTo(c + QPointF(side * 30, -60), c + QPointF(side * 80, -44), c + QPointF(side * 66, -12));
    loop.cubicTo(c + QPointF(side * 56, 6), c + QPointF(side * 24, 4), c);
    p.drawPath(loop);
  }
  p.drawEllipse(c + QPointF(0, -6), 13, 11);
  return WithShadow(art);
}

QImage Notes() {
  QImage art = NewImage(220, 220);
  QPainter p(&art);
  Smooth(p);
  // Two beamed notes and a single one.
  const QColor ink = kBlue.darker(115), second = kLilac.darker(112);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  for (const QPointF& head : {QPointF(56, 160), QPointF(128, 140)}) {
    p.save();
    p.translate(head);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 20, 14);
    p.restore();
    // The stem is drawn after the restore, so it stays upright while the head is tilted.
    p.drawRect(QRectF(head.x() + 12, head.y() - 112, 7, 112));
  }
  QPolygonF beam;
  // The beam's ends match the outer stem edges, 56 + 12 = 68 and 128 + 19 = 147, and it covers the
  // stem tops at 48 and 28. Moving a head means moving these corners.
  beam << QPointF(68, 42) << QPointF(147, 22) << QPointF(147, 44) << QPointF(68, 64);
  p.drawPolygon(beam);
  p.setBrush(second);
  const QPointF single(178, 186);
  p.save();
  p.translate(single);
  p.rotate(-22);
  p.drawEllipse(QPointF(0, 0), 15, 10.5);
  p.restore();
  p.drawRect(QRectF(single.x() + 9, single.y() - 80, 5.5, 80));
  QPainterPath flag;
  // The flag starts inside the stem, which spans 9 to 14.5 from the head's centre, so the two join
  // without a gap.
  flag.moveTo(single.x() + 14, single.y() - 80);
  flag.cubicTo(single + QPointF(30, -66), single + QPointF(36, -50), single + QPointF(26, -36));
  flag.cubicTo(single + QPointF(28, -50), single + QPointF(22, -58), single + QPointF(14, -62));
  p.drawPath(flag);
  DrawSparkle(p, QPointF(26, 40), 11, kGold);
  DrawSparkle(p, QPointF(196, 70), 8, kGold);
  return WithShadow(art);
}

QImage Moon() {
  QImage art = NewImage(220, 220);
  QPainter p(&art);
  Smooth(p);
  const QPointF c(100, 112);
  QPainterPath crescent = EllipsePath(QRectF(c - QPointF(84, 84), QSizeF(168, 168)));
  // Cuts a disc of the same size, shifted 54 right and 24 up, out of the first. The shift is about
  // 59 pixels long, which is the crescent's thickness at its widest, on the lower left.
  crescent = crescent.subtracted(EllipsePath(QRectF(c + QPointF(-30, -108), QSizeF(168, 168))));
  QRadialGradient fill(c - QPointF(40, 0), 120);
  fill.setColorAt(0, QColor(0xFF, 0xF3, 0xC0));
  fill.setColorAt(1, QColor(0xFB, 0xD7, 0x74));
  p.setPen(QPen(kGold, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(crescent);
  // A sleeping eye and a rosy cheek on the crescent's belly.
  p.setPen(QPen(QColor(0x6B, 0x4A, 0x3C), 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(40, 112, 24, 14), 200 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kRose, 110));
  p.drawEllipse(QPointF(58, 142), 9, 5.5);
  DrawStar(p, QPointF(170, 150), 20, QColor(0xFB, 0xD0, 0x62), 10);
  DrawStar(p, QPointF(186, 84), 12, QColor(0xFB, 0xD0, 0x62), -8);
  DrawSparkle(p, QPointF(148, 196), 8, kGold);
  return WithShadow(art);
}

QImage Clover() {
  QImage art = NewImage(220, 220);
  QPainter p(&art);
  Smooth(p);
  const QPointF c(110, 100);
  p.setPen(QPen(kLeaf.darker(125), 7, Qt::SolidLine, Qt::RoundCap));
  QPainterPath stem;
  stem.moveTo(c);
  // The stem is laid first so the leaves hide its start, and it leaves between the two lower ones.
  stem.cubicTo(c + QPointF(6, 40), c + QPointF(24, 80), c + QPointF(40, 106));
  p.setBrush(Qt::NoBrush);
  p.drawPath(stem);
  // Four heart leaves, their points at the middle.
  for (int i = 0; i < 4; ++i) {
    p.save();
    p.translate(c);
    p.rotate(45 + i * 90);
    // The box stands on the origin and is centred across it, so the heart's bottom point is the
    // pivot. Turning by 45, 135, 225 and 315 degrees then keeps all four points together.
    const QRectF box(-42, -86, 84, 86);
    const QPainterPath leaf = HeartPath(box);
    QLinearGradient fill(0, -84, 0, -10);
    fill.setColorAt(0, kLeaf.lighter(112));
    fill.setColorAt(1, kLeaf.darker(108));
    p.setPen(QPen(kLeaf.darker(125), 2));
    p.setBrush(fill);
    p.drawPath(leaf);
    p.setPen(QPen(QColor(255, 255, 255, 120), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -18), QPointF(0, -60));
    p.restore();
  }
  return WithShadow(art);
}

QImage Lollipop() {
  QImage art = NewImage(180, 300);
  QPainter p(&art);
  Smooth(p);
  const QPointF c(90, 88);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF6, 0xEE, 0xE4));
  // The stick starts at 140, well inside the candy that reaches down to 162, and is painted before
  // it.
  p.drawRoundedRect(QRectF(84, 140, 12, 150), 6, 6);
  p.setBrush(kWhite);
  p.drawEllipse(c, 74, 74);
  // A swirl of two colours winding in to the middle.
  QPainterPath swirl;
  const int steps = 400;
  for (int i = 0; i <= steps; ++i) {
    const qreal t = 4.0 * 2 * 3.14159265358979 * i / steps;
    // Radius and angle grow together, giving four turns 16.5 pixels apart. At 66 plus half of the
    // 15 pixel pen the swirl ends at 73.5, just inside the disc's 74.
    const qreal r = 66.0 * i / steps;
    const QPointF pt = c + QPointF(r * std::cos(t), r * std::sin(t));
    if (i == 0)
      swirl.moveTo(pt);
    else
      swirl.lineTo(pt);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kPink.darker(104), 15, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(swirl);
  p.save();
  // Shifts, turns and shifts back to rotate about the candy's centre instead of the canvas corner.
  // The half turn sets the second colour midway between the pink windings.
  p.translate(c);
  p.rotate(180);
  p.translate(-c);
  p.setPen(QPen(kSky.darker(110), 9, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(swirl);
  p.restore();
  p.setPen(QPen(kPink.darker(120), 2.5));
  // The brush is still off here, so this adds a rim without painting over the swirl.
  p.drawEllipse(c, 74, 74);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawEllipse(c + QPointF(-34, -36), 14, 9);
  // A small bow on the stick.
  const QPointF tie(90, 176);
  p.setBrush(kMint.darker(112));
  QPainterPath bow;
  bow.moveTo(tie);
  bow.cubicTo(tie + QPointF(-30, -20), tie + QPointF(-30, 20), tie);
  bow.cubicTo(tie + QPointF(30, -20), tie + QPointF(30, 20), tie);
  p.drawPath(bow);
  p.drawEllipse(tie, 5, 5);
  return WithShadow(art);
}

// Pairs a name with the function that paints it; nothing is painted until a caller runs the
// function. A new ornament needs an entry here to be found, and the names are kept in alphabetical
// order.
const Piece kOrnaments[] = {
    {"balloons", Balloons}, {"bow", Bow},     {"butterfly", Butterfly}, {"cake", Cake},          {"clover", Clover},
    {"cloud", Cloud},       {"crown", Crown}, {"flower", Flower},       {"gift", Gift},          {"heart", Heart},
    {"lollipop", Lollipop}, {"moon", Moon},   {"notes", Notes},         {"rainbow", RainbowArc}, {"star", Star},
    {"sun", Sun},
};

}  // namespace ornaments

// The span views a static array, so it stays valid for the whole run.
std::span<const Piece> Ornaments() { return ornaments::kOrnaments; }

}  // namespace diaryres
