// The main window's host page and its two tool bars: the page's background
// (title band, module card, right column and bottom band), the logo, the
// bunting the title shows over the home page, the window and picture buttons
// of the title, the right tool bar's buttons, labels and sync pictures, and
// the bottom tool bar's search box, tool buttons and play controls.
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "../Painted.h"

namespace mainpage_pictures {

using skin::Font;
using skin::Heart;
using skin::Rounded;
using skin::Smooth;
using skin::State;
using skin::Tone;

// The page's rectangles below are absolute pixels worked out for 1216 by 700, so a change to
// either number means moving them too. PageBackground stretches only its outline and title band
// with its arguments; the two cards and the bottom band stay where these constants put them.
constexpr int kPageWidth = 1216;
constexpr int kPageHeight = 700;
// Where the page's children lie (they copy the page's picture under them).
const QRectF kModuleCard(12, 60, 936, 576);
// The module card ends at 12 + 936 = 948, which leaves an 8 pixel gutter before 956. This column
// then ends at 956 + 248 = 1204 across and 60 + 628 = 688 down, 12 short of the page's right and
// bottom edges.
const QRectF kRightColumn(956, 60, 248, 628);
// Shares its left edge and width with the module card. It starts 20 pixels below that card's end
// at 636 and stops at 696, 4 above the page's bottom.
const QRectF kBottomBand(12, 656, 936, 40);

// The warm cocoa of the bottom band, under the light caption text.
const QColor kCocoa(0xA8, 0x6E, 0x52);

// A soft card with a thin warm border and an inner glow at its top.
void Card(QPainter& p, const QRectF& rc, qreal radius, QColor top, QColor bottom) {
  // The pen and brush set here must not leak into the caller's later drawing, hence the save and
  // restore around the whole card. The shadow goes first so that the body covers the part of it
  // that lies under the card.
  p.save();
  skin::Shadow(p, rc, radius, 3, 1, 8, 6);
  QLinearGradient body(rc.topLeft(), rc.bottomLeft());
  body.setColorAt(0, top);
  body.setColorAt(1, bottom);
  p.fillPath(Rounded(rc, radius), body);
  p.setPen(QPen(skin::kLine, 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset keeps the 1 pixel outline inside rc: for the right column the left stroke
  // is centred on 956.5 and covers 956 to 957. On the bare edge it would straddle two pixel
  // columns and blur.
  p.drawPath(Rounded(rc.adjusted(0.5, 0.5, -0.5, -0.5), radius));
  p.restore();
}

// ---- the page --------------------------------------------------------------------

QImage PageBackground(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF whole(0, 0, width, height);
  // One path serves as the cream fill, the clip for the title band and the final edge line, so the
  // three follow the same rounded corners. Change the radius here and all of them change together.
  const QPainterPath shape = Rounded(whole.adjusted(0.5, 0.5, -0.5, -0.5), 8);
  p.fillPath(shape, skin::kCream);

  // The title band: peach, lighter at the top, with a scatter of hearts.
  p.save();
  // The title band is a plain rectangle, and without this clip its square corners would stick out
  // past the page's rounded ones.
  p.setClipPath(shape);
  const QRectF band(0, 0, width, 56);
  QLinearGradient title(band.topLeft(), band.bottomLeft());
  title.setColorAt(0, skin::kPeach.lighter(118));
  title.setColorAt(1, skin::kPeach);
  p.fillRect(band, title);
  // This darker strip covers the band's last row, 55, and the one below it, 56. That still leaves
  // 3 pixels of cream before the cards start at 60.
  p.fillRect(QRectF(0, 55, width, 2), skin::kPeach.darker(108));
  // x and y place a heart, s is its size and a its alpha out of 255, so these are faint at 40 to
  // 60. The positions are absolute and do not spread out with the page's width.
  const struct { qreal x, y, s; int a; } hearts[] = {
      {560, 14, 10, 60}, {880, 44, 8, 50}, {1010, 10, 7, 60}, {250, 48, 7, 45}, {700, 46, 9, 40},
  };
  for (const auto& h : hearts) Heart(p, QPointF(h.x, h.y), h.s, QColor(255, 255, 255, h.a));
  // Drops the clip as well as the pen and brush. If the clip stayed, it would cut off the outer
  // half of the edge line, which is centred on the very same path.
  p.restore();

  // The module card, the right column and the bottom band.
  Card(p, kModuleCard, 12, QColor(0xFF, 0xFD, 0xF8), skin::kCream);
  Card(p, kRightColumn, 12, skin::kCreamDeep.lighter(103), skin::kCreamDeep);
  p.save();
  QLinearGradient cocoa(kBottomBand.topLeft(), kBottomBand.bottomLeft());
  cocoa.setColorAt(0, kCocoa.lighter(112));
  cocoa.setColorAt(1, kCocoa);
  p.setPen(Qt::NoPen);
  p.fillPath(Rounded(kBottomBand, 10), cocoa);
  p.restore();

  // The window's edge.
  p.setPen(QPen(skin::kPeach.darker(118), 1));
  // Without NoBrush, drawPath could fill the shape as well as outline it and hide the page. The
  // edge comes last so that neither the band nor the cream covers it.
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  return image;
}

// The title's bunting, shown over the home page.
QImage Bunting(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  QPainterPath string;
  string.moveTo(4, 6);
  // The control point at y 26 is not on the curve: a quadratic curve passes halfway between it and
  // the ends' level, so the string sags from 6 to 16 at the middle.
  string.quadTo(width / 2.0, 26, width - 4, 6);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  // The string must be drawn before any brush is set, since drawPath would otherwise fill the area
  // between the curve and the straight line joining its ends.
  p.drawPath(string);
  const QColor flags[] = {skin::kGreen, skin::kAmber, QColor(255, 255, 255), skin::kCoral};
  const int count = 9;
  for (int i = 0; i < count; ++i) {
    // The half step keeps the flags off the string's ends: with 9 flags t runs from 1/18 to 17/18,
    // and flag 4 sits exactly at 0.5. pointAtPercent measures along the curve's length, so the
    // spacing is even along the string.
    const qreal t = (i + 0.5) / count;
    const QPointF at = string.pointAtPercent(t);
    QPolygonF flag;
    // at.y() cancels out of the tip's position, so the tips line up at height - 8, whatever the
    // sag. At height 44 they end at y 36: the middle flag, hung at 16, is 20 long, and those
    // nearer the ends are longer.
    flag << at + QPointF(-9, 0) << at + QPointF(9, 0) << at + QPointF(0, height - at.y() - 8);
    p.setPen(Qt::NoPen);
    // The four colours repeat, so with 9 flags the two outermost and the middle one (0, 4 and 8)
    // are all green.
    p.setBrush(flags[i % 4]);
    p.drawPolygon(flag);
  }
  return image;
}

// The layout follows from the height: at 200 by 44 the tile is 36 square, from x 2 to 38, the
// heart gets size 21.6, and the name starts at x 46 with 154 pixels left for it.
QImage Logo(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // A white rounded tile with a peach heart, then the name.
  const QRectF tile(2, 4, height - 8, height - 8);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRoundedRect(tile, 9, 9);
  Heart(p, tile.center() + QPointF(0, 1), tile.width() * 0.6, skin::kPeach);
  p.setPen(Qt::white);
  p.setFont(Font(22, true));
  // The text rectangle takes the full height while the tile is inset by 4 above and below, so both
  // are centred on the same line.
  p.drawText(QRectF(tile.right() + 8, 0, width - tile.right() - 8, height), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("Ovelle 成长日记"));
  return image;
}

// ---- the title's buttons -----------------------------------------------------------

enum class TitleGlyph { Sync, Menu, Minimize, Close };

// Face and glyph are painted in white of varying opacity, so that the button takes its tint from
// whatever lies under it. Only the pressed face, and the Close face under the mouse, use a palette
// colour instead.
QImage TitleButton(int width, int height, State state, TitleGlyph glyph) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF face(1, 1, width - 2, height - 2);
  // The last colour is a fallback: it serves Disabled and any state not named before it. A new
  // state would therefore look disabled until it gets its own branch.
  const QColor fill = state == State::Normal    ? QColor(255, 255, 255, 55)
                      : state == State::Hover   ? QColor(255, 255, 255, 120)
                      : state == State::Pressed ? skin::kPeach.darker(118)
                                                : QColor(255, 255, 255, 30);
  p.setPen(Qt::NoPen);
  // Close overrides the shared colour only under the mouse. When pressed it falls back to the same
  // dark peach as the other buttons.
  p.setBrush(glyph == TitleGlyph::Close && state == State::Hover ? skin::kCoral : fill);
  p.drawRoundedRect(face, 7, 7);
  const QColor ink = state == State::Disabled ? QColor(255, 255, 255, 110) : Qt::white;
  QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QPointF c = face.center();
  switch (glyph) {
    case TitleGlyph::Sync: {
      const QRectF ring(c.x() - 6, c.y() - 6, 12, 12);
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
      // arcs run from 30 to 180 and from 210 to 360 degrees, leaving two opposite gaps of 30
      // degrees.
      p.drawArc(ring, 30 * 16, 150 * 16);
      p.drawArc(ring, 210 * 16, 150 * 16);
      // The two short strokes start beside the arcs' ends, at the right and left of the ring, and
      // lean outwards through the gaps. They are point mirrors of each other, so edit them as a
      // pair.
      p.drawLine(c + QPointF(6, -1), c + QPointF(8, -5));
      p.drawLine(c + QPointF(-6, 1), c + QPointF(-8, 5));
      break;
    }
    case TitleGlyph::Menu:
      // i takes -1, 0 and 1, which gives three bars at 4.5 above, on and 4.5 below the centre.
      for (int i = -1; i <= 1; ++i) p.drawLine(c + QPointF(-6, i * 4.5), c + QPointF(6, i * 4.5));
      break;
    case TitleGlyph::Minimize:
      p.drawLine(c + QPointF(-6, 4), c + QPointF(6, 4));
      break;
    case TitleGlyph::Close:
      p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
      p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
      break;
  }
  return image;
}

// A pill of the title with a white label (guide, settings).
QImage TitlePill(int width, int height, State state, const QString& label) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // A pressed pill moves down by one pixel, from 1..25 to 2..26 at height 26. The label is laid
  // out in the same rectangle and so moves with it.
  const QRectF face = QRectF(1, 1, width - 2, height - 2).translated(0, state == State::Pressed ? 1 : 0);
  const QColor fill = state == State::Normal    ? QColor(255, 255, 255, 50)
                      : state == State::Hover   ? QColor(255, 255, 255, 110)
                      : state == State::Pressed ? skin::kPeach.darker(118)
                                                : QColor(255, 255, 255, 25);
  p.setPen(QPen(QColor(255, 255, 255, state == State::Disabled ? 80 : 170), 1));
  p.setBrush(fill);
  // A corner radius of half the height turns the short sides into half circles, here 12 for a face
  // 24 high.
  p.drawRoundedRect(face, face.height() / 2, face.height() / 2);
  p.setPen(state == State::Disabled ? QColor(255, 255, 255, 120) : Qt::white);
  p.setFont(Font(13, true));
  p.drawText(face, Qt::AlignCenter, label);
  return image;
}

// ---- the right tool bar ---------------------------------------------------------------

// A label of the bar: warm ink on nothing, with a small heart before it.
QImage Label(int width, int height, const QString& text) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  Heart(p, QPointF(7, height / 2.0), 9, skin::kPeach);
  p.setPen(skin::kInk);
  p.setFont(Font(13, false));
  // The text starts at 16 to clear the heart, which has size 9 and is placed at x 7. Both are
  // centred on half the height, so the label can change height without drifting apart.
  p.drawText(QRectF(16, 0, width - 16, height), Qt::AlignVCenter | Qt::AlignLeft, text);
  return image;
}

// The heading of the story tools: a peach ribbon with a white title.
QImage Ribbon(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  QPolygonF ribbon;
  // The points go clockwise from the top left, and the third and last pull the middle of each
  // short side inwards by 10 pixels. At 220 by 30 the notches lie at (210, 15) and (10, 15), and
  // drawPolygon closes the outline.
  ribbon << QPointF(0, 2) << QPointF(width, 2) << QPointF(width - 10, height / 2.0) << QPointF(width, height - 2)
         << QPointF(0, height - 2) << QPointF(10, height / 2.0);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kPeach);
  p.drawPolygon(ribbon);
  p.setPen(Qt::white);
  p.setFont(Font(14, true));
  p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, QStringLiteral("故事播放"));
  return image;
}

// A field that shows a date or a music file: a white rounded box whose
// caption the bar writes over it.
QImage Field(int width, int height, State state, bool music) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF face(1, 1, width - 2, height - 2);
  // Normal has no branch of its own and gets the final white, as would any state not named here.
  // The border below changes only under the mouse, so a pressed field differs by its fill alone.
  const QColor fill = state == State::Disabled ? skin::kGreyFill
                      : state == State::Hover  ? QColor(0xFF, 0xF2, 0xE8)
                      : state == State::Pressed ? QColor(0xFB, 0xE2, 0xD2)
                                                : Qt::white;
  p.setPen(QPen(state == State::Hover ? skin::kPeach : skin::kLine, 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(face, 8, 8);
  // A small sign at the right: a calendar page or a note.
  p.setPen(QPen(skin::kPeach, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The sign hangs from the right edge and keeps its size when the field grows. In a field of 208
  // by 32 its centre is (192, 16), and its leftmost pixel lies about 7 to the left of that.
  const QPointF c(width - 16, height / 2.0);
  if (music) {
    p.setBrush(skin::kPeach);
    // The head is centred 3 to the left with a horizontal radius of 3, so its right side touches x
    // 0, exactly where the stem rises from y 4 to -6.
    p.drawEllipse(c + QPointF(-3, 4), 3, 2.5);
    p.drawLine(c + QPointF(0, 4), c + QPointF(0, -6));
    p.drawLine(c + QPointF(0, -6), c + QPointF(5, -4));
  } else {
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 5, 12, 11), 2, 2);
    p.drawLine(c + QPointF(-6, -1), c + QPointF(6, -1));
  }
  return image;
}

QImage SyncArea(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(skin::kLine, 1));
  p.setBrush(QColor(255, 255, 255, 200));
  // Half the height as radius gives fully round ends, and the half-pixel inset keeps the thin
  // outline sharp and inside the image.
  p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), height / 2.0, height / 2.0);
  return image;
}

QImage Cloud(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  QPainterPath cloud;
  cloud.addEllipse(QRectF(2, height * 0.42, width * 0.45, height * 0.42));
  cloud.addEllipse(QRectF(width * 0.25, height * 0.18, width * 0.5, height * 0.55));
  cloud.addEllipse(QRectF(width * 0.5, height * 0.4, width * 0.46, height * 0.44));
  p.fillPath(cloud.simplified(), skin::kGreen);
  return image;
}

// Down and Up are one arrow mirrored, while Busy has a drawing of its own that returns early.
enum class SyncState { Down, Busy, Up };

QImage SyncMark(int width, int height, SyncState kind) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QPointF c(width / 2.0, height / 2.0);
  p.setPen(QPen(skin::kPeach.darker(110), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Busy has to leave before dir is worked out, because everything that is not Down counts as Up
  // from there on.
  if (kind == SyncState::Busy) {
    p.setPen(Qt::NoPen);
    p.setBrush(skin::kPeach);
    for (int i = -1; i <= 1; ++i) p.drawEllipse(c + QPointF(i * 5, 0), 2, 2);
    return image;
  }
  // y grows downwards in Qt, so 1 points the arrow down. Every y offset is multiplied by dir: for
  // Down the tip is at 5 with barbs back to 1, for Up the tip is at -5 with barbs back to -1.
  const qreal dir = kind == SyncState::Down ? 1 : -1;
  p.drawLine(c + QPointF(0, -5 * dir), c + QPointF(0, 5 * dir));
  p.drawLine(c + QPointF(0, 5 * dir), c + QPointF(-4, 1 * dir));
  p.drawLine(c + QPointF(0, 5 * dir), c + QPointF(4, 1 * dir));
  return image;
}

// ---- the bottom tool bar ------------------------------------------------------------------

QImage SearchBox(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF face(1, 1, width - 2, height - 2);
  p.setPen(QPen(skin::kLine, 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(face, face.height() / 2, face.height() / 2);
  // A magnifier at the left, before the text.
  p.setPen(QPen(skin::kGreyInk, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(16, height / 2.0 - 1), 5, 5);
  // The handle starts 4 right and 4 below the lens's centre, about 5.7 away, just beyond its
  // radius of 5. At height 30 the lens is centred on (16, 14) and the handle runs from (20, 18) to
  // (23, 21).
  p.drawLine(QPointF(20, height / 2.0 + 3), QPointF(23, height / 2.0 + 6));
  return image;
}

// SoundOn and SoundOff share one case in PlayButton, as they differ only in what stands beside the
// speaker.
enum class PlayGlyph { First, Previous, Play, Pause, Next, Last, SoundOn, SoundOff };

// A round play control on the cocoa band.
QImage PlayButton(int width, int height, State state, PlayGlyph glyph) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // The shorter side decides, so the disc stays round in an oblong image: 32 by 28 gives a radius
  // of 13. The spare pixel around it leaves room for the half-pixel drop of a pressed button.
  const qreal r = std::min(width, height) / 2.0 - 1;
  const QPointF c(width / 2.0, height / 2.0 + (state == State::Pressed ? 0.5 : 0));
  const QColor fill = state == State::Normal    ? QColor(255, 255, 255, 60)
                      : state == State::Hover   ? QColor(255, 255, 255, 130)
                      : state == State::Pressed ? skin::kPeach
                                                : QColor(255, 255, 255, 25);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(c, r, r);
  const QColor ink = state == State::Disabled ? QColor(255, 255, 255, 90) : Qt::white;
  p.setBrush(ink);
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Half the height of the glyphs that scale with the disc: 5.85 for a radius of 13 and 6.75 for
  // 15. The speaker and the pause bars' distance from the centre are fixed pixels instead.
  const qreal s = r * 0.45;
  // at is the anchor, not the middle of the bounding box: the base lies 0.6 of size behind it and
  // the tip 0.8 in front, and right = false mirrors both. The outline is switched off so that the
  // 2 pixel pen does not fatten the shape, then put back because First and Last draw a bar
  // straight afterwards.
  auto triangle = [&](QPointF at, qreal size, bool right) {
    QPolygonF tri;
    const qreal d = right ? 1 : -1;
    tri << at + QPointF(-size * 0.6 * d, -size) << at + QPointF(-size * 0.6 * d, size) << at + QPointF(size * 0.8 * d, 0);
    p.setPen(Qt::NoPen);
    p.drawPolygon(tri);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  };
  switch (glyph) {
    // With the 36 by 32 image, size is 6.75 * 1.2 = 8.1, so the triangle reaches from about 3.9
    // left of the centre to 7.5 right of it, well inside the disc's 15.
    case PlayGlyph::Play: triangle(c + QPointF(1, 0), s * 1.2, true); break;
    case PlayGlyph::Pause:
      p.drawLine(c + QPointF(-3, -s), c + QPointF(-3, s));
      p.drawLine(c + QPointF(3, -s), c + QPointF(3, s));
      break;
    // The anchors -3 and 4 mirror Next's -4 and 3, so the two pictures are exact reflections. With
    // s at 5.85 the pair spans about -7.7 to 7.5.
    case PlayGlyph::Previous: triangle(c + QPointF(-3, 0), s, false); triangle(c + QPointF(4, 0), s, false); break;
    case PlayGlyph::Next: triangle(c + QPointF(-4, 0), s, true); triangle(c + QPointF(3, 0), s, true); break;
    case PlayGlyph::First:
      triangle(c + QPointF(2, 0), s, false);
      // The bar stands one pixel beyond s on the side the triangle points to. At s 5.85 that is x
      // -6.85, against a tip at 2 - 4.68 = -2.68, so the two stay apart.
      p.drawLine(c + QPointF(-s - 1, -s), c + QPointF(-s - 1, s));
      break;
    case PlayGlyph::Last:
      triangle(c + QPointF(-2, 0), s, true);
      p.drawLine(c + QPointF(s + 1, -s), c + QPointF(s + 1, s));
      break;
    case PlayGlyph::SoundOn:
    case PlayGlyph::SoundOff: {
      QPolygonF speaker;
      // The first two and last two points form the narrow box at the back, the middle two the tall
      // edge of the cone at x 0. What follows is therefore drawn to the right of the centre.
      speaker << c + QPointF(-7, -2.5) << c + QPointF(-4, -2.5) << c + QPointF(0, -6) << c + QPointF(0, 6)
              << c + QPointF(-4, 2.5) << c + QPointF(-7, 2.5);
      p.setPen(Qt::NoPen);
      p.drawPolygon(speaker);
      p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      if (glyph == PlayGlyph::SoundOn) {
        // Each arc spans 90 degrees centred on three o'clock. The first circle has radius 5 around
        // x 1 and the second radius 8 around x 2, so they reach 6 and 10 to the right, still
        // inside the disc of radius 11 that a 28 by 24 button has.
        p.drawArc(QRectF(c.x() - 4, c.y() - 5, 10, 10), -45 * 16, 90 * 16);
        p.drawArc(QRectF(c.x() - 6, c.y() - 8, 16, 16), -45 * 16, 90 * 16);
      } else {
        p.drawLine(c + QPointF(3, -3), c + QPointF(8, 3));
        p.drawLine(c + QPointF(8, -3), c + QPointF(3, 3));
      }
      break;
    }
  }
  return image;
}

// A row ties file names to a size and the function that paints them. The lambdas bring painters
// with an extra argument, such as a glyph or label, to the common form of width, height and state,
// and those for stateless pictures ignore the state. Several painters use fixed pixel offsets, so
// after changing a size check that the drawing still fits it.
const skin::Painted kRows[] = {
    // The page.
    {{"MainPage\\MainBk.png"}, kPageWidth, kPageHeight, &PageBackground},
    {{"MainPage\\HomeBunting.png"}, 280, 44, &Bunting},
    {{"MainPage\\Logo.png"}, 200, 44, &Logo},
    {{SKIN_STATES("MainPage", "BtnSync")}, 30, 26, [](int w, int h, State s) { return TitleButton(w, h, s, TitleGlyph::Sync); }},
    {{SKIN_STATES("MainPage", "BtnMenu")}, 30, 26, [](int w, int h, State s) { return TitleButton(w, h, s, TitleGlyph::Menu); }},
    {{SKIN_STATES("MainPage", "BtnMin")}, 30, 26, [](int w, int h, State s) { return TitleButton(w, h, s, TitleGlyph::Minimize); }},
    {{SKIN_STATES("MainPage", "BtnClose")}, 30, 26, [](int w, int h, State s) { return TitleButton(w, h, s, TitleGlyph::Close); }},
    {{SKIN_STATES("MainPage", "BtnGuide")}, 76, 26, [](int w, int h, State s) { return TitlePill(w, h, s, QStringLiteral("新手引导")); }},
    {{SKIN_STATES("MainPage", "BtnSetting")}, 76, 26, [](int w, int h, State s) { return TitlePill(w, h, s, QStringLiteral("设置")); }},

    // The right tool bar.
    {{SKIN_STATES("RightBar", "Home")}, 208, 36, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("返回首页"), Tone::Cream, s); }},
    {{SKIN_STATES("RightBar", "NewDiary")}, 208, 36, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("写日记"), Tone::Peach, s); }},
    {{SKIN_STATES("RightBar", "Play")}, 208, 40, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("播放故事"), Tone::Green, s); }},
    {{SKIN_STATES("RightBar", "Video")}, 208, 36, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("导入视频"), Tone::Green, s); }},
    {{SKIN_STATES("RightBar", "Sync")}, 44, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("同步"), Tone::Green, s); }},
    {{SKIN_STATES("RightBar", "Date")}, 208, 32, [](int w, int h, State s) { return Field(w, h, s, false); }},
    {{SKIN_STATES("RightBar", "Music")}, 208, 32, [](int w, int h, State s) { return Field(w, h, s, true); }},
    {{SKIN_STATES("RightBar", "ViewGrowth")}, 208, 36, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("生长曲线"), Tone::Cream, s); }},
    {{SKIN_STATES("RightBar", "ViewVaccine")}, 208, 36, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("疫苗接种"), Tone::Cream, s); }},
    {{SKIN_STATES("RightBar", "ViewMore")}, 208, 36, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("更多视图"), Tone::Cream, s); }},
    {{"RightBar\\StoryTitle.png"}, 220, 30, &Ribbon},
    {{"RightBar\\RangeLabel.png"}, 208, 20, [](int w, int h, State) { return Label(w, h, QStringLiteral("故事的时间范围")); }},
    {{"RightBar\\DelayLabel.png"}, 208, 22, [](int w, int h, State) { return Label(w, h, QStringLiteral("每页停留的秒数")); }},
    {{"RightBar\\Reserved.png"}, 8, 8, [](int w, int h, State) { return skin::NewImage(w, h); }},
    {{"RightBar\\SyncArea.png"}, 228, 36, &SyncArea},
    {{"RightBar\\SyncCloud.png"}, 24, 24, &Cloud},
    {{"RightBar\\SyncDown.png"}, 16, 16, [](int w, int h, State) { return SyncMark(w, h, SyncState::Down); }},
    {{"RightBar\\SyncBusy.png"}, 16, 16, [](int w, int h, State) { return SyncMark(w, h, SyncState::Busy); }},
    {{"RightBar\\SyncUp.png"}, 16, 16, [](int w, int h, State) { return SyncMark(w, h, SyncState::Up); }},
    // The slide-delay slider's thumb, named by the bar itself.
    {{"ToolBarWnd\\sldThumbnail.png"}, 16, 16, [](int w, int, State) { return skin::SliderThumb(w, State::Normal); }},

    // The bottom tool bar.
    {{"BottomBar\\SearchBox.png"}, 345, 30, &SearchBox},
    {{SKIN_STATES("BottomBar", "Search")}, 64, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("搜索"), Tone::Peach, s); }},
    {{SKIN_STATES("BottomBar", "Month")}, 80, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("本月日记"), Tone::Cream, s); }},
    {{SKIN_STATES("BottomBar", "All")}, 80, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("全部日记"), Tone::Cream, s); }},
    {{SKIN_STATES("BottomBar", "PageMenu")}, 80, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("页面"), Tone::Cream, s); }},
    {{SKIN_STATES("BottomBar", "Undo")}, 64, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("撤销"), Tone::Cream, s); }},
    {{SKIN_STATES("BottomBar", "Redo")}, 64, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("重做"), Tone::Cream, s); }},
    {{SKIN_STATES("BottomBar", "Save")}, 64, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("保存"), Tone::Peach, s); }},
    {{SKIN_STATES("BottomBar", "DiaryInfo")}, 88, 28, [](int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("日记信息"), Tone::Cream, s); }},
    {{SKIN_STATES("BottomBar", "First")}, 32, 28, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::First); }},
    {{SKIN_STATES("BottomBar", "Previous")}, 32, 28, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::Previous); }},
    {{SKIN_STATES("BottomBar", "Play")}, 36, 32, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::Play); }},
    {{SKIN_STATES("BottomBar", "Pause")}, 36, 32, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::Pause); }},
    {{SKIN_STATES("BottomBar", "Next")}, 32, 28, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::Next); }},
    {{SKIN_STATES("BottomBar", "Last")}, 32, 28, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::Last); }},
    {{SKIN_STATES("BottomBar", "SoundOff")}, 28, 24, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::SoundOff); }},
    {{SKIN_STATES("BottomBar", "SoundOn")}, 28, 24, [](int w, int h, State s) { return PlayButton(w, h, s, PlayGlyph::SoundOn); }},
};

// The painters above are reached only through this table, so it has to be defined before this
// line, and a new picture needs a row in it.
SKIN_PICTURES(mainpage_pictures::kRows);

}  // namespace mainpage_pictures
