// The photo frames. A frame picture is drawn over the photo; its opening is
// transparent. Its mask is opaque exactly where the frame lets the photo
// through: inside the opening, less whatever the frame lays over it (a bow,
// a flower). An empty slot shows the mask, so the mask carries the soft
// colour of an empty slot.

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <functional>

#include "Painting.h"

namespace diaryres {
namespace frames {

// Compose scales this colour by the mask's alpha, so a fully open mask pixel carries exactly this
// value and a fully covered one is zero in every channel.
const QColor kSlot(0xF3, 0xEC, 0xE4);

// Draws body, then a soft shade just outside the opening (three strokes of
// the shade colour, whose alpha sets the depth), then cuts the opening out,
// then draws what lies over the cut. The mask follows from the opening and
// the finished picture.
FramePictures Compose(int width, int height, const QPainterPath& opening, QColor shade,
                      const std::function<void(QPainter&)>& body,
                      const std::function<void(QPainter&)>& over = nullptr) {
  // The picture needs to start out clear: what the body leaves unpainted stays transparent in the
  // finished frame, such as the area outside the heart or the round starry ring.
  FramePictures out{NewImage(width, height), NewImage(width, height)};
  {
    // The block ends this painter before the picture's pixels are read for the mask. Both
    // callbacks share this one painter, so a body must undo its own clip, transform and
    // composition mode, or they would spoil the shade and the cut that follow.
    QPainter p(&out.picture);
    Smooth(p);
    body(p);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
      // The widths are 14, 10 and 6, centred on the outline, so they reach 7, 5 and 3 pixels
      // outside it; the inner halves go with the cut. The nearest 3 pixels get all three layers:
      // at alpha 34 that builds up to about 35 percent, fading outwards in steps.
      p.setPen(QPen(shade, 14 - i * 4));
      p.drawPath(opening);
    }
    // Clear erases by coverage and ignores the brush colour, so the black below never shows. The
    // mode must go back to SourceOver before the overlay, which would otherwise erase instead of
    // paint.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(opening, Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (over) over(p);
  }
  // The opening is drawn again by itself because the picture's alpha alone cannot tell the opening
  // from other clear places, such as the lace holes or the ground outside a rounded corner. The
  // smoothing matches the cut, so the edge pixels agree.
  QImage inside = NewImage(width, height);
  {
    QPainter p(&inside);
    Smooth(p);
    p.fillPath(opening, Qt::black);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Opening coverage times what the picture leaves uncovered. Inside with a clear picture
      // gives 255 * 255 / 255 = 255; under an opaque bow it gives 0; an edge pixel with coverage
      // 128 and picture alpha 127 gives 128 * 128 / 255 = 64. So the mask is 255 only where the
      // picture's alpha is 0, and 0 wherever the picture is opaque, which is what CheckFrame
      // demands.
      const int a = qAlpha(inside.pixel(x, y)) * (255 - qAlpha(out.picture.pixel(x, y))) / 255;
      // The colour is written already multiplied by alpha: at a = 128 the red 243 becomes 121.
      out.mask.setPixel(x, y, qRgba(kSlot.red() * a / 255, kSlot.green() * a / 255, kSlot.blue() * a / 255, a));
    }
  return out;
}

void Stitches(QPainter& p, const QPainterPath& path, QColor colour, qreal width = 2.5) {
  QPen stitch(colour, width, Qt::CustomDashLine, Qt::RoundCap);
  // Dash lengths count in pen widths: at 2.5 a dash and a gap are 5.5 pixels each. The round caps
  // add half a width at both ends, so about 8 pixels of thread show with 3 between. The pen and
  // the empty brush stay set on the painter for the caller.
  stitch.setDashPattern({2.2, 2.2});
  p.setPen(stitch);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

FramePictures Wood() {
  const QRectF whole(0, 0, 400, 300);
  const QPainterPath opening = RoundedPath(QRectF(30, 30, 340, 240), 3);
  // Capturing locals by reference works because Compose runs its callbacks before it returns and
  // keeps neither.
  return Compose(400, 300, opening, QColor(0x4A, 0x2C, 0x14, 34), [&](QPainter& p) {
    QLinearGradient honey(0, 0, 400, 300);
    honey.setColorAt(0, QColor(0xD9, 0xAC, 0x7C));
    honey.setColorAt(1, QColor(0xC3, 0x8F, 0x61));
    const QPainterPath outer = RoundedPath(whole, 8);
    p.fillPath(outer, honey);
    p.save();
    // Grain lines may start 50 pixels left of the picture and run past its right edge; the clip
    // trims them, and the mitre lines, to the rounded board. The restore below must come before
    // the lit edge and before Compose goes on.
    p.setClipPath(outer);
    Random random(3101);
    for (int i = 0; i < 70; ++i) {
      const qreal y = random.Real(0, 300), x = random.Real(-50, 400), len = random.Real(80, 260);
      QPainterPath grain;
      grain.moveTo(x, y);
      grain.cubicTo(x + len / 3, y + random.Real(-4, 4), x + 2 * len / 3, y + random.Real(-4, 4), x + len, y);
      p.setPen(QPen(QColor(0x8A, 0x5A, 0x34, random.Int(25, 60)), random.Real(0.8, 2)));
      p.drawPath(grain);
    }
    // Mitred corners and a lit outer edge.
    p.setPen(QPen(QColor(0x9A, 0x68, 0x40, 110), 1.5));
    // Each mitre runs from a picture corner to the matching corner of the opening's rectangle (30
    // to 370 by 30 to 270), so these points have to move with the opening.
    p.drawLine(QPointF(0, 0), QPointF(30, 30));
    p.drawLine(QPointF(400, 0), QPointF(370, 30));
    p.drawLine(QPointF(0, 300), QPointF(30, 270));
    p.drawLine(QPointF(400, 300), QPointF(370, 270));
    p.restore();
    p.setPen(QPen(QColor(255, 240, 220, 120), 3));
    p.setBrush(Qt::NoBrush);
    // Inset by 2 with a pen 3 wide, the light covers 0.5 to 3.5 pixels from the edge and is not
    // cut off by the picture's border.
    p.drawPath(RoundedPath(whole.adjusted(2, 2, -2, -2), 7));
  });
}

FramePictures Lace() {
  const QRectF band(16, 16, 368, 268);
  const QPainterPath opening = RoundedPath(QRectF(46, 46, 308, 208), 18);
  return Compose(
      400, 300, opening, QColor(0xC0, 0x8A, 0x96, 34),
      [&](QPainter& p) {
        // A lace edge: a card ringed with little half circles, pierced by
        // a row of holes.
        QPainterPath outer = RoundedPath(band, 16);
        // The circles overlap the card and each other. Under the default odd-even rule the
        // overlaps would turn into holes; winding fill joins them instead.
        outer.setFillRule(Qt::WindingFill);
        const int across = 18, down = 13;
        for (int i = 0; i <= across; ++i) {
          // Both ends are included, so 19 circles run from x = 26 to 374, about 19.3 apart. That
          // is less than their diameter of 22, so the edge has no gaps.
          const qreal x = band.left() + 10 + (band.width() - 20) * i / across;
          outer.addEllipse(QPointF(x, band.top()), 11, 11);
          outer.addEllipse(QPointF(x, band.bottom()), 11, 11);
        }
        for (int i = 0; i <= down; ++i) {
          const qreal y = band.top() + 10 + (band.height() - 20) * i / down;
          outer.addEllipse(QPointF(band.left(), y), 11, 11);
          outer.addEllipse(QPointF(band.right(), y), 11, 11);
        }
        // Merges everything into one outline; otherwise the pen would also trace the arcs of the
        // circles that lie inside the card.
        outer = outer.simplified();
        p.setPen(QPen(QColor(0xEB, 0xC9, 0xD0), 1.5));
        p.setBrush(QColor(0xFF, 0xFC, 0xF8));
        p.drawPath(outer);
        // These holes are really transparent, yet the mask stays clear there because they lie
        // outside the opening, so no photo shows through them.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int i = 0; i <= across; ++i) {
          const qreal x = band.left() + 10 + (band.width() - 20) * i / across;
          p.drawEllipse(QPointF(x, band.top() + 1), 3, 3);
          p.drawEllipse(QPointF(x, band.bottom() - 1), 3, 3);
        }
        // The first and last positions are left out, since the top and bottom rows already have a
        // hole near each corner.
        for (int i = 1; i < down; ++i) {
          const qreal y = band.top() + 10 + (band.height() - 20) * i / down;
          p.drawEllipse(QPointF(band.left() + 1, y), 3, 3);
          p.drawEllipse(QPointF(band.right() - 1, y), 3, 3);
        }
        // Without this the stitches, and then the shade strokes in Compose, would erase the card.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        Stitches(p, RoundedPath(QRectF(34, 34, 332, 232), 22), kRose.lighter(118));
      },
      [](QPainter& p) {
        // A ribbon bow at the top, over the opening's edge.
        const QPointF c(200, 40);
        p.setPen(QPen(kRose.darker(108), 1.5));
        p.setBrush(kPink);
        // The side is -1 and then 1 and multiplies only the x offsets, so the two loops and tails
        // mirror each other about the knot.
        for (int side = -1; side <= 1; side += 2) {
          QPainterPath loop;
          loop.moveTo(c);
          loop.cubicTo(c + QPointF(side * 20, -30), c + QPointF(side * 54, -22), c + QPointF(side * 48, 2));
          loop.cubicTo(c + QPointF(side * 44, 20), c + QPointF(side * 20, 14), c);
          p.drawPath(loop);
          QPainterPath tail;
          tail.moveTo(c + QPointF(side * 4, 4));
          // The tails end near y = 76, well past the opening's top at 46. That is why the bow is
          // drawn after the cut: the body would lose this part.
          tail.lineTo(c + QPointF(side * 26, 34));
          tail.lineTo(c + QPointF(side * 16, 36));
          tail.closeSubpath();
          p.drawPath(tail);
        }
        p.setBrush(kRose.lighter(110));
        // Drawn last, to cover the point where the loops and tails meet.
        p.drawEllipse(c, 8, 7);
      });
}

FramePictures Polaroid() {
  const QRectF card(8, 6, 304, 364);
  QPainterPath opening;
  opening.addRect(QRectF(26, 24, 268, 268));
  return Compose(320, 380, opening, QColor(0x60, 0x50, 0x48, 14), [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    // The shadow goes from the largest and faintest layer to the smallest and darkest, all centred
    // 2 pixels below the card. At i = 5 it is the card grown by 4 with alpha 8; at i = 1 it is the
    // card's own size with alpha 24.
    for (int i = 5; i >= 1; --i) {
      p.setBrush(QColor(0x7A, 0x55, 0x3C, 8 + (5 - i) * 4));
      p.drawRoundedRect(card.adjusted(-i + 1, -i + 3, i - 1, i + 1), 4 + i, 4 + i);
    }
    QLinearGradient paper(card.topLeft(), card.bottomLeft());
    paper.setColorAt(0, QColor(0xFF, 0xFF, 0xFD));
    paper.setColorAt(1, QColor(0xF8, 0xF5, 0xEF));
    p.setBrush(paper);
    p.drawRoundedRect(card, 4, 4);
    // Little doodles on the wide lower margin.
    DrawHeart(p, QRectF(236, 318, 26, 23), kRose.lighter(112));
    DrawStar(p, QPointF(274, 336), 9, kGold);
    p.setPen(QPen(WithAlpha(kInk, 90), 2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath line;
    line.moveTo(40, 334);
    // The control points alternate between y = 326 and 342 around the line at 334, giving eight
    // half waves of 20 pixels, from x = 40 to 200.
    for (int i = 0; i < 8; ++i) line.quadTo(52 + i * 20, 326 + (i % 2) * 16, 60 + i * 20, 334);
    p.drawPath(line);
    // A strip of tape holding the card, on the top margin.
    p.save();
    // The tape turns about this point. Its lower left corner comes to about y = 25.6, past the
    // opening's top at 24, and being part of the body it is trimmed there by the cut.
    p.translate(160, 12);
    p.rotate(-4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF6, 0xD7, 0x9A, 200));
    p.drawRect(QRectF(-52, -12, 104, 22));
    p.restore();
  });
}

FramePictures HeartFrame() {
  const QRectF outer(6, 6, 348, 318);
  const QPainterPath opening = HeartPath(QRectF(46, 50, 268, 236));
  return Compose(360, 330, opening, QColor(0x9A, 0x40, 0x58, 34), [&](QPainter& p) {
    const QPainterPath heart = HeartPath(outer);
    QLinearGradient fill(0, 0, 0, 330);
    fill.setColorAt(0, kPink.lighter(106));
    fill.setColorAt(1, kRose.lighter(108));
    p.setPen(QPen(kRose.darker(106), 2));
    p.setBrush(fill);
    p.drawPath(heart);
    p.save();
    p.setClipPath(heart);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    int row = 0;
    // Odd rows start at 17 instead of 8, half of the 18 pixel step, which staggers the dots. The
    // clip keeps them on the heart.
    for (int y = 8; y < 330; y += 18, ++row)
      for (int x = row % 2 ? 17 : 8; x < 360; x += 18) p.drawEllipse(QPointF(x, y), 2.6, 2.6);
    p.restore();
    Stitches(p, HeartPath(QRectF(28, 30, 304, 272)), QColor(255, 255, 255, 220), 3);
  });
}

FramePictures Leaf() {
  const QPointF c(200, 150);
  const QPainterPath opening = EllipsePath(QRectF(54, 46, 292, 208));
  return Compose(
      400, 300, opening, QColor(0x3E, 0x6A, 0x3A, 34),
      [&](QPainter& p) {
        // A soft green ring under a wreath of leaves.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD9, 0xEE, 0xCF));
        // A full ellipse is enough here: the cut leaves a ring about 30 pixels wide.
        p.drawEllipse(QRectF(22, 16, 356, 268));
      },
      [&](QPainter& p) {
        // Leaves along the ring, pointing round it; they overlap the
        // opening's edge a little, and the mask keeps the photo out from
        // under them.
        Random random(3503);
        const QColor greens[] = {kLeaf, kLeaf.darker(108), QColor(0xA8, 0xD6, 0x9A), QColor(0x7E, 0xBE, 0x8E)};
        for (int i = 0; i < 44; ++i) {
          // Leaves sit about 8.2 degrees apart, and a jitter of at most 2 either way cannot make
          // two of them change places.
          const qreal a = i * 360.0 / 44 + random.Real(-2, 2);
          const qreal rad = a * 3.14159265358979 / 180;
          const QPointF at = c + QPointF(160 * std::cos(rad), 120 * std::sin(rad));
          // Adding 90 turns from the radius to the direction round the ring. With the random part,
          // even leaves deviate by -38 to 2 degrees and odd ones by -2 to 38, so they fan to
          // alternate sides.
          DrawLeaf(p, at, random.Real(42, 56), a + 90 + random.Real(-30, 10) + (i % 2 ? 28 : -8),
                   greens[random.Int(0, 3)]);
        }
        const QColor blooms[] = {kPink, kButter, kWhite, kLilac.lighter(108)};
        // Nine steps of 40 degrees close the circle. The flowers come after the leaves so that
        // they lie on top.
        for (int i = 0; i < 9; ++i) {
          const qreal rad = (i * 40 + 12) * 3.14159265358979 / 180;
          DrawFlower(p, c + QPointF(166 * std::cos(rad), 124 * std::sin(rad)), 12, blooms[i % 4], kGold, 5, i * 20);
        }
      });
}

FramePictures Stamp() {
  const QRectF whole(0, 0, 320, 400);
  QPainterPath opening;
  opening.addRect(QRectF(34, 34, 252, 296));
  return Compose(320, 400, opening, QColor(0x50, 0x6E, 0x90, 34), [&](QPainter& p) {
    const QPainterPath edge = ScallopPath(whole.adjusted(9, 9, -9, -9), 9);
    p.setPen(QPen(QColor(0xDD, 0xE4, 0xEA), 1));
    p.setBrush(QColor(0xFF, 0xFE, 0xFB));
    p.drawPath(edge);
    p.setPen(QPen(kBlue, 3));
    p.setBrush(Qt::NoBrush);
    // The border runs 10 pixels outside the opening, beyond the 7 that the shade reaches.
    p.drawRect(QRectF(24, 24, 272, 316));
    // The value corner: a small heart and a row of dots.
    DrawHeart(p, QRectF(254, 346, 30, 27), kRose);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(kBlue, 160));
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPointF(44 + i * 14, 360), 3.5, 3.5);
  });
}

FramePictures CloudFrame() {
  const QRectF whole(0, 0, 400, 300);
  const QPainterPath opening = CloudPath(QRectF(40, 34, 320, 226));
  return Compose(400, 300, opening, QColor(0x3A, 0x6A, 0x9A, 34), [&](QPainter& p) {
    const QPainterPath outer = RoundedPath(whole, 26);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0xA9, 0xD6, 0xF3));
    sky.setColorAt(1, QColor(0xD6, 0xEC, 0xFA));
    p.fillPath(outer, sky);
    Random random(3701);
    for (int i = 0; i < 18; ++i) {
      const QPointF at(random.Real(10, 390), random.Real(8, 292));
      DrawSparkle(p, at, random.Real(4, 8), QColor(255, 255, 255, 220));
    }
    p.setPen(QPen(kWhite, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Only the outer half of this 12 pixel stroke survives the cut, leaving a white rim 6 pixels
    // wide round the cloud, over which Compose then lays the shade.
    p.drawPath(opening);
  });
}

FramePictures FlowerFrame() {
  const QRectF whole(0, 0, 400, 300);
  const QPainterPath opening = RoundedPath(QRectF(34, 34, 332, 232), 16);
  return Compose(
      400, 300, opening, QColor(0x5A, 0x7A, 0x50, 34),
      [&](QPainter& p) {
        const QPainterPath outer = RoundedPath(whole, 18);
        p.fillPath(outer, QColor(0xF3, 0xFA, 0xEF));
        p.setPen(QPen(QColor(0xC6, 0xE3, 0xBC), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1, so the 2 pixel pen lies wholly within the picture.
        p.drawPath(RoundedPath(whole.adjusted(1, 1, -1, -1), 17));
        Stitches(p, RoundedPath(whole.adjusted(12, 12, -12, -12), 14), kLeaf.darker(104), 2);
      },
      [](QPainter& p) {
        for (int corner = 0; corner < 2; ++corner) {
          p.save();
          if (corner) {
            // Moving to the far corner and turning by 180 degrees reuses the same drawing for the
            // lower right. The big flower's centre, 34 * 1.35 = 45.9 from both edges, lands at
            // (354.1, 254.1). Save and restore keep the first pass's scale out of the second.
            p.translate(400, 300);
            p.rotate(180);
          }
          p.scale(1.35, 1.35);
          DrawLeaf(p, QPointF(30, 30), 70, 5, kLeaf);
          DrawLeaf(p, QPointF(30, 30), 70, 70, kLeaf.darker(104));
          DrawFlower(p, QPointF(34, 34), 28, corner ? kLilac : kPink, kGold, 6, 15);
          DrawFlower(p, QPointF(80, 22), 16, kPeach.lighter(118), kGold, 5);
          DrawFlower(p, QPointF(22, 80), 16, kButter, kPeach, 5);
          p.restore();
        }
      });
}

FramePictures Starry() {
  const QPointF c(170, 170);
  const QPainterPath opening = EllipsePath(QRectF(c - QPointF(128, 128), QSizeF(256, 256)));
  return Compose(
      340, 340, opening, QColor(0x20, 0x20, 0x50, 34),
      [&](QPainter& p) {
        QRadialGradient night(c, 170);
        // The first stop is at 0.7 * 170 = 119 pixels, inside the opening's radius of 128, so
        // nearly the whole change of colour falls on the visible ring.
        night.setColorAt(0.7, QColor(0x6E, 0x70, 0xB8));
        night.setColorAt(1, QColor(0x52, 0x58, 0x9E));
        p.setPen(Qt::NoPen);
        p.setBrush(night);
        p.drawEllipse(c, 168, 168);
        Random random(3907);
        for (int i = 0; i < 26; ++i) {
          // A full turn in radians, and a distance that keeps the sparkles' centres between the
          // gold line and the disc's edge at 168.
          const qreal a = random.Real(0, 6.2832), r = random.Real(140, 160);
          DrawSparkle(p, c + QPointF(r * std::cos(a), r * std::sin(a)), random.Real(3, 7),
                      QColor(0xFF, 0xF4, 0xC8, 235));
        }
        p.setPen(QPen(kGold, 5));
        p.setBrush(Qt::NoBrush);
        // The 5 pixel pen covers radii 128.5 to 133.5, just outside the cut at 128, so the line
        // keeps its full width.
        p.drawEllipse(c, 131, 131);
      },
      [](QPainter& p) {
        // A crescent moon over the ring at the upper right.
        const QPointF m(276, 70);
        QPainterPath crescent = EllipsePath(QRectF(m - QPointF(34, 34), QSizeF(68, 68)));
        // The circle taken away has the same size but sits 20 to the right and 10 up, which leaves
        // the crescent's body at the lower left. It reaches over the opening, so it has to be
        // drawn after the cut.
        crescent = crescent.subtracted(EllipsePath(QRectF(m + QPointF(-14, -44), QSizeF(68, 68))));
        p.setPen(QPen(kGold, 2));
        p.setBrush(QColor(0xFF, 0xEE, 0xAE));
        p.drawPath(crescent);
        DrawStar(p, QPointF(306, 118), 10, QColor(0xFB, 0xD0, 0x62));
      });
}

FramePictures GinghamFrame() {
  const QRectF whole(0, 0, 400, 300);
  const QPainterPath opening = RoundedPath(QRectF(38, 38, 324, 224), 6);
  return Compose(
      400, 300, opening, QColor(0x80, 0x60, 0x20, 34),
      [&](QPainter& p) {
        const QPainterPath outer = RoundedPath(whole, 12);
        p.fillPath(outer, QColor(0xFF, 0xFB, 0xEE));
        p.save();
        p.setClipPath(outer);
        // The alpha makes the check: a single band tints by about 31 percent, and where two cross
        // they add up to about 53, giving three tones from one colour.
        const QColor band(0xF6, 0xC9, 0x5C, 80);
        for (int x = 0; x < 400; x += 16) p.fillRect(QRectF(x, 0, 8, 300), band);
        for (int y = 0; y < 300; y += 16) p.fillRect(QRectF(0, y, 400, 8), band);
        p.restore();
        Stitches(p, RoundedPath(whole.adjusted(9, 9, -9, -9), 8), QColor(0xC9, 0x8F, 0x3C), 2);
        Stitches(p, RoundedPath(QRectF(30, 30, 340, 240), 8), QColor(0xC9, 0x8F, 0x3C), 2);
      },
      [](QPainter& p) {
        // A sewn-on button at each corner.
        for (const QPointF& at : {QPointF(24, 24), QPointF(376, 24), QPointF(24, 276), QPointF(376, 276)}) {
          p.setPen(QPen(kCoral.darker(110), 1.5));
          p.setBrush(kCoral.lighter(118));
          // Centred 24 pixels in with a radius of 13 and a thin pen, a button ends just short of
          // the opening at 38, so it takes nothing from the photo.
          p.drawEllipse(at, 13, 13);
          p.setPen(Qt::NoPen);
          p.setBrush(kCoral.darker(112));
          for (const QPointF& hole : {QPointF(-3.5, -3.5), QPointF(3.5, -3.5), QPointF(-3.5, 3.5), QPointF(3.5, 3.5)})
            p.drawEllipse(at + hole, 1.8, 1.8);
        }
      });
}

// The names become file names, <name>.jpg and <name>Mask.png, so they must differ or one frame
// would overwrite another. A new frame must also pass CheckFrame: at least a quarter of the area
// fully open and a tenth fully opaque.
const FramePiece kFrames[] = {
    {"cloud", CloudFrame}, {"flowers", FlowerFrame}, {"gingham", GinghamFrame}, {"heart", HeartFrame}, {"lace", Lace},
    {"leaf", Leaf},        {"polaroid", Polaroid},   {"stamp", Stamp},          {"starry", Starry},    {"wood", Wood},
};

}  // namespace frames

// The span views a static array, so it stays valid for the whole run. Nothing is painted until a
// caller invokes a piece's draw, and each call paints afresh.
std::span<const FramePiece> Frames() { return frames::kFrames; }

}  // namespace diaryres
