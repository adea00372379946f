// The home page and the person's card: the page's background with the story
// area, one picture button per content module (an emblem and a label), the
// pictures of the periods of life by age, the card with its photo frames and
// diary button, and the default photos of a boy and a girl.
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

namespace home_pictures {

using skin::Font;
using skin::Heart;
using skin::Rounded;
using skin::Smooth;
using skin::Star;
using skin::State;
using skin::Stitches;

// The soft shadow of the home page's cards and tiles.
void Shadow(QPainter& p, const QRectF& rc, qreal radius, int depth) { skin::Shadow(p, rc, radius, depth, 2, 5, 4); }

// ---- emblems: white line drawings in a box ---------------------------------

void Notebook(QPainter& p, const QRectF& box, QColor accent) {
  // The page takes its size from the box, but the details on it use fixed pixels. ModuleButton
  // passes a box of about 65.5 by 65.5 for a 210 by 160 button, which gives a page of about 39 by
  // 52.
  const QRectF page(box.left() + box.width() * 0.18, box.top() + box.height() * 0.1,
                    box.width() * 0.6, box.height() * 0.8);
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(page, 5), Qt::white);
  p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
  for (int i = 1; i <= 4; ++i) {
    // Dividing by 5.5 rather than 4 keeps the lines off the page's lower edge: on a page 52.4 high
    // the four fall at about 13.5, 23, 32.6 and 42.1 below its top.
    const qreal y = page.top() + page.height() * i / 5.5 + 4;
    // The insets take 22 pixels, leaving about 17 of a 39-pixel page. The line would turn inside
    // out in a box narrower than about 37, as the page is 0.6 of the box.
    p.drawLine(QPointF(page.left() + 14, y), QPointF(page.right() - 8, y));
  }
  // The spiral rings on the left edge.
  p.setPen(QPen(accent.darker(130), 2.4, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 4; ++i) {
    // Spreading the height less 16 over three gaps puts the first ring 8 below the top and the
    // last 8 above the bottom, whatever the page's height.
    const qreal y = page.top() + 8 + i * (page.height() - 16) / 3;
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 30 and sweeping 300 degrees leaves the ring open on its right, towards the page.
    p.drawArc(QRectF(page.left() - 5, y - 4, 10, 8), 30 * 16, 300 * 16);
  }
  // A pencil lying across the corner.
  p.save();
  // From here the origin is the pencil's own, so the shapes below are drawn upright around (0, 0)
  // and the rotation lays them aslant. The shaft runs up and left over the page and the tip points
  // down and right.
  p.translate(page.right() + 2, page.bottom() - 16);
  p.rotate(-45);
  p.setPen(Qt::NoPen);
  p.fillRect(QRectF(-4, -26, 8, 24), QColor(0xF2, 0xB6, 0x52));
  QPolygonF tip;
  tip << QPointF(-4, -2) << QPointF(4, -2) << QPointF(0, 6);
  p.setBrush(QColor(0x5B, 0x4B, 0x42));
  p.drawPolygon(tip);
  p.fillRect(QRectF(-4, -30, 8, 4), QColor(0xEE, 0x7F, 0x76));
  // Drops the pencil's shift and rotation; otherwise whatever the caller draws next, such as the
  // button's label, would be moved and tilted too.
  p.restore();
}

// Bars and curve share one base line, 0.12 of the box above its lower edge, and are measured
// upwards from it, so changing that one factor moves the whole drawing.
void GrowthChart(QPainter& p, const QRectF& box, QColor accent) {
  const qreal bottom = box.bottom() - box.height() * 0.12;
  const qreal width = box.width() * 0.14;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    // The heights climb evenly: 0.22, 0.38, 0.54 and 0.70 of the box. With the base line at 0.12
    // the tallest bar ends 0.82 up, below the curve's end at 0.94.
    const qreal height = box.height() * (0.22 + 0.16 * i);
    // A step of 1.45 bar widths leaves a gap of 0.45 between bars. The last one starts at 0.729 of
    // the box's width and ends at 0.869, so a fifth bar would not fit.
    const QRectF bar(box.left() + box.width() * 0.12 + i * width * 1.45, bottom - height, width, height);
    p.fillPath(Rounded(bar, 3), Qt::white);
  }
  // The rising curve with its arrow head.
  QPainterPath curve;
  curve.moveTo(box.left() + box.width() * 0.1, bottom - box.height() * 0.3);
  curve.cubicTo(box.left() + box.width() * 0.4, bottom - box.height() * 0.35,
                box.left() + box.width() * 0.6, bottom - box.height() * 0.6,
                box.right() - box.width() * 0.14, bottom - box.height() * 0.82);
  p.setPen(QPen(accent.darker(135), 3, Qt::SolidLine, Qt::RoundCap));
  // drawPath also fills with the current brush, and ModuleButton comes here with the disc's
  // translucent white still set. Without this the area under the curve would be tinted.
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  // The same point as the end of the curve above. The two expressions have to change together, or
  // the arrow head comes away from its line.
  const QPointF head(box.right() - box.width() * 0.14, bottom - box.height() * 0.82);
  p.drawLine(head, head + QPointF(-10, 1));
  p.drawLine(head, head + QPointF(-2, 10));
  // A sprout at the foot.
  p.setPen(Qt::NoPen);
  QPainterPath leaf;
  const QPointF root(box.right() - box.width() * 0.12, bottom);
  leaf.moveTo(root);
  leaf.quadTo(root + QPointF(-12, -6), root + QPointF(-10, -16));
  leaf.quadTo(root + QPointF(-2, -12), root);
  p.fillPath(leaf, QColor(0xE8, 0xF6, 0xE4));
}

// Paints from back to front: the hump, the body over its foot, then the lens as three discs, each
// covering the middle of the one before. The order can't be changed without hiding parts.
void Camera(QPainter& p, const QRectF& box, QColor accent) {
  const QRectF body(box.left() + box.width() * 0.1, box.top() + box.height() * 0.3,
                    box.width() * 0.8, box.height() * 0.56);
  p.setPen(Qt::NoPen);
  // The hump starts 9 above the body and is 14 high, so its lowest 5 pixels, with the rounded
  // lower corners, merge into the equally white body.
  p.fillPath(Rounded(QRectF(body.left() + body.width() * 0.3, body.top() - 9, body.width() * 0.36, 14), 4),
             Qt::white);
  p.fillPath(Rounded(body, 8), Qt::white);
  const QPointF c = body.center() + QPointF(0, 2);
  const qreal r = body.height() * 0.34;
  p.setBrush(accent.darker(120));
  p.drawEllipse(c, r, r);
  p.setBrush(QColor(255, 255, 255, 210));
  p.drawEllipse(c, r * 0.62, r * 0.62);
  p.setBrush(accent.darker(150));
  p.drawEllipse(c, r * 0.38, r * 0.38);
  p.setBrush(QColor(0xF2, 0xB6, 0x52));
  p.drawEllipse(QPointF(body.right() - 11, body.top() + 9), 4, 4);
}

// The body and the play mark are in the box's coordinates, while the board is drawn in its own,
// turned about the hinge at its lower left corner.
void Clapper(QPainter& p, const QRectF& box, QColor accent) {
  const QRectF body(box.left() + box.width() * 0.12, box.top() + box.height() * 0.38,
                    box.width() * 0.76, box.height() * 0.5);
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(body, 6), Qt::white);
  // The hinged top board, slightly open, with its stripes.
  p.save();
  p.translate(body.left(), body.top() - 3);
  // A negative angle turns anticlockwise on the screen, so the right end rises. For a board about
  // 50 wide, 12 degrees lift it by about 10 pixels.
  p.rotate(-12);
  const QRectF board(0, -13, body.width(), 13);
  p.fillPath(Rounded(board, 3), Qt::white);
  p.setBrush(accent.darker(125));
  for (int i = 0; i < 4; ++i) {
    QPolygonF stripe;
    // The first stripe starts at 6 because its lower edge is shifted 6 to the left: its lower left
    // corner then falls on 0, the board's left edge.
    const qreal x = 6 + i * board.width() / 4;
    stripe << QPointF(x, -13) << QPointF(x + 9, -13) << QPointF(x + 3, 0) << QPointF(x - 6, 0);
    p.drawPolygon(stripe);
  }
  // Besides ending the rotation this also brings back the earlier brush, which is why the play
  // mark has to set the accent again.
  p.restore();
  // A play mark on the body.
  QPolygonF play;
  const QPointF c = body.center();
  play << c + QPointF(-8, -10) << c + QPointF(-8, 10) << c + QPointF(10, 0);
  p.setBrush(accent.darker(125));
  p.drawPolygon(play);
}

// ---- the home page ---------------------------------------------------------

constexpr int kPageWidth = 936;
constexpr int kPageHeight = 576;
// Both areas are in fixed page pixels and do not follow the width and height given to
// HomeBackground. On the 936 by 576 page this one ends at (916, 482), 20 from the right edge, and
// the caption strip begins 12 lower and ends at 538. A change of page size needs new numbers here.
const QRectF kStoryArea(490, 20, 426, 462);
const QRectF kCaptionArea(490, 494, 426, 44);

// Layers are painted from the bottom up: shadow, card, stars, story area, invitation, caption
// strip. The state is ignored, as a background has a single picture.
QImage HomeBackground(int width, int height, State) {
  // The image has to be declared before its painter, here and in the other painting functions:
  // locals are destroyed in reverse order, so the painter goes while the image it paints on still
  // exists.
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(4, 2, width - 8, height - 8);
  Shadow(p, card, 20, 4);
  const QPainterPath shape = Rounded(card, 20);
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0, skin::kCream);
  body.setColorAt(1, skin::kCreamDeep.lighter(103));
  p.fillPath(shape, body);

  // A few small stars in the free corners.
  Star(p, QPointF(width - 22, 14), 5, QColor(0xF2, 0xB6, 0x52, 120));
  Star(p, QPointF(24, height - 20), 5, QColor(0x8F, 0xCB, 0x98, 140));
  Star(p, QPointF(40, height - 30), 3, QColor(0xF4, 0xA2, 0x7A, 140));

  // The story area: a deeper card with stitched edges and, until a story
  // plays over it, a small invitation.
  Shadow(p, kStoryArea, 14, 3);
  p.fillPath(Rounded(kStoryArea, 14), QColor(0xFF, 0xFC, 0xF6));
  p.setPen(QPen(skin::kLine, 1.5));
  // Only the outline is wanted now. Any brush left over from the calls above would be painted over
  // the area just filled.
  p.setBrush(Qt::NoBrush);
  p.drawPath(Rounded(kStoryArea, 14));
  p.setPen(Qt::NoPen);
  Stitches(p, kStoryArea.topLeft() + QPointF(18, 12), kStoryArea.topRight() + QPointF(-18, 12),
           skin::kPeach.lighter(125));
  Stitches(p, kStoryArea.bottomLeft() + QPointF(18, -12), kStoryArea.bottomRight() + QPointF(-18, -12),
           skin::kPeach.lighter(125));
  // The invitation hangs from this point, so moving it moves the disc, the marks and both texts.
  // The area's centre is (703, 251), which makes this (703, 221): the disc spans 163 to 279, the
  // title 293 to 323 and the sentence 325 to 349.
  const QPointF centre = kStoryArea.center() + QPointF(0, -30);
  p.setBrush(skin::kCreamDeep);
  p.drawEllipse(centre, 58, 58);
  Heart(p, centre + QPointF(0, 4), 56, skin::kPeach.lighter(110));
  Star(p, centre + QPointF(44, -38), 10, skin::kAmber);
  Star(p, centre + QPointF(-48, -30), 7, skin::kGreen);
  p.setPen(skin::kInk);
  p.setFont(Font(20, true));
  p.drawText(QRectF(kStoryArea.left(), centre.y() + 72, kStoryArea.width(), 30), Qt::AlignCenter,
             QStringLiteral("成长故事"));
  p.setPen(skin::kGreyInk);
  p.setFont(Font(14, false));
  p.drawText(QRectF(kStoryArea.left(), centre.y() + 104, kStoryArea.width(), 24), Qt::AlignCenter,
             QStringLiteral("日记、照片和成长记录会在这里连成故事播放"));

  // The caption strip under it.
  p.fillPath(Rounded(kCaptionArea, 10), QColor(0xFB, 0xEB, 0xD6, 200));
  return image;
}

// The content modules' buttons: a rounded tile in the module's colour with a
// white emblem in a disc and the label under it.
enum class Emblem { Diary, Growth, Photo, Video };

// The state is first turned into a face colour, an ink and a drop; everything after that is placed
// relative to the tile, so the emblem and the label sink with it when pressed. The emblem
// functions know nothing of states and only receive an accent colour.
QImage ModuleButton(int width, int height, State state, Emblem emblem, QColor tone,
                    const QString& label) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  QColor face = tone;
  QColor ink = Qt::white;
  qreal drop = 0;
  switch (state) {
    case State::Normal: break;
    case State::Hover: face = tone.lighter(110); break;
    case State::Pressed: face = tone.darker(112); drop = 2; break;
    case State::Disabled: face = skin::kGreyFill; ink = skin::kGreyInk; break;
  }
  // The drop moves the tile without shrinking it. In a 210 by 160 picture the tile is 198 by 148,
  // with its lower edge at 152, or 154 when pressed. The free border holds the shadow and the
  // hover glow.
  const QRectF tile(6, 4 + drop, width - 12, height - 12);
  // A pressed tile gets no shadow, which together with the drop of 2 makes it look pushed down
  // onto the page.
  if (state != State::Pressed) Shadow(p, tile, 18, 4);
  if (state == State::Hover) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(tone.red(), tone.green(), tone.blue(), 60));
    // The glow reaches 4 pixels past the tile, from x = 2 to 208 and y = 0 to 156 in a 210 by 160
    // picture, so the tile's top margin can't be less than 4 without cutting it. It is painted
    // before the tile, which leaves just the rim showing.
    p.drawPath(Rounded(tile.adjusted(-4, -4, 4, 4), 22));
  }
  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, face.lighter(112));
  fill.setColorAt(1, face);
  p.fillPath(Rounded(tile, 18), fill);
  // A light sheen across the top.
  p.fillPath(Rounded(QRectF(tile.left() + 8, tile.top() + 6, tile.width() - 16, tile.height() * 0.3), 12),
             QColor(255, 255, 255, 22));

  // The disc is measured from the tile's height so that it stays clear of the label. At 148 high
  // its centre is about 59 below the tile's top and its radius 40, ending near y = 103, while the
  // label's box starts at 106.
  const QPointF c(tile.center().x(), tile.top() + tile.height() * 0.4);
  const qreal r = tile.height() * 0.27;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, state == State::Disabled ? 90 : 70));
  p.drawEllipse(c, r, r);
  // A square of 1.64 radii, a little larger than one that fits inside the disc: its corners lie
  // about 1.16 radii from the centre, so an emblem that fills them pokes out of the disc.
  const QRectF box(c.x() - r * 0.82, c.y() - r * 0.82, r * 1.64, r * 1.64);
  // Taken from the tone and not from the face, so the emblem's details keep one colour when the
  // tile is lightened or darkened for hover and pressed; only the disabled picture turns them
  // grey.
  const QColor accent = state == State::Disabled ? skin::kGreyInk : tone;
  switch (emblem) {
    case Emblem::Diary: Notebook(p, box, accent); break;
    case Emblem::Growth: GrowthChart(p, box, accent); break;
    case Emblem::Photo: Camera(p, box, accent); break;
    case Emblem::Video: Clapper(p, box, accent); break;
  }
  // Has to follow the emblem, since those functions leave their own pen behind and drawText writes
  // in the pen's colour.
  p.setPen(ink);
  p.setFont(Font(19, true));
  p.drawText(QRectF(tile.left(), tile.bottom() - 46, tile.width(), 32), Qt::AlignCenter, label);
  return image;
}

// The four tones are the tiles' resting colours. ModuleButton derives the hover and pressed faces
// from them, so a new colour needs changing in one place only.
const QColor kDiaryTone(0xF4, 0xA2, 0x7A);
const QColor kGrowthTone(0x7F, 0xC0, 0x8A);
const QColor kPhotoTone(0xF0, 0xB0, 0x4E);
const QColor kVideoTone(0xE9, 0x86, 0x8A);

// ---- the periods of life -------------------------------------------------

enum class PeriodMark { Bottle, Blocks, Balloon, Satchel, Book, Star };

// Offsets are fixed pixels around c, made for the disc of radius 50 that PeriodPicture draws
// first: the outer corners of the blocks, for example, lie about 42 from c. A smaller disc would
// need every offset scaled. Pen and brush are left changed, so the caller sets its own afterwards.
void PeriodEmblem(QPainter& p, QPointF c, PeriodMark mark, QColor tone) {
  p.setPen(Qt::NoPen);
  switch (mark) {
    case PeriodMark::Bottle: {
      p.fillPath(Rounded(QRectF(c.x() - 16, c.y() - 14, 32, 44), 10), Qt::white);
      p.fillRect(QRectF(c.x() - 12, c.y() - 20, 24, 7), tone.darker(115));
      p.setBrush(QColor(0xFF, 0xE4, 0xD6));
      // The teat overlaps the collar by 2 pixels and the collar the bottle by 1, so no gap shows
      // between the parts.
      p.drawEllipse(QRectF(c.x() - 8, c.y() - 36, 16, 18));
      p.setPen(QPen(tone, 2));
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(c.x() - 8, c.y() + i * 10), QPointF(c.x() - 2, c.y() + i * 10));
      break;
    }
    case PeriodMark::Blocks: {
      const QColor colours[] = {QColor(0xF4, 0xA2, 0x7A), QColor(0x8F, 0xCB, 0x98), QColor(0xF2, 0xB6, 0x52)};
      const QRectF blocks[] = {QRectF(c.x() - 30, c.y() + 2, 28, 28), QRectF(c.x() + 2, c.y() + 2, 28, 28),
                               QRectF(c.x() - 14, c.y() - 28, 28, 28)};
      // Blocks and colours are paired by index, so the two arrays and this limit must keep the
      // same length. Each coloured face is inset by 5, leaving an 18 by 18 square in a white
      // frame.
      for (int i = 0; i < 3; ++i) {
        p.fillPath(Rounded(blocks[i], 5), Qt::white);
        p.fillPath(Rounded(blocks[i].adjusted(5, 5, -5, -5), 3), colours[i]);
      }
      break;
    }
    case PeriodMark::Balloon: {
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(c.x() - 22, c.y() - 36, 44, 52));
      p.setBrush(tone.lighter(115));
      p.drawEllipse(QRectF(c.x() - 8, c.y() - 28, 12, 14));
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
      // Clears the highlight's brush, which would otherwise fill the bends of the string. The
      // string starts at c.y + 16, exactly the lowest point of the balloon.
      p.setBrush(Qt::NoBrush);
      QPainterPath string;
      string.moveTo(c.x(), c.y() + 16);
      string.cubicTo(c.x() + 8, c.y() + 24, c.x() - 8, c.y() + 30, c.x(), c.y() + 38);
      p.drawPath(string);
      break;
    }
    case PeriodMark::Satchel: {
      p.setPen(QPen(Qt::white, 4));
      p.setBrush(Qt::NoBrush);
      // The upper half of an ellipse whose middle is at c.y - 22, the top edge of the bag, so both
      // ends of the handle meet the body painted next.
      p.drawArc(QRectF(c.x() - 14, c.y() - 34, 28, 24), 0, 180 * 16);
      p.setPen(Qt::NoPen);
      p.fillPath(Rounded(QRectF(c.x() - 28, c.y() - 22, 56, 52), 10), Qt::white);
      p.fillPath(Rounded(QRectF(c.x() - 28, c.y() - 22, 56, 22), 10), tone.darker(110));
      p.setBrush(skin::kAmber);
      p.drawEllipse(QPointF(c.x(), c.y()), 4, 4);
      break;
    }
    case PeriodMark::Book: {
      // The pages mirror each other and share the spine's two end points, at c.y - 18 and c.y +
      // 26. Moving one page's points without the other's opens a gap or an overlap in the middle.
      QPainterPath left, right;
      left.moveTo(c.x(), c.y() - 18);
      left.quadTo(c.x() - 18, c.y() - 28, c.x() - 34, c.y() - 20);
      left.lineTo(c.x() - 34, c.y() + 24);
      left.quadTo(c.x() - 18, c.y() + 16, c.x(), c.y() + 26);
      left.closeSubpath();
      right.moveTo(c.x(), c.y() - 18);
      right.quadTo(c.x() + 18, c.y() - 28, c.x() + 34, c.y() - 20);
      right.lineTo(c.x() + 34, c.y() + 24);
      right.quadTo(c.x() + 18, c.y() + 16, c.x(), c.y() + 26);
      right.closeSubpath();
      p.fillPath(left, Qt::white);
      p.fillPath(right, QColor(0xFF, 0xF6, 0xEC));
      p.setPen(QPen(tone, 1.6));
      for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(c.x() - 28, c.y() - 8 + i * 10), QPointF(c.x() - 6, c.y() - 6 + i * 10));
        p.drawLine(QPointF(c.x() + 6, c.y() - 6 + i * 10), QPointF(c.x() + 28, c.y() - 8 + i * 10));
      }
      break;
    }
    case PeriodMark::Star:
      Star(p, c, 34, Qt::white);
      Star(p, c, 18, skin::kAmber);
      break;
  }
}

// The left part is the emblem on its disc, the right part three lines of text from a common left
// edge. For 440 by 150 the card's right edge is at 436, the disc ends at x = 124 and the text
// starts at 144, leaving 280 pixels for the last line.
QImage PeriodPicture(int width, int height, QColor tone, PeriodMark mark, const QString& title,
                     const QString& span, const QString& words) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(4, 2, width - 8, height - 8);
  Shadow(p, card, 18, 4);
  QLinearGradient fill(card.topLeft(), card.topRight());
  fill.setColorAt(0, tone);
  fill.setColorAt(1, tone.lighter(135));
  const QPainterPath shape = Rounded(card, 18);
  p.fillPath(shape, fill);
  p.save();
  // Both circles reach beyond the card, the first past its top and right edges and the second past
  // the bottom. The clip cuts them along the rounded outline, and the restore lifts it again for
  // what follows.
  p.setClipPath(shape);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 36));
  p.drawEllipse(QPointF(card.right() - 30, card.top() + 10), 70, 70);
  p.drawEllipse(QPointF(card.left() + 100, card.bottom() + 10), 40, 40);
  p.restore();
  Stitches(p, QPointF(card.left() + 16, card.bottom() - 10), QPointF(card.right() - 16, card.bottom() - 10),
           QColor(255, 255, 255, 150));

  const QPointF disc(card.left() + 70, card.center().y() - 2);
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawEllipse(disc, 50, 50);
  PeriodEmblem(p, disc, mark, tone);

  const qreal textLeft = card.left() + 140;
  p.setPen(Qt::white);
  p.setFont(Font(30, true));
  p.drawText(QRectF(textLeft, card.top() + 22, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, title);
  p.setFont(Font(16, true));
  const QRectF spanBox(textLeft + 2, card.top() + 68, 110, 26);
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(spanBox, 13), QColor(255, 255, 255, 90));
  // The pen was switched off for the pill behind the age span, and with no pen Qt draws no text at
  // all.
  p.setPen(Qt::white);
  p.drawText(spanBox, Qt::AlignCenter, span);
  p.setFont(Font(15, false));
  p.drawText(QRectF(textLeft, card.top() + 100, card.right() - textLeft - 12, 26),
             Qt::AlignLeft | Qt::AlignVCenter, words);
  return image;
}

// ---- the person's card -----------------------------------------------------

constexpr int kCardWidth = 236;
constexpr int kCardHeight = 520;
const QRectF kPhotoFrame(6, 36, 116, 116);

// The header, the profile lines and the motto box stand at fixed heights, not at fractions of the
// card, so a different card height means going through the numbers below. For 236 by 520 the card
// runs from (3, 2) to (233, 516).
QImage CardBackground(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(3, 2, width - 6, height - 6);
  Shadow(p, card, 16, 3);
  const QPainterPath shape = Rounded(card, 16);
  p.fillPath(shape, skin::kCream);
  p.save();
  p.setClipPath(shape);
  // The header band, behind the photo and the (white) nickname.
  const QRectF band(card.left(), card.top(), card.width(), 166);
  QLinearGradient warm(band.topLeft(), band.bottomRight());
  warm.setColorAt(0, QColor(0xE0, 0x80, 0x58));
  warm.setColorAt(1, QColor(0xEC, 0x98, 0x6E));
  p.fillRect(band, warm);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 30));
  p.drawEllipse(QPointF(card.right() - 20, card.top() + 20), 60, 60);
  p.drawEllipse(QPointF(card.right() - 70, band.bottom() + 6), 30, 30);
  // A name tag behind the nickname, which is written in white.
  p.fillPath(Rounded(QRectF(120, 96, card.right() - 126, 26), 13), QColor(0xB8, 0x5C, 0x3A, 120));
  p.restore();
  Stitches(p, QPointF(card.left() + 12, 160), QPointF(card.right() - 12, 160), QColor(255, 255, 255, 160));
  // Set after the restore on purpose: a pen chosen inside the saved block would be lost with it.
  p.setPen(QColor(255, 255, 255, 235));
  p.setFont(Font(14, true));
  p.drawText(QRectF(14, 8, 200, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("宝贝名片"));
  Heart(p, QPointF(86, 19), 12, QColor(255, 255, 255, 200));
  Star(p, QPointF(150, 70), 6, QColor(255, 255, 255, 170));
  Star(p, QPointF(205, 128), 4, QColor(255, 255, 255, 150));

  // Ruled lines under the five profile lines and a soft box for the motto.
  p.setPen(QPen(skin::kLine, 1, Qt::DotLine));
  for (int i = 0; i < 5; ++i) {
    // The lines fall at 270, 295, 320, 345 and 370. The motto box starts at 372, so a sixth line
    // or a wider spacing would run into it.
    const qreal y = 250 + 25 * i + 20;
    p.drawLine(QPointF(8, y), QPointF(card.right() - 10, y));
  }
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(QRectF(4, 372, card.right() - 8, 138), 10), QColor(0xFB, 0xEB, 0xD6, 170));
  return image;
}

// Draws a ring with an open middle, so that a photo beneath can show through. Hover changes the
// colours and adds the badge, but the ring's geometry stays the same and the photo's window
// doesn't jump.
QImage PhotoFrame(int width, int height, bool hover) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF outer(1, 1, width - 2, height - 2);
  QPainterPath ring = Rounded(outer, 14);
  ring.addRoundedRect(outer.adjusted(8, 8, -8, -8), 6, 6);
  // A point inside both outlines is crossed twice and stays unfilled under this rule. In a 116 by
  // 116 picture that leaves a window of 98 by 98 starting at (9, 9).
  ring.setFillRule(Qt::OddEvenFill);
  p.fillPath(ring, hover ? QColor(0xFF, 0xF4, 0xD8) : Qt::white);
  p.setPen(QPen(hover ? skin::kGreen.darker(110) : QColor(0xF7, 0xD7, 0xC4), hover ? 2.5 : 1.5));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset leaves room for the thicker hover pen: the path starts at 1.5 and the pen
  // reaches 1.25 outwards, ending 0.25 inside the picture's edge.
  p.drawPath(Rounded(outer.adjusted(0.5, 0.5, -0.5, -0.5), 14));
  if (hover) {
    // A small camera badge on the corner: the photo can be changed.
    const QPointF c(outer.right() - 10, outer.bottom() - 10);
    p.setPen(Qt::NoPen);
    p.setBrush(skin::kGreen.darker(110));
    p.drawEllipse(c, 10, 10);
    p.fillPath(Rounded(QRectF(c.x() - 6, c.y() - 3, 12, 8), 2), Qt::white);
    p.setBrush(skin::kGreen.darker(110));
    p.drawEllipse(c + QPointF(0, 1), 2.5, 2.5);
  }
  return image;
}

// ---- the default photos: a drawn child's face ------------------------------

QImage ChildFace(int width, int height, bool girl) {
  // The face is built from the back forwards: shoulders, pigtails, ears, face, hair, bow or tuft,
  // features. Nearly all of it is measured in r around c; at 100 by 100 r is 30 and c is (50, 56).
  // The bow, the tuft's width and the pens are fixed pixels and won't grow with a larger picture.
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QColor backdrop = girl ? QColor(0xFC, 0xDC, 0xE2) : QColor(0xD6, 0xEA, 0xF6);
  p.fillRect(QRectF(0, 0, width, height), backdrop);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 90));
  p.drawEllipse(QPointF(width * 0.85, height * 0.12), 18, 18);

  const QPointF c(width / 2.0, height * 0.56);
  const qreal r = width * 0.3;
  const QColor hair = girl ? QColor(0x6B, 0x45, 0x32) : QColor(0x5A, 0x40, 0x30);
  const QColor skinTone(0xFF, 0xE0, 0xC8);
  // Shoulders.
  p.setBrush(girl ? QColor(0xEE, 0x7F, 0x8E) : QColor(0x6F, 0xA8, 0xDC));
  // Runs from y = 80 to 128 in a picture 100 high; the edge cuts off the lower part, so the
  // ellipse reads as shoulders.
  p.drawEllipse(QRectF(c.x() - r * 1.25, c.y() + r * 0.8, r * 2.5, r * 1.6));
  if (girl) {
    // Pigtails behind the head.
    p.setBrush(hair);
    p.drawEllipse(QPointF(c.x() - r * 1.05, c.y() + r * 0.1), r * 0.32, r * 0.42);
    p.drawEllipse(QPointF(c.x() + r * 1.05, c.y() + r * 0.1), r * 0.32, r * 0.42);
  }
  // Ears and face.
  p.setBrush(skinTone);
  p.drawEllipse(QPointF(c.x() - r * 0.95, c.y() + r * 0.05), r * 0.18, r * 0.22);
  p.drawEllipse(QPointF(c.x() + r * 0.95, c.y() + r * 0.05), r * 0.18, r * 0.22);
  // Painted after the ears and pigtails so that it covers their inner halves and they seem to sit
  // behind the head.
  p.drawEllipse(c, r, r * 1.02);
  // Hair on top.
  QPainterPath top;
  top.moveTo(c.x() - r * 1.02, c.y() - r * 0.05);
  // The control points lie at 1.35 r, but a cubic only comes part of the way to them: its top is
  // at 0.25 * 0.05 + 0.75 * 1.35 = 1.025 r, just over the face's 1.02 r. Lower control points
  // would let skin show above the hair.
  top.cubicTo(c.x() - r * 1.05, c.y() - r * 1.35, c.x() + r * 1.05, c.y() - r * 1.35, c.x() + r * 1.02,
              c.y() - r * 0.05);
  if (girl) {
    top.quadTo(c.x() + r * 0.5, c.y() - r * 0.7, c.x(), c.y() - r * 0.62);
    // The fringe ends where the outline began, at the left temple, and the boy's does the same;
    // the hair is a closed shape either way.
    top.quadTo(c.x() - r * 0.5, c.y() - r * 0.7, c.x() - r * 1.02, c.y() - r * 0.05);
  } else {
    top.quadTo(c.x() + r * 0.7, c.y() - r * 0.55, c.x() + r * 0.3, c.y() - r * 0.72);
    top.quadTo(c.x() - r * 0.1, c.y() - r * 0.5, c.x() - r * 0.3, c.y() - r * 0.72);
    top.quadTo(c.x() - r * 0.7, c.y() - r * 0.55, c.x() - r * 1.02, c.y() - r * 0.05);
  }
  p.fillPath(top, hair);
  if (girl) {
    // A bow on one side.
    const QPointF bow(c.x() + r * 0.7, c.y() - r * 0.85);
    p.setBrush(QColor(0xEE, 0x7F, 0x76));
    QPolygonF left, right;
    left << bow << bow + QPointF(-10, -7) << bow + QPointF(-10, 7);
    right << bow << bow + QPointF(10, -7) << bow + QPointF(10, 7);
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.drawEllipse(bow, 3, 3);
  } else {
    // A little tuft.
    p.setPen(QPen(hair, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Sweeps from the top of its ellipse over the left side to 240 degrees. At r = 30 that end is
    // near y = 27.7, below the crown at about 25.2, so the tuft grows out of the hair instead of
    // floating above it.
    p.drawArc(QRectF(c.x() - 4, c.y() - r * 1.38, 12, 14), 90 * 16, 150 * 16);
    // Without this the eyes and cheeks below would get a thick outline in the hair's colour.
    p.setPen(Qt::NoPen);
  }
  // Eyes, cheeks and a smile.
  p.setBrush(QColor(0x4A, 0x38, 0x30));
  p.drawEllipse(QPointF(c.x() - r * 0.36, c.y() + r * 0.05), r * 0.1, r * 0.13);
  p.drawEllipse(QPointF(c.x() + r * 0.36, c.y() + r * 0.05), r * 0.1, r * 0.13);
  p.setBrush(Qt::white);
  // Both glints are shifted 0.03 r to the right of their eye's centre. They are not mirrored, so
  // the light seems to come from one side.
  p.drawEllipse(QPointF(c.x() - r * 0.33, c.y() + r * 0.0), r * 0.035, r * 0.035);
  p.drawEllipse(QPointF(c.x() + r * 0.39, c.y() + r * 0.0), r * 0.035, r * 0.035);
  p.setBrush(QColor(0xF7, 0x9C, 0x9C, 150));
  p.drawEllipse(QPointF(c.x() - r * 0.6, c.y() + r * 0.35), r * 0.16, r * 0.1);
  p.drawEllipse(QPointF(c.x() + r * 0.6, c.y() + r * 0.35), r * 0.16, r * 0.1);
  p.setPen(QPen(QColor(0xC8, 0x5A, 0x50), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // From 200 to 340 degrees is the lower part of the ellipse, which turns the corners of the mouth
  // up.
  p.drawArc(QRectF(c.x() - r * 0.25, c.y() + r * 0.2, r * 0.5, r * 0.4), 200 * 16, 140 * 16);
  return image;
}

// Each row gives the file names, the size and the painter. A painter receives just the size and
// the state, so the small lambdas add what differs between pictures that share a function.
const skin::Painted kHomePictures[] = {
    {{"MainHomePage\\HomeBack.png"}, kPageWidth, kPageHeight, &HomeBackground},
    {{SKIN_STATES("MainHomePage", "BtnDiary")},
     210, 160,
     [](int w, int h, State s) {
       return ModuleButton(w, h, s, Emblem::Diary, kDiaryTone, QStringLiteral("宝宝日记"));
     }},
    {{SKIN_STATES("MainHomePage", "BtnTrack")},
     210, 160,
     [](int w, int h, State s) {
       return ModuleButton(w, h, s, Emblem::Growth, kGrowthTone, QStringLiteral("成长记录"));
     }},
    {{SKIN_STATES("MainHomePage", "BtnPhoto")},
     210, 160,
     [](int w, int h, State s) {
       return ModuleButton(w, h, s, Emblem::Photo, kPhotoTone, QStringLiteral("宝宝相册"));
     }},
    {{SKIN_STATES("MainHomePage", "BtnVideo")},
     210, 160,
     [](int w, int h, State s) {
       return ModuleButton(w, h, s, Emblem::Video, kVideoTone, QStringLiteral("宝宝视频"));
     }},
    // The periods of life: the first two digits of a name are the first age
    // of the span, the next two the age that ends it.
    {{"DiaryPage\\Period\\0001.png"}, 440, 150,
     [](int w, int h, State) {
       // The ages appear twice, in the file name and in the label, and nothing ties them together:
       // "0306.png", for one, carries "3 — 6 岁". Change both at once.
       return PeriodPicture(w, h, QColor(0xF2, 0x9E, 0x9E), PeriodMark::Bottle, QStringLiteral("婴儿期"),
                            QStringLiteral("0 — 1 岁"), QStringLiteral("每一天都有新的发现"));
     }},
    {{"DiaryPage\\Period\\0103.png"}, 440, 150,
     [](int w, int h, State) {
       return PeriodPicture(w, h, QColor(0xF4, 0xA2, 0x7A), PeriodMark::Blocks, QStringLiteral("幼儿期"),
                            QStringLiteral("1 — 3 岁"), QStringLiteral("学走路、学说话的小探险家"));
     }},
    {{"DiaryPage\\Period\\0306.png"}, 440, 150,
     [](int w, int h, State) {
       return PeriodPicture(w, h, QColor(0xF0, 0xB0, 0x4E), PeriodMark::Balloon, QStringLiteral("学龄前"),
                            QStringLiteral("3 — 6 岁"), QStringLiteral("好奇心满满，爱问为什么"));
     }},
    {{"DiaryPage\\Period\\0612.png"}, 440, 150,
     [](int w, int h, State) {
       return PeriodPicture(w, h, QColor(0x7F, 0xC0, 0x8A), PeriodMark::Satchel, QStringLiteral("童年"),
                            QStringLiteral("6 — 12 岁"), QStringLiteral("背上书包，走进校园"));
     }},
    {{"DiaryPage\\Period\\1218.png"}, 440, 150,
     [](int w, int h, State) {
       return PeriodPicture(w, h, QColor(0x6F, 0xA8, 0xDC), PeriodMark::Book, QStringLiteral("少年"),
                            QStringLiteral("12 — 18 岁"), QStringLiteral("在书本里找到更大的世界"));
     }},
    {{"DiaryPage\\Period\\1899.png"}, 440, 150,
     [](int w, int h, State) {
       // The six spans join without a gap, each beginning at the age where the one before ends.
       // The last name ends in 99, while its label gives no upper age.
       return PeriodPicture(w, h, QColor(0xB4, 0x8E, 0xD0), PeriodMark::Star, QStringLiteral("青春"),
                            QStringLiteral("18 岁以上"), QStringLiteral("带着家人的爱，追逐梦想"));
     }},
    // The card.
    {{"HomeWnd\\CardBack.png"}, kCardWidth, kCardHeight, &CardBackground},
    {{"HomeWnd\\PhotoFrame.png"}, 116, 116, [](int w, int h, State) { return PhotoFrame(w, h, false); }},
    {{"HomeWnd\\PhotoFrame_Hover.png"}, 116, 116, [](int w, int h, State) { return PhotoFrame(w, h, true); }},
    {{SKIN_STATES("HomeWnd", "BtnWriteDiary")},
     200, 44,
     [](int w, int h, State s) {
       return skin::TextButton(w, h, QStringLiteral("写今天的日记"), skin::Tone::Green, s);
     }},
    // The photos of a person who has none of their own.
    {{"main\\Default_boy.png"}, 100, 100, [](int w, int h, State) { return ChildFace(w, h, false); }},
    {{"main\\Default_girl.png"}, 100, 100, [](int w, int h, State) { return ChildFace(w, h, true); }},
};

SKIN_PICTURES(home_pictures::kHomePictures);

}  // namespace home_pictures
