/*
 * Draws the pictures of a user interface with QPainter, from small marks such as hearts, stars and
 * stitches up to whole buttons, icons, scroll bar sheets and dialog backgrounds. A function that
 * returns a picture gets a filled image from NewImage, opens a painter on it, calls Smooth and
 * then paints from back to front: shadow, fill, bands, outline, glyph or text. The helpers that
 * take a painter draw on the caller's one, so pen, brush and font are the state that passes
 * between steps. Shadow, DrawGlyph and DialogCard put that state back, while Stitches, TitleBand
 * and DialogTitle leave it changed. Looks for hover, pressed and disabled are mostly derived from
 * one shared palette.
 */
#include "SkinPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace skin {

// The shared palette. Hover, pressed and gradient shades are worked out from these with lighter()
// and darker(), so changing one entry shifts them too. The brown of the shadows and a few pale
// tints are written out where they are used and have to be changed there.
const QColor kCream(0xFF, 0xF8, 0xEE);
const QColor kCreamDeep(0xFB, 0xEB, 0xD6);
const QColor kPeach(0xF4, 0xA2, 0x7A);
const QColor kGreen(0x8F, 0xCB, 0x98);
const QColor kCoral(0xEE, 0x7F, 0x76);
const QColor kAmber(0xF2, 0xB6, 0x52);
const QColor kInk(0x5B, 0x4B, 0x42);
const QColor kLine(0xE6, 0xD2, 0xBC);
const QColor kGreyFill(0xDD, 0xD8, 0xD3);
const QColor kGreyInk(0xA8, 0xA0, 0x99);

// Render hints belong to one painter, so each new painter needs this call before its first shape.
void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont Font(int pixelSize, bool bold) {
  QFont font(QStringLiteral("WenQuanYi Zen Hei"));
  // A size in pixels keeps the lettering in step with pictures measured in pixels; a point size
  // would change with the screen's resolution.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QPainterPath Rounded(const QRectF& rc, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rc, radius, radius);
  return path;
}

// Builds a soft shadow from filled rounded shapes, each one pixel smaller than the last, moved
// down by drop. The shapes lie on top of each other, so the tint adds up towards the middle. They
// also cover the area of rc itself, so the card has to be painted after this call.
void Shadow(QPainter& p, const QRectF& rc, qreal radius, int rings, int drop, int firstAlpha, int alphaStep) {
  p.save();
  p.setPen(Qt::NoPen);
  for (int i = rings; i >= 1; --i) {
    // The outermost ring is the faintest. With 4 rings, a first alpha of 24 and a step of 6, the
    // alphas run 24, 30, 36, 42 from the outside in.
    p.setBrush(QColor(0x7A, 0x55, 0x3C, firstAlpha + (rings - i) * alphaStep));
    p.drawPath(Rounded(rc.adjusted(-i, -i + drop, i, i + drop), radius + i));
  }
  p.restore();
}

void Stitches(QPainter& p, QPointF from, QPointF to, QColor colour) {
  QPen stitch(colour, 2, Qt::DashLine, Qt::RoundCap);
  // Dash lengths count in pen widths: 3 at a width of 2 is 6 pixels on and 6 off. The round caps
  // add a pixel at both ends of a dash, so about 8 pixels show with gaps of 4.
  stitch.setDashPattern({3, 3});
  p.setPen(stitch);
  p.drawLine(from, to);
  // The pen is left switched off, not restored. A caller that wants outlines or text next must set
  // its own pen.
  p.setPen(Qt::NoPen);
}

void StitchedPage(QPainter& p, int w, int h) {
  // The margin of 18 leaves room for the shadow, whose widest ring reaches 4 pixels sideways and 4
  // + 3 = 7 pixels down.
  const QRectF page(18, 18, w - 36, h - 36);
  p.fillRect(QRectF(0, 0, w, h), kCreamDeep);
  Shadow(p, page, 18, 4, 3, 24, 6);
  p.fillPath(Rounded(page, 18), kCream);
  // The hem runs 10 pixels inside the page. For w = 400 the page spans x 18 to 382 and the side
  // seams stand at 28 and 372.
  const QRectF hem = page.adjusted(10, 10, -10, -10);
  Stitches(p, hem.topLeft(), hem.topRight(), kPeach.lighter(118));
  Stitches(p, hem.bottomLeft(), hem.bottomRight(), kPeach.lighter(118));
  Stitches(p, hem.topLeft(), hem.bottomLeft(), kGreen.lighter(125));
  Stitches(p, hem.topRight(), hem.bottomRight(), kGreen.lighter(125));
}

void TitleBand(QPainter& p, const QRectF& band, const QString& title) {
  p.fillPath(Rounded(band, band.height() / 2), kPeach);
  // The heart is centred 30 pixels in and stays within 15.6 pixels of that point sideways, so it
  // ends before the title, which starts at 52.
  Heart(p, QPointF(band.left() + 30, band.center().y()), 24, kCream);
  p.setPen(Qt::white);
  p.setFont(Font(26, true));
  p.drawText(band.adjusted(52, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
}

// The unnamed state makes the signature fit the paint pointer of a Painted row; the strip looks
// the same in all states.
QImage TimeLineStrip(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  p.fillPath(Rounded(QRectF(4, 2, w - 8, h - 4), (h - 4) / 2.0), kCreamDeep);
  p.setPen(QPen(kPeach, 2));
  const qreal step = w / 13.0;
  // Each of the 13 marks stands in the middle of its own slot. With w = 260 a slot is 20 wide, so
  // the marks fall at 10, 30 and so on up to 250.
  for (int i = 0; i < 13; ++i) p.drawLine(QPointF((i + 0.5) * step, 3), QPointF((i + 0.5) * step, h - 3));
  return image;
}

// Two mirrored curves: from the bottom point up the left side to the notch, then down the right
// side back to the start. For size 24, s is 12, so the point lies 10.8 below the centre and the
// notch 4.2 above it.
void Heart(QPainter& p, QPointF centre, qreal size, QColor colour) {
  QPainterPath heart;
  const qreal s = size / 2;
  heart.moveTo(centre + QPointF(0, s * 0.9));
  heart.cubicTo(centre + QPointF(-s * 1.3, -s * 0.1), centre + QPointF(-s * 0.6, -s * 1.1),
                centre + QPointF(0, -s * 0.35));
  heart.cubicTo(centre + QPointF(s * 0.6, -s * 1.1), centre + QPointF(s * 1.3, -s * 0.1),
                centre + QPointF(0, s * 0.9));
  p.fillPath(heart, colour);
}

// Gives the outline instead of filling it, so the caller's own pen and brush apply. Here r is a
// scale and not half the width: the point lies 1.5 r below the centre and the notch 0.3 r above.
QPainterPath HeartPath(QPointF centre, qreal r) {
  QPainterPath heart;
  const qreal cx = centre.x(), cy = centre.y();
  heart.moveTo(cx, cy + r * 1.5);
  heart.cubicTo(cx - r * 2.2, cy + r * 0.2, cx - r * 1.0, cy - r * 1.6, cx, cy - r * 0.3);
  heart.cubicTo(cx + r * 1.0, cy - r * 1.6, cx + r * 2.2, cy + r * 0.2, cx, cy + r * 1.5);
  return heart;
}

void Star(QPainter& p, QPointF centre, qreal outer, QColor colour) {
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    // Even corners are the tips and odd ones the dents between them. An outer radius of 10 gives
    // tips at 10 and dents at 4.5.
    const qreal r = i % 2 ? outer * 0.45 : outer;
    // Corners are 36 degrees apart. The start at -90 degrees puts the first tip at the top,
    // because y grows downwards.
    const qreal a = -M_PI / 2 + i * M_PI / 5;
    star << centre + QPointF(r * std::cos(a), r * std::sin(a));
  }
  QPainterPath path;
  path.addPolygon(star);
  path.closeSubpath();
  p.fillPath(path, colour);
}

// The normal and disabled fills are partly transparent, so what lies behind the button shows
// through; the hover and pressed fills are solid.
QColor GlyphFill(State state) {
  return state == State::Normal    ? QColor(0xFF, 0xFF, 0xFF, 150)
         : state == State::Hover   ? kPeach.lighter(115)
         : state == State::Pressed ? kPeach.darker(110)
                                   : QColor(kGreyFill.red(), kGreyFill.green(), kGreyFill.blue(), 170);
}

namespace {

// The fill of a button face in a state: hover lighter, pressed darker,
// disabled grey.
QColor FaceColour(QColor base, State state) {
  switch (state) {
    case State::Normal: return base;
    // lighter() and darker() take percentages and work on the brightness: 112 multiplies it by
    // 1.12, 115 in darker() divides it by 1.15. A colour that is already near full brightness
    // loses saturation instead and turns paler.
    case State::Hover: return base.lighter(112);
    case State::Pressed: return base.darker(115);
    case State::Disabled: return kGreyFill;
  }
  // Reached with a value outside the four states; it also gives every path a return value.
  return base;
}

// A vertical gradient from a lighter top to the colour itself.
QLinearGradient Gentle(const QRectF& rc, QColor colour, int lift = 108) {
  // The gradient is fixed to the corners of rc, so pass the same rectangle that is going to be
  // filled. A lift of 100 leaves the top colour unchanged and gives a flat fill.
  QLinearGradient gradient(rc.topLeft(), rc.bottomLeft());
  gradient.setColorAt(0, colour.lighter(lift));
  gradient.setColorAt(1, colour);
  return gradient;
}

// Draws a glyph centred in box, scaled by the shorter side. Close and Minimize are strokes of
// width pen; the triangles ignore pen and use a thin outline that rounds their corners. The
// caller's pen and brush come back at the end.
void DrawGlyph(QPainter& p, const QRectF& box, Glyph glyph, QColor ink, qreal pen) {
  p.save();
  const QPointF c = box.center();
  const qreal r = std::min(box.width(), box.height()) / 2;
  QPen line(ink, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(line);
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::Close:
      p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
      p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
      break;
    case Glyph::Minimize:
      p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
      break;
    default: {
      // A soft filled triangle pointing the glyph's way.
      QPolygonF tri;
      // Height measure of the triangles. With r = 8, h is 6: the Up triangle has its base 3 below
      // the centre, 16 wide, and its tip 6 above.
      const qreal h = r * 0.75;
      switch (glyph) {
        case Glyph::Up: tri << c + QPointF(-r, h / 2) << c + QPointF(r, h / 2) << c + QPointF(0, -h); break;
        case Glyph::Left: tri << c + QPointF(h / 2, -r) << c + QPointF(h / 2, r) << c + QPointF(-h, 0); break;
        case Glyph::Right: tri << c + QPointF(-h / 2, -r) << c + QPointF(-h / 2, r) << c + QPointF(h, 0); break;
        // Down is handled here, together with any glyph that has no case of its own.
        default: tri << c + QPointF(-r, -h / 2) << c + QPointF(r, -h / 2) << c + QPointF(0, h); break;
      }
      p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(ink);
      p.drawPolygon(tri);
      break;
    }
  }
  p.restore();
}

}  // namespace

QImage NewImage(int width, int height, QColor fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the fill is needed even when the picture is going to
  // be painted over.
  image.fill(fill);
  return image;
}

QImage MessageBoxBackground(int width, int height) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // Room for the shadow, mostly below the card; the close button in the top
  // right corner (5 pixels from the top) stays on the card.
  const QRectF card(6, 2, width - 12, height - 12);
  // The widest ring reaches 6 pixels sideways and 6 + 3 = 9 down. The card ends 6 pixels from the
  // sides and 10 from the bottom, so the shadow fits there.
  Shadow(p, card, 18, 6, 3, 6, 4);
  const QPainterPath shape = Rounded(card, 18);
  p.fillPath(shape, Gentle(card, kCream, 102));
  // The header band.
  p.save();
  // The band and the foot are plain rectangles; the clip gives them the card's round corners.
  p.setClipPath(shape);
  const QRectF band(card.left(), card.top(), card.width(), 36);
  QLinearGradient warm(band.topLeft(), band.topRight());
  warm.setColorAt(0, kPeach.lighter(118));
  warm.setColorAt(1, kCreamDeep);
  p.fillRect(band, warm);
  // A row of stitches under the band.
  Stitches(p, QPointF(card.left() + 14, band.bottom() - 5), QPointF(card.right() - 14, band.bottom() - 5),
           kCoral.lighter(125));
  // The row of buttons sits on a slightly deeper strip.
  const QRectF foot(card.left(), height - 96, card.width(), card.bottom() - (height - 96));
  QLinearGradient footFill(foot.topLeft(), foot.bottomLeft());
  footFill.setColorAt(0, kCream);
  footFill.setColorAt(1, kCreamDeep);
  p.fillRect(foot, footFill);
  // The clip has to go before the outline is drawn, or the outer half of the 1.5 pixel stroke
  // would be cut off.
  p.restore();
  p.setPen(QPen(kLine, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  return image;
}

QImage ProgressBackground(int width, int height) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // The window's shape is taken from alpha bit by bit, so the card is drawn
  // without a soft edge: every pixel is either fully in or fully out.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRectF card(0, 0, width, height);
  const QPainterPath shape = Rounded(card, 16);
  p.fillPath(shape, kCream);
  // Keeps both bands out of the rounded corners, where the pixels must stay as NewImage filled
  // them.
  p.setClipPath(shape);
  // A peach band along the top and a fine line along the bottom.
  p.fillRect(QRectF(0, 0, width, 6), kPeach);
  p.fillRect(QRectF(0, height - 3, width, 3), kCreamDeep);
  return image;
}

QImage TipBackground(int width, int height) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // The half pixel inset puts the centre of the 1 pixel pen in the middle of the outermost pixels,
  // so the line comes out sharp and uncut.
  const QRectF card(0.5, 0.5, width - 1, height - 1);
  p.setPen(QPen(kLine, 1));
  p.setBrush(Gentle(card, QColor(0xFF, 0xF4, 0xD6), 104));
  p.drawRoundedRect(card, 8, 8);
  // A small heart where the text does not reach (the text starts at x 30).
  QPainterPath heart;
  // The curves stay within 9 pixels of this centre, so the heart lies between x 6 and 24.
  const QPointF c(15, height / 2.0);
  heart.moveTo(c + QPointF(0, 5));
  heart.cubicTo(c + QPointF(-9, -1), c + QPointF(-4, -9), c + QPointF(0, -3));
  heart.cubicTo(c + QPointF(4, -9), c + QPointF(9, -1), c + QPointF(0, 5));
  p.setPen(Qt::NoPen);
  p.setBrush(kCoral.lighter(115));
  p.drawPath(heart);
  return image;
}

QImage MessageIcon(int size, Icon icon) {
  QImage image = NewImage(size, size);
  QPainter p(&image);
  Smooth(p);
  // Any icon other than Wrong or Question gets the green disc.
  const QColor base = icon == Icon::Wrong ? kCoral : icon == Icon::Question ? kAmber : kGreen;
  const QRectF disc(3, 3, size - 6, size - 6);
  // A faint halo, then the disc with a light from the upper left.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(base.red(), base.green(), base.blue(), 50));
  p.drawEllipse(QRectF(0, 1, size, size - 1));
  QRadialGradient light(disc.center() - QPointF(size / 6.0, size / 6.0), size * 0.7);
  light.setColorAt(0, base.lighter(125));
  light.setColorAt(1, base);
  p.setBrush(light);
  p.drawEllipse(disc);
  const QPointF c = disc.center();
  // The marks are laid out for a 64 pixel icon and scaled by this. At size 32 the unit is 0.5, and
  // the pen of 6 becomes 3 pixels wide.
  const qreal unit = size / 64.0;
  QPen white(Qt::white, 6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(white);
  // Without this the hook of the question mark, an open path, would be filled with the disc's
  // gradient.
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case Icon::Wrong:
      p.drawLine(c + QPointF(-10, -10) * unit, c + QPointF(10, 10) * unit);
      p.drawLine(c + QPointF(10, -10) * unit, c + QPointF(-10, 10) * unit);
      break;
    case Icon::Question: {
      QPainterPath hook;
      hook.moveTo(c + QPointF(-9, -7) * unit);
      hook.cubicTo(c + QPointF(-9, -19) * unit, c + QPointF(10, -19) * unit, c + QPointF(10, -8) * unit);
      hook.cubicTo(c + QPointF(10, -1) * unit, c + QPointF(0, 0) * unit, c + QPointF(0, 6) * unit);
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(c + QPointF(0, 15) * unit, 3.8 * unit, 3.8 * unit);
      break;
    }
    case Icon::Information:
      p.drawLine(c + QPointF(0, -2) * unit, c + QPointF(0, 14) * unit);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(c + QPointF(0, -13) * unit, 3.8 * unit, 3.8 * unit);
      break;
  }
  return image;
}

QImage TextButton(int width, int height, const QString& label, Tone tone, State state,
                  QColor backdrop) {
  QImage image = NewImage(width, height, backdrop);
  QPainter p(&image);
  Smooth(p);
  const bool pressed = state == State::Pressed;
  // The height leaves room for the shadow below. At height 30 the face ends at 27 and its shadow
  // at 29; pressed, the face moves down to 28 and the shadow, now offset by 1, still ends at 29.
  // The button seems to sink while its foot stays put.
  const QRectF face = QRectF(2, 2, width - 4, height - 5).translated(0, pressed ? 1 : 0);
  const qreal radius = face.height() / 2;
  QColor base = tone == Tone::Peach ? kPeach : tone == Tone::Green ? kGreen : kCream;
  // A cream face cannot get much lighter: under the mouse it blushes instead.
  const QColor fill =
      tone == Tone::Cream && state == State::Hover ? QColor(0xFF, 0xE6, 0xD4) : FaceColour(base, state);
  // A soft drop shadow, smaller while pressed.
  if (state != State::Disabled) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7A, 0x55, 0x3C, pressed ? 20 : 38));
    p.drawRoundedRect(face.translated(0, pressed ? 1 : 2), radius, radius);
  }
  // Pressed uses a lift of 100, so the face turns flat.
  p.setBrush(Gentle(face, fill, pressed ? 100 : 110));
  const QColor border = state == State::Disabled ? kGreyInk.lighter(130)
                        : tone == Tone::Cream    ? kPeach.lighter(state == State::Hover ? 110 : 100)
                                                 : fill.darker(112);
  p.setPen(QPen(border, 1.2));
  p.drawRoundedRect(face, radius, radius);
  QColor ink = state == State::Disabled ? kGreyInk : tone == Tone::Cream ? kInk : Qt::white;
  p.setPen(ink);
  // Labels of more than three characters get smaller letters. The cream tone is set in normal
  // weight, the coloured ones in bold.
  p.setFont(Font(label.size() > 3 ? 13 : 15, tone != Tone::Cream));
  p.drawText(face, Qt::AlignCenter, label);
  return image;
}

QImage GlyphButton(int width, int height, Glyph glyph, State state) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const bool pressed = state == State::Pressed;
  const QRectF disc = QRectF(1, 1, width - 2, height - 2).translated(0, pressed ? 0.5 : 0);
  const QColor fill = GlyphFill(state);
  p.setPen(QPen(state == State::Disabled ? kGreyFill : state == State::Normal ? kLine : fill.darker(110), 1));
  p.setBrush(fill);
  // Half the shorter side: a square button becomes a circle, any other shape a pill.
  const qreal radius = std::min(disc.width(), disc.height()) / 2;
  p.drawRoundedRect(disc, radius, radius);
  const QColor ink = state == State::Disabled ? kGreyInk : state == State::Normal ? kInk : Qt::white;
  // A third of the shorter side is kept free all round. For 24 by 24 the disc is 22 wide, the
  // inset 7.92, and 6.16 pixels are left for the glyph.
  const qreal inset = std::min(width, height) * 0.33;
  // Strokes grow with the height but do not drop below 1.6: height 24 gives 2, height 12 would
  // give 1 and is raised.
  DrawGlyph(p, disc.adjusted(inset, inset, -inset, -inset), glyph, ink, std::max(1.6, height / 12.0));
  return image;
}

QImage AccountIcon(int size) {
  QImage image = NewImage(size, size);
  QPainter p(&image);
  Smooth(p);
  p.setPen(Qt::NoPen);
  p.setBrush(kPeach);
  p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
  p.setBrush(Qt::white);
  // Head and shoulders are placed as fractions of the side, so the figure keeps its proportions at
  // any size. The lower corners of the shoulders stay inside the disc.
  const qreal s = size;
  p.drawEllipse(QRectF(s * 0.34, s * 0.18, s * 0.32, s * 0.32));
  QPainterPath shoulders;
  shoulders.moveTo(s * 0.2, s * 0.84);
  shoulders.cubicTo(s * 0.22, s * 0.58, s * 0.78, s * 0.58, s * 0.8, s * 0.84);
  shoulders.closeSubpath();
  p.drawPath(shoulders);
  return image;
}

QImage ProgramIcon(int size) {
  QImage image = NewImage(size, size);
  QPainter p(&image);
  Smooth(p);
  // Positions and pen widths are fractions of the side, so all sizes show the same drawing.
  const qreal s = size;
  // A soft peach tile.
  const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
  p.setPen(QPen(kPeach.darker(115), s / 40.0));
  p.setBrush(Gentle(tile, kPeach, 112));
  p.drawRoundedRect(tile, s * 0.22, s * 0.22);
  // An open book: two cream pages meeting at a green spine.
  QPainterPath left, right;
  left.moveTo(s * 0.5, s * 0.34);
  left.cubicTo(s * 0.40, s * 0.27, s * 0.27, s * 0.27, s * 0.17, s * 0.31);
  left.lineTo(s * 0.17, s * 0.76);
  left.cubicTo(s * 0.27, s * 0.72, s * 0.40, s * 0.72, s * 0.5, s * 0.79);
  left.closeSubpath();
  right.moveTo(s * 0.5, s * 0.34);
  right.cubicTo(s * 0.60, s * 0.27, s * 0.73, s * 0.27, s * 0.83, s * 0.31);
  right.lineTo(s * 0.83, s * 0.76);
  right.cubicTo(s * 0.73, s * 0.72, s * 0.60, s * 0.72, s * 0.5, s * 0.79);
  right.closeSubpath();
  p.setPen(QPen(kLine.darker(112), s / 48.0));
  p.setBrush(kCream);
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(QPen(kGreen.darker(110), s / 24.0, Qt::SolidLine, Qt::RoundCap));
  // Drawn after the pages to cover the seam where their outlines meet. The round caps carry it on
  // to the pages' edges at about 0.34 and 0.79.
  p.drawLine(QPointF(s * 0.5, s * 0.36), QPointF(s * 0.5, s * 0.77));
  // A small heart on the right page.
  p.setPen(Qt::NoPen);
  p.setBrush(kCoral);
  p.drawPath(HeartPath(QPointF(s * 0.665, s * 0.47), s * 0.075));
  // Two lines of writing on the left page.
  p.setPen(QPen(kLine.darker(125), s / 36.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.24, s * 0.45), QPointF(s * 0.42, s * 0.47));
  p.drawLine(QPointF(s * 0.24, s * 0.56), QPointF(s * 0.42, s * 0.58));
  return image;
}

QImage MonitorIcon(int size) {
  QImage image = NewImage(size, size);
  QPainter p(&image);
  Smooth(p);
  const qreal s = size;
  // The same soft peach tile as the program's own icon.
  const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
  p.setPen(QPen(kPeach.darker(115), s / 40.0));
  p.setBrush(Gentle(tile, kPeach, 112));
  p.drawRoundedRect(tile, s * 0.22, s * 0.22);
  // A cream disc.
  const QRectF disc(s * 0.16, s * 0.16, s * 0.68, s * 0.68);
  p.setPen(QPen(kLine.darker(112), s / 48.0));
  p.setBrush(kCream);
  p.drawEllipse(disc);
  // A green arrow turning round it, its head pointing into the gap at the top.
  const QRectF ring = disc.adjusted(s * 0.09, s * 0.09, -s * 0.09, -s * 0.09);
  const qreal stroke = s / 14.0;
  const QColor green = kGreen.darker(108);
  // The flat cap ends the stroke right where the arrow head begins.
  p.setPen(QPen(green, stroke, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc runs from
  // 120 to 410 degrees, which is 50, leaving a gap of 70 degrees over the top.
  p.drawArc(ring, 120 * 16, 290 * 16);
  const qreal r = ring.width() / 2;
  const QPointF centre = ring.center();
  const qreal end = (120.0 + 290.0) * M_PI / 180.0;
  // The end of the arc as a point. The sine is subtracted because angles turn anticlockwise while
  // y grows downwards.
  const QPointF tip(centre.x() + r * std::cos(end), centre.y() - r * std::sin(end));
  const QPointF ahead(-std::sin(end), -std::cos(end));  // the way the arc turns
  const QPointF across(std::cos(end), -std::sin(end));
  QPainterPath head;
  // The head starts at the arc's end and reaches 0.11 s along the tangent. On a ring of radius
  // 0.25 s that is about 24 of the gap's 70 degrees.
  head.moveTo(tip + ahead * (s * 0.11));
  head.lineTo(tip + across * (s * 0.08));
  head.lineTo(tip - across * (s * 0.08));
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  p.drawPath(head);
  // An upward arrow in the middle: the newer version.
  QPainterPath up;
  up.moveTo(s * 0.5, s * 0.35);
  up.lineTo(s * 0.61, s * 0.48);
  up.lineTo(s * 0.545, s * 0.48);
  up.lineTo(s * 0.545, s * 0.63);
  up.lineTo(s * 0.455, s * 0.63);
  up.lineTo(s * 0.455, s * 0.48);
  up.lineTo(s * 0.39, s * 0.48);
  up.closeSubpath();
  p.setBrush(kCoral);
  p.drawPath(up);
  return image;
}

QImage CheckBox(int size, State state, bool checked) {
  QImage image = NewImage(size, size);
  QPainter p(&image);
  Smooth(p);
  const QRectF box(1, 1, size - 2, size - 2);
  QColor fill = Qt::white, border = kLine.darker(110);
  // Later tests override earlier ones, so a disabled box is grey even when checked. The commas
  // keep both assignments under their if.
  if (checked) fill = kGreen, border = kGreen.darker(115);
  if (state == State::Hover) fill = fill.lighter(checked ? 108 : 100), border = kPeach;
  if (state == State::Pressed) fill = checked ? kGreen.darker(112) : kCreamDeep, border = kPeach.darker(110);
  if (state == State::Disabled) fill = kGreyFill, border = kGreyInk.lighter(130);
  p.setPen(QPen(border, 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(box, size / 4.0, size / 4.0);
  if (checked) {
    QPainterPath tick;
    // The tick's corners scale with the box: at size 16 it goes through about (4, 8), (7, 11) and
    // (12, 5) with a stroke of 2.
    tick.moveTo(size * 0.26, size * 0.52);
    tick.lineTo(size * 0.43, size * 0.69);
    tick.lineTo(size * 0.75, size * 0.33);
    p.setPen(QPen(state == State::Disabled ? kGreyInk : Qt::white, size / 8.0, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  return image;
}

QImage SliderThumb(int size, State state) {
  QImage image = NewImage(size, size);
  QPainter p(&image);
  Smooth(p);
  const QRectF knob(1.5, 1.5, size - 3, size - 3);
  // Disabled has its own grey here, darker than the one FaceColour gives, so that the ring stands
  // out against the white knob.
  QColor ring = state == State::Disabled ? kGreyInk.lighter(120) : FaceColour(kPeach, state);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x7A, 0x55, 0x3C, state == State::Disabled ? 0 : 35));
  p.drawEllipse(knob.translated(0, 1));
  p.setBrush(Qt::white);
  p.setPen(QPen(ring, size / 7.0));
  // The stroke is centred on this ellipse, so half of it lies outside. At size 21 the pen is 3
  // wide and the ring's outer edge comes 1 pixel from the picture's edge.
  p.drawEllipse(knob.adjusted(1, 1, -1, -1));
  p.setPen(Qt::NoPen);
  p.setBrush(ring);
  p.drawEllipse(knob.center(), size / 7.0, size / 7.0);
  return image;
}

QImage SliderChannel(int width, int height, bool cover) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF track(0.5, 0.5, width - 1, height - 1);
  const qreal radius = track.height() / 2;
  if (cover) {
    // The gradient spans the whole picture from left to right, so the colour at a given spot
    // depends on the full width.
    QLinearGradient fill(track.topLeft(), track.topRight());
    fill.setColorAt(0, kPeach.lighter(115));
    fill.setColorAt(1, kPeach);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
  } else {
    p.setPen(QPen(kLine.darker(105), 1));
    p.setBrush(kCreamDeep);
  }
  p.drawRoundedRect(track, radius, radius);
  return image;
}

QImage ScrollBarGrid(int s) {
  // One sheet of 9 by 3 square cells; s = 16 gives 144 by 48. The rows are normal, hover and
  // pressed. Columns 0 to 3 belong to the vertical bar (up, down, thumb, track), 4 to 7 to the
  // horizontal one (left, right, thumb, track), and 8 is a plain cell.
  QImage image = NewImage(9 * s, 3 * s);
  QPainter p(&image);
  Smooth(p);
  const State states[] = {State::Normal, State::Hover, State::Pressed};
  for (int row = 0; row < 3; ++row) {
    const State state = states[row];
    const QColor accent = FaceColour(kPeach, state);
    for (int col = 0; col < 9; ++col) {
      const QRectF cell(col * s, row * s, s, s);
      const bool vertical = col < 4;
      switch (col) {
        case 0: case 1: case 4: case 5: {
          // An arrow cell: channel colour with a rounded button and a glyph.
          p.fillRect(cell, kCreamDeep);
          const QRectF face = cell.adjusted(1.5, 1.5, -1.5, -1.5);
          p.setPen(QPen(row == 0 ? kLine : accent.darker(108), 1));
          // The accent already carries its state, so hover is lightened a second time here and
          // pressed is used as it is.
          p.setBrush(row == 0 ? kCream : accent.lighter(row == 1 ? 120 : 100));
          p.drawRoundedRect(face, 3, 3);
          const Glyph glyph = col == 0 ? Glyph::Up : col == 1 ? Glyph::Down : col == 4 ? Glyph::Left : Glyph::Right;
          const qreal inset = s * 0.32;
          DrawGlyph(p, face.adjusted(inset, inset, -inset, -inset), glyph, row == 0 ? kInk : Qt::white, 1.2);
          break;
        }
        case 2: case 6: {
          // The thumb: a pill across the bar. Its first and last three pixels
          // along the bar are its caps; the middle is tiled between them.
          p.fillRect(cell, kCreamDeep);
          const QRectF pill = vertical ? cell.adjusted(3, 0.5, -3, -0.5) : cell.adjusted(0.5, 3, -0.5, -3);
          p.setPen(QPen(row == 0 ? kPeach.lighter(105) : accent.darker(105), 1));
          p.setBrush(row == 0 ? kPeach.lighter(125) : accent);
          // The radius goes with the three pixel caps; a larger one would bring curved edges into
          // the tiled middle.
          p.drawRoundedRect(pill, 3, 3);
          break;
        }
        // The track does not look at the row, so its three cells are alike.
        case 3: case 7: {
          p.fillRect(cell, kCreamDeep);
          p.setPen(QPen(kLine, 1));
          if (vertical) p.drawLine(QPointF(cell.center().x(), cell.top()), QPointF(cell.center().x(), cell.bottom()));
          else p.drawLine(QPointF(cell.left(), cell.center().y()), QPointF(cell.right(), cell.center().y()));
          break;
        }
        case 8:
          p.fillRect(cell, kCreamDeep);
          break;
      }
    }
  }
  return image;
}

QImage BusyFrame(int size, int frame, int frames, QColor background) {
  QImage image = NewImage(size, size, background);
  QPainter p(&image);
  Smooth(p);
  const int dots = 8;
  const QPointF c(size / 2.0, size / 2.0);
  const qreal orbit = size * 0.34;
  p.setPen(Qt::NoPen);
  // The leading dot turns once per cycle; the dots behind it fade and shrink.
  const qreal lead = 2 * M_PI * frame / frames;
  for (int i = 0; i < dots; ++i) {
    const qreal angle = lead - i * (2 * M_PI / dots);
    // Runs from 1 for the leading dot to 0.125 for the last, which shrinks the radius from 0.105
    // to about 0.057 of the size.
    const qreal fade = 1.0 - static_cast<qreal>(i) / dots;
    QColor colour = i == 0 ? kCoral : kPeach;
    // Each dot is mixed with the background's red, green and blue and painted solid, instead of
    // being made transparent.
    colour = QColor::fromRgbF(background.redF() + (colour.redF() - background.redF()) * fade,
                              background.greenF() + (colour.greenF() - background.greenF()) * fade,
                              background.blueF() + (colour.blueF() - background.blueF()) * fade);
    p.setBrush(colour);
    const qreal radius = size * (0.05 + 0.055 * fade);
    // Sine for x and minus cosine for y put angle 0 at the top and turn clockwise.
    p.drawEllipse(c + QPointF(std::sin(angle) * orbit, -std::cos(angle) * orbit), radius, radius);
  }
  return image;
}

// ---- the dialogs' cards ----------------------------------------------------------------------

QPainterPath DialogCard(QPainter& p, int width, int height, qreal bandHeight, qreal stitchLift, qreal stitchEnd,
                        qreal footTop) {
  const QRectF card(0.5, 0.5, width - 1, height - 1);
  const QPainterPath shape = Rounded(card, 4);
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0, kCream.lighter(102));
  body.setColorAt(1, kCream);
  p.fillPath(shape, body);
  p.save();
  p.setClipPath(shape);
  const QRectF band(0, 0, width, bandHeight);
  QLinearGradient warm(band.topLeft(), band.topRight());
  warm.setColorAt(0, kPeach.lighter(118));
  warm.setColorAt(1, kCreamDeep);
  p.fillRect(band, warm);
  Stitches(p, QPointF(14, band.bottom() - stitchLift), QPointF(width - stitchEnd, band.bottom() - stitchLift),
           kCoral.lighter(125));
  const QRectF foot(0, footTop, width, height - footTop);
  QLinearGradient footFill(foot.topLeft(), foot.bottomLeft());
  footFill.setColorAt(0, kCream);
  footFill.setColorAt(1, kCreamDeep);
  p.fillRect(foot, footFill);
  // Drops the clip and the pen that Stitches switched off, so the caller finds its painter as it
  // was.
  p.restore();
  return shape;
}

void CardBorder(QPainter& p, const QPainterPath& shape) {
  p.setPen(QPen(kLine, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

void DialogTitle(QPainter& p, const QString& title, qreal heartX) {
  p.setPen(kInk);
  p.setFont(Font(15, true));
  // The box runs from y 4 to 30, so the text is centred on 17, the same height as the heart.
  // heartX is left to the caller, as the title's length is not measured.
  p.drawText(QRectF(46, 4, 300, 26), Qt::AlignLeft | Qt::AlignVCenter, title);
  Heart(p, QPointF(heartX, 17), 9, kCoral);
}

void SunkenFrame(QPainter& p, const QRectF& frame) {
  p.setPen(QPen(kLine.darker(108), 1));
  p.setBrush(Qt::white);
  // The frame is drawn outside the given rectangle. With a left edge at 10 the line fills pixel 8,
  // pixel 9 stays white, and the area from 10 on is free for the content.
  p.drawRoundedRect(frame.adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
}

QPainterPath SettingsCard(QPainter& p, int width, int height, qreal bandHeight, qreal footTop,
                          const QString& title) {
  // A stitch end of 14 matches the fixed start at 14, so the seam has equal margins.
  const QPainterPath shape = DialogCard(p, width, height, bandHeight, 4, 14, footTop);
  Heart(p, QPointF(22, bandHeight / 2 + 1), 15, kCoral);
  p.setPen(kInk);
  p.setFont(Font(15, true));
  p.drawText(QRectF(38, 0, 300, bandHeight - 2), Qt::AlignLeft | Qt::AlignVCenter, title);
  return shape;
}

// ---- the media pages ---------------------------------------------------------------------------

QImage PageCard(int width, int height) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(3, 2, width - 7, height - 6);
  Shadow(p, card, 14, 3, 2, 22, 7);
  QColor body = kCream;
  // 235 of 255 is slightly transparent, so the shadow under the card tints it a little.
  body.setAlpha(235);
  p.fillPath(Rounded(card, 14), body);
  p.setPen(QPen(kLine, 1.2));
  // Gives an outline alone, because the brush is still the painter's default of none: fillPath
  // does not set it and Shadow restores it.
  p.drawPath(Rounded(card, 14));
  return image;
}

QImage StitchLine(int width, int height, QColor colour) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  Stitches(p, QPointF(4, height / 2.0), QPointF(width - 4, height / 2.0), colour);
  return image;
}

QImage SectionBar(int width, int height, bool edged, const QString& label) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF band(0.5, 0.5, width - 1, height - 1);
  p.fillPath(Rounded(band, height / 2.0), edged ? QColor(0xEE, 0xF6, 0xE2) : kCreamDeep);
  p.setPen(QPen(edged ? kGreen : kLine, 1.2));
  p.drawPath(Rounded(band, height / 2.0));
  // An empty label leaves a bare bar.
  if (!label.isEmpty()) {
    p.setFont(Font(16, true));
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, label);
  }
  return image;
}

QImage GappedStitches(int width, int height, qreal halfGap, QColor knots) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const qreal y = height / 2.0;
  // With width 200 and halfGap 40 the gap runs from 60 to 140, the seams from 4 to 60 and 140 to
  // 196.
  const qreal gapFrom = width / 2.0 - halfGap, gapTo = width / 2.0 + halfGap;
  Stitches(p, QPointF(4, y), QPointF(gapFrom, y), kPeach);
  Stitches(p, QPointF(gapTo, y), QPointF(width - 4, y), kPeach);
  p.setPen(Qt::NoPen);
  p.setBrush(knots);
  // The knots sit 6 pixels inside the gap, at 66 and 134 in that case. halfGap has to be well over
  // 6 to keep them apart.
  for (qreal x : {gapFrom + 6, gapTo - 6}) p.drawEllipse(QPointF(x, y), 3, 3);
  return image;
}

// Unlike FaceColour, hover does not depend on the normal colour: every button turns green under
// the mouse.
QColor ButtonFill(QColor normal, State state) {
  if (state == State::Hover) return kGreen;
  if (state == State::Pressed) return normal.darker(125);
  if (state == State::Disabled) return kGreyFill;
  return normal;
}

}  // namespace skin
