/*
 * Supplies the shared palette and drawing kit for the pictures: blank images, painter setup, a
 * repeatable random source, outline builders, ready-made motifs and finishing effects for a whole
 * image. The outline builders return paths and paint nothing, while the motifs fill such paths
 * with gradients and restore the painter afterwards, so calls can be mixed freely with a caller's
 * own drawing. Small helpers for polar points, lighting and fitting a path to a box underlie many
 * of them. The finishing effects change an existing image in place.
 */
#include "Painting.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>

namespace diaryres {

// Pictures derive further shades from these with lighter and darker, so a change here shifts those
// shades too.
const QColor kCream(0xFF, 0xF8, 0xEE);
const QColor kCreamDeep(0xFB, 0xEB, 0xD6);
const QColor kPeach(0xF4, 0xA2, 0x7A);
const QColor kPink(0xF7, 0xB8, 0xC8);
const QColor kRose(0xEE, 0x7E, 0x95);
const QColor kCoral(0xEE, 0x7F, 0x76);
const QColor kButter(0xFB, 0xE3, 0x8E);
const QColor kGold(0xF2, 0xB6, 0x52);
const QColor kMint(0xBF, 0xE8, 0xD2);
const QColor kLeaf(0x8F, 0xCB, 0x98);
const QColor kSky(0xCD, 0xE9, 0xF8);
const QColor kBlue(0x8C, 0xC2, 0xE8);
const QColor kLilac(0xC9, 0xB6, 0xE4);
const QColor kInk(0x5B, 0x4B, 0x42);
const QColor kWhite(0xFF, 0xFF, 0xFF);

namespace {

const qreal kPi = 3.14159265358979323846;

// The canvas has y growing downwards, so angles turn clockwise: 0 is right, 90 is below and -90 is
// straight up. Radius 10 at 90 degrees from the origin gives (0, 10).
QPointF Polar(QPointF centre, qreal radius, qreal degrees) {
  const qreal a = degrees * kPi / 180.0;
  return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

// A fill lit from the upper left of a box.
QRadialGradient Lit(const QRectF& box, QColor colour, int lift = 125) {
  // The light sits 35 percent across and 30 percent down, and fades over 0.8 of the longer side.
  // For a box of 100 by 50 that is (35, 15) with a radius of 80; anything farther out keeps the
  // plain colour.
  QRadialGradient light(box.topLeft() + QPointF(box.width() * 0.35, box.height() * 0.3),
                        std::max(box.width(), box.height()) * 0.8);
  light.setColorAt(0, colour.lighter(lift));
  light.setColorAt(1, colour);
  return light;
}

// Maps a path onto a box, keeping nothing of its own size.
QPainterPath FitInto(const QPainterPath& path, const QRectF& box) {
  // The transform's steps reach a point in reverse order: move the path to the origin, scale it,
  // then move it to the box. Width and height are divisors, so the path must not be flat.
  const QRectF from = path.boundingRect();
  QTransform t;
  t.translate(box.left(), box.top());
  t.scale(box.width() / from.width(), box.height() / from.height());
  t.translate(-from.left(), -from.top());
  return t.map(path);
}

}  // namespace

QImage NewImage(int width, int height, QColor fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A fresh QImage holds undefined pixels, so the fill is needed even for a transparent ground.
  image.fill(fill);
  return image;
}

// Hints belong to one painter, so a newly made painter needs this call again.
void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The colour is taken by value, so passing a palette constant leaves it unchanged.
QColor WithAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

// A state of zero would stay zero for good, since shifts and exclusive-ors of zero give zero. From
// any other state zero is not reached.
uint32_t Random::Next() {
  // xorshift32: small, fast and the same everywhere.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// Next is below 2 to the 32nd, so the fraction stays under 1 and high itself is left out.
double Random::Real(double low, double high) { return low + (high - low) * (Next() / 4294967296.0); }

// Both ends are included, and high must not be below low. For Int(3, 5) the span is 3, so a draw
// of 7 gives 3 + 7 % 3 = 4.
int Random::Int(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint32_t>(high - low + 1)); }

QPainterPath HeartPath(const QRectF& box) {
  // Two round lobes meeting in an open notch at the top and a soft point at
  // the bottom, drawn in a unit box and mirrored.
  QPainterPath path;
  // Starts in the notch and goes clockwise. The left half repeats the right half's points with x
  // replaced by 1 - x, so an edit to one side needs its twin on the other.
  path.moveTo(0.5, 0.24);
  path.cubicTo(0.58, 0.06, 0.8, 0.0, 0.92, 0.1);
  path.cubicTo(1.04, 0.2, 1.03, 0.44, 0.9, 0.6);
  path.cubicTo(0.78, 0.75, 0.6, 0.86, 0.5, 1.0);
  path.cubicTo(0.4, 0.86, 0.22, 0.75, 0.1, 0.6);
  path.cubicTo(-0.03, 0.44, -0.04, 0.2, 0.08, 0.1);
  path.cubicTo(0.2, 0.0, 0.42, 0.06, 0.5, 0.24);
  path.closeSubpath();
  // The control points overshoot the unit box but the curve does not fill it exactly; fitting
  // stretches the real bounds so that the heart touches all four sides.
  return FitInto(path, box);
}

QPainterPath StarPath(QPointF centre, qreal outer, qreal inner, int points, qreal turnDegrees) {
  QPainterPath path;
  for (int i = 0; i < points * 2; ++i) {
    // Even corners are tips and odd ones are inner corners, half a step apart: 36 degrees for five
    // points. The -90 puts the first tip straight up.
    const QPointF pt = Polar(centre, i % 2 ? inner : outer, -90 + turnDegrees + i * 180.0 / points);
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

QPainterPath CloudPath(const QRectF& box) {
  // Puffs on a flat base, in a 100 x 60 design box.
  QPainterPath path;
  // Under the default odd-even rule, the areas where two puffs overlap would turn into holes.
  path.setFillRule(Qt::WindingFill);
  path.addRoundedRect(QRectF(4, 30, 92, 28), 14, 14);
  path.addEllipse(QPointF(24, 34), 18, 18);
  path.addEllipse(QPointF(46, 22), 22, 22);
  path.addEllipse(QPointF(70, 28), 19, 19);
  path.addEllipse(QPointF(84, 40), 14, 14);
  // Merging the puffs into one outline keeps a stroked cloud free of the circles' inner edges.
  return FitInto(path.simplified(), box);
}

QPainterPath FlowerPath(QPointF centre, qreal radius, int petals, qreal turnDegrees) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  // Petal centres sit at radius minus petal, so the tips just touch the radius: for 100, petals of
  // 42 are centred at 58. The middle disc then fills the space between them.
  const qreal petal = radius * 0.42;
  for (int i = 0; i < petals; ++i)
    path.addEllipse(Polar(centre, radius - petal, turnDegrees + i * 360.0 / petals), petal, petal);
  path.addEllipse(centre, radius - petal * 0.9, radius - petal * 0.9);
  return path.simplified();
}

QPainterPath RoundedPath(const QRectF& box, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  return path;
}

QPainterPath EllipsePath(const QRectF& box) {
  QPainterPath path;
  path.addEllipse(box);
  return path;
}

QPainterPath ScallopPath(const QRectF& box, qreal bite) {
  QPainterPath path;
  path.addRect(box);
  QPainterPath bites;
  bites.setFillRule(Qt::WindingFill);
  // Bites are set about three bite radii apart, with at least two gaps per side. A width of 300
  // and a bite of 10 gives 10 gaps of 30. The bite must be above zero, as it divides.
  const int across = std::max(2, static_cast<int>(box.width() / (bite * 3)));
  const int down = std::max(2, static_cast<int>(box.height() / (bite * 3)));
  // Running to across inclusive puts a bite on both corners. The loop for the other sides bites
  // the corners again, which the winding fill absorbs.
  for (int i = 0; i <= across; ++i) {
    const qreal x = box.left() + box.width() * i / across;
    bites.addEllipse(QPointF(x, box.top()), bite, bite);
    bites.addEllipse(QPointF(x, box.bottom()), bite, bite);
  }
  for (int i = 0; i <= down; ++i) {
    const qreal y = box.top() + box.height() * i / down;
    bites.addEllipse(QPointF(box.left(), y), bite, bite);
    bites.addEllipse(QPointF(box.right(), y), bite, bite);
  }
  return path.subtracted(bites);
}

QPainterPath ArchPath(const QRectF& box) {
  QPainterPath path;
  const qreal r = box.width() / 2;
  path.moveTo(box.left(), box.bottom());
  path.lineTo(box.left(), box.top() + r);
  // Starting at the left and sweeping by -180 goes clockwise over the top to the right side. The
  // box should be at least half as high as it is wide, or the arc would start below its bottom
  // edge.
  path.arcTo(QRectF(box.left(), box.top(), box.width(), 2 * r), 180, -180);
  path.lineTo(box.right(), box.bottom());
  path.closeSubpath();
  return path;
}

QPainterPath PolygonPath(QPointF centre, qreal radius, int corners, qreal turnDegrees) {
  QPainterPath path;
  for (int i = 0; i < corners; ++i) {
    // The first corner points straight up before the turn is added.
    const QPointF pt = Polar(centre, radius, -90 + turnDegrees + i * 360.0 / corners);
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

void DrawHeart(QPainter& p, const QRectF& box, QColor colour) {
  p.save();
  const QPainterPath heart = HeartPath(box);
  p.setPen(Qt::NoPen);
  p.setBrush(Lit(box, colour, 122));
  p.drawPath(heart);
  // A gloss on the left lobe.
  p.setBrush(QColor(255, 255, 255, 95));
  // Moves the origin to the gloss so that the tilt turns the oval about its own middle; the
  // restore undoes both.
  p.translate(box.left() + box.width() * 0.28, box.top() + box.height() * 0.26);
  p.rotate(-35);
  p.drawEllipse(QPointF(0, 0), box.width() * 0.1, box.height() * 0.055);
  p.restore();
}

void DrawStar(QPainter& p, QPointF centre, qreal radius, QColor colour, qreal turnDegrees) {
  p.save();
  // The outline pen adds 0.08 of the radius all round, so a star of 84 reaches almost 91. Leave
  // room for that at the canvas edge.
  const QPainterPath star = StarPath(centre, radius, radius * 0.5, 5, turnDegrees);
  // A pen of the fill's colour rounds the points.
  p.setPen(QPen(colour, radius * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Lit(star.boundingRect(), colour, 118));
  p.drawPath(star);
  p.restore();
}

void DrawCloud(QPainter& p, const QRectF& box, QColor colour) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8C, 0xA9, 0xC8, 38));
  // The shadow is the same cloud 7 percent of the height lower, so the drawing extends below the
  // given box.
  p.drawPath(CloudPath(box.translated(0, box.height() * 0.07)));
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, colour);
  fill.setColorAt(1, colour.darker(104));
  p.setBrush(fill);
  p.drawPath(CloudPath(box));
  p.restore();
}

void DrawFlower(QPainter& p, QPointF centre, qreal radius, QColor petals, QColor heart, int count, qreal turnDegrees) {
  p.save();
  p.setPen(QPen(petals.darker(112), std::max<qreal>(0.8, radius * 0.03)));
  const qreal petal = radius * 0.42;
  for (int i = 0; i < count; ++i) {
    const qreal angle = turnDegrees + i * 360.0 / count;
    const QPointF at = Polar(centre, radius - petal, angle);
    QRadialGradient fill(centre, radius);
    fill.setColorAt(0.2, petals.darker(108));
    fill.setColorAt(1, petals.lighter(112));
    p.setBrush(fill);
    p.save();
    p.translate(at);
    p.rotate(angle);
    // The longer axis points away from the centre once the petal is turned. Petals overlap in
    // drawing order, the last one lying on top.
    p.drawEllipse(QPointF(0, 0), petal * 1.05, petal * 0.85);
    p.restore();
  }
  p.setPen(Qt::NoPen);
  // The petals' inner ends come to about 0.14 of the radius, so a heart of 0.3 drawn last covers
  // them.
  const qreal middle = radius * 0.3;
  p.setBrush(Lit(QRectF(centre - QPointF(middle, middle), QSizeF(2 * middle, 2 * middle)), heart, 130));
  p.drawEllipse(centre, middle, middle);
  p.restore();
}

void DrawLeaf(QPainter& p, QPointF base, qreal length, qreal turnDegrees, QColor colour) {
  p.save();
  p.translate(base);
  p.rotate(turnDegrees);
  QPainterPath leaf;
  // The leaf is built along the x axis from its base, so the turn swings it about the stem end and
  // 0 degrees points right.
  leaf.moveTo(0, 0);
  leaf.cubicTo(length * 0.3, -length * 0.38, length * 0.75, -length * 0.3, length, 0);
  leaf.cubicTo(length * 0.75, length * 0.3, length * 0.3, length * 0.38, 0, 0);
  QLinearGradient fill(0, -length * 0.3, 0, length * 0.3);
  fill.setColorAt(0, colour.lighter(115));
  fill.setColorAt(1, colour.darker(105));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(leaf);
  p.setPen(QPen(colour.darker(125), std::max<qreal>(0.8, length * 0.03), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(length * 0.05, 0), QPointF(length * 0.85, 0));
  p.restore();
}

void DrawBalloon(QPainter& p, QPointF centre, qreal radius, QColor colour, QPointF stringEnd) {
  p.save();
  // The balloon's body ends 1.15 radii below the centre, so the knot lies just under it.
  const QPointF knot = centre + QPointF(0, radius * 1.18);
  // The string first, so that the balloon covers its top.
  QPainterPath string;
  string.moveTo(knot);
  const QPointF mid = (knot + stringEnd) / 2;
  // The two controls lie on opposite sides of the midpoint, which bends the string into a gentle
  // S.
  string.cubicTo(mid + QPointF(radius * 0.35, -radius * 0.3), mid + QPointF(-radius * 0.35, radius * 0.3), stringEnd);
  p.setPen(QPen(QColor(0x9A, 0x8A, 0x80), std::max<qreal>(1.0, radius * 0.04), Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(string);
  p.setPen(Qt::NoPen);
  p.setBrush(colour.darker(108));
  QPolygonF tie;
  // The triangle's tip is at 1.10 radii, inside the body, which is painted afterwards and hides
  // the joint.
  tie << knot + QPointF(0, -radius * 0.08) << knot + QPointF(-radius * 0.12, radius * 0.1)
      << knot + QPointF(radius * 0.12, radius * 0.1);
  p.drawPolygon(tie);
  const QRectF body(centre.x() - radius, centre.y() - radius * 1.15, radius * 2, radius * 2.3);
  p.setBrush(Lit(body, colour, 128));
  p.drawEllipse(body);
  p.setBrush(QColor(255, 255, 255, 110));
  p.translate(centre + QPointF(-radius * 0.42, -radius * 0.5));
  p.rotate(-30);
  p.drawEllipse(QPointF(0, 0), radius * 0.16, radius * 0.3);
  p.restore();
}

void DrawSnowflake(QPainter& p, QPointF centre, qreal radius, QColor colour) {
  p.save();
  p.setPen(QPen(colour, std::max<qreal>(1.0, radius * 0.14), Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 6; ++i) {
    const qreal a = i * 60.0;
    p.drawLine(centre, Polar(centre, radius, a));
    // Side twigs leave the arm at 55 percent and lean 45 degrees outwards. They end about 0.76 of
    // the radius along the arm, so the arm's own tip stays the outermost point.
    const QPointF fork = Polar(centre, radius * 0.55, a);
    p.drawLine(fork, Polar(fork, radius * 0.3, a - 45));
    p.drawLine(fork, Polar(fork, radius * 0.3, a + 45));
  }
  p.restore();
}

void DrawSparkle(QPainter& p, QPointF centre, qreal radius, QColor colour) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(StarPath(centre, radius, radius * 0.22, 4));
  p.restore();
}

void AddPaperGrain(QImage& image, uint32_t seed, int strength) {
  Random random(seed);
  // Specks: a gentle, even tooth over every pixel.
  for (int y = 0; y < image.height(); ++y) {
    // Pixels are edited as raw 32-bit values, which relies on the premultiplied format NewImage
    // creates.
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // One offset serves all three channels, so the grain changes brightness and not hue.
      // Strength 8 gives -4 to 4; an odd 5 gives -2 to 3. The draw comes before the transparency
      // test, so clear pixels do not shift the pattern of the rest.
      const int d = static_cast<int>(random.Next() % static_cast<uint32_t>(strength + 1)) - strength / 2;
      const QRgb c = row[x];
      const int a = qAlpha(c);
      if (a == 0) continue;
      // Premultiplied: keep each channel within its alpha.
      row[x] = qRgba(qBound(0, qRed(c) + d, a), qBound(0, qGreen(c) + d, a), qBound(0, qBlue(c) + d, a), a);
    }
  }
  // Fibres: a few faint short curls.
  QPainter p(&image);
  Smooth(p);
  // The count follows the area: 800 by 600 pixels give 200 fibres, and an image under 2400 pixels
  // gets none.
  const int fibres = image.width() * image.height() / 2400;
  for (int i = 0; i < fibres; ++i) {
    const QPointF a(random.Real(0, image.width()), random.Real(0, image.height()));
    const qreal len = random.Real(6, 22), turn = random.Real(0, 360);
    const QPointF b = Polar(a, len, turn);
    // The control point is pushed 0.3 of the length sideways from the middle; the curve itself
    // bows half that far.
    const QPointF c = Polar((a + b) / 2, len * 0.3, turn + 90);
    QPainterPath fibre;
    fibre.moveTo(a);
    fibre.quadTo(c, b);
    const bool light = random.Next() % 2;
    p.setPen(QPen(light ? QColor(255, 255, 255, 70) : QColor(0x8A, 0x6A, 0x50, 16), 1));
    p.drawPath(fibre);
  }
}

void AddVignette(QImage& image, QColor shade, int alpha) {
  QPainter p(&image);
  const QPointF centre(image.width() / 2.0, image.height() / 2.0);
  // The radius is half the diagonal, so the full alpha lands in the corners. For 600 by 800 it is
  // 500, and the picture stays untouched within 275 pixels of the centre.
  QRadialGradient edge(centre, std::hypot(centre.x(), centre.y()));
  edge.setColorAt(0.55, WithAlpha(shade, 0));
  edge.setColorAt(1, WithAlpha(shade, alpha));
  p.fillRect(image.rect(), edge);
}

}  // namespace diaryres
