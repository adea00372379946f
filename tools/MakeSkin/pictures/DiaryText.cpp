// Pictures of the diary editor's floating windows: the text editor (its close
// button, its two tabs, the style, colour and direction buttons, the slider
// parts its panels and the transparency pop-up share), the transparency
// pop-up's card, and the photo tool bar with its nine buttons.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "../Painted.h"

using namespace skin;

namespace diarytext_pictures {

// The colour of a glyph on a small button in a state.
QColor GlyphInk(State s) { return s == State::Disabled ? kGreyInk : kInk; }

// A small rounded button face: clear when normal (the panel shows through
// with a soft rim), peach under the mouse and pressed, grey when disabled.
void IconFace(QPainter& p, int w, int h, State s) {
  const QRectF face(0.5, 0.5, w - 1, h - 1);
  // Hover is the paler of the two peach looks, at 135 percent lightness against 108, so a button
  // seems to fill up with colour as it is pressed. The last branch takes the one look left,
  // Disabled.
  QColor fill = s == State::Normal    ? QColor(0xFF, 0xFF, 0xFF, 200)
                : s == State::Hover   ? kPeach.lighter(135)
                : s == State::Pressed ? kPeach.lighter(108)
                                      : kGreyFill;
  // The rim is the fill darkened, so it follows the state by itself. Normal takes the line colour
  // instead, because darkening translucent white would only give a neutral grey.
  p.setPen(QPen(s == State::Normal ? kLine : fill.darker(112), 1));
  p.setBrush(fill);
  p.drawRoundedRect(face, 4, 4);
  // The painter goes back to the caller with no pen but with the face's brush still set. A caller
  // must set a pen before it draws lines or text, and must reset the brush before it draws a shape
  // meant to be hollow.
  p.setPen(Qt::NoPen);
}

// A face with a letter on it (bold, italic, underline).
QImage LetterButton(int w, int h, State s, const QString& letter, bool bold, bool italic, bool underline) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  IconFace(p, w, h, s);
  // The family is only a request: where DejaVu Serif is not installed, Qt picks a substitute and
  // the letters come out differently.
  QFont font(QStringLiteral("DejaVu Serif"));
  // A pixel size keeps the letter independent of the screen's resolution; a face 22 high gets a 15
  // pixel letter.
  font.setPixelSize(h - 7);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  p.setFont(font);
  p.setPen(GlyphInk(s));
  // The box starts one pixel above the picture, so the letter is centred at 10 rather than 11 on a
  // face 22 high.
  p.drawText(QRectF(0, -1, w, h), Qt::AlignCenter, letter);
  return image;
}

// A face with a small palette: a rounded blob with four dots of colour.
QImage ColourButton(int w, int h, State s) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  IconFace(p, w, h, s);
  const QPointF c(w / 2.0, h / 2.0);
  p.setBrush(s == State::Disabled ? kGreyFill.lighter(108) : kCream);
  p.setPen(QPen(GlyphInk(s), 1.2));
  p.drawEllipse(c, w * 0.34, h * 0.32);
  p.setPen(Qt::NoPen);
  const QColor dots[] = {kCoral, kAmber, kGreen, QColor(0x7F, 0xA8, 0xD8)};
  // These offsets are in pixels and do not scale with the face. At 22 x 21 the blob's radii are
  // about 7.5 and 6.7, and the outermost dots reach 5.8 from the centre along an axis, so they
  // stay inside it.
  const QPointF at[] = {{-3.5, -2.5}, {1, -4}, {4, -0.5}, {-1.5, 2.5}};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(s == State::Disabled ? kGreyInk : dots[i]);
    p.drawEllipse(c + at[i], 1.8, 1.8);
  }
  return image;
}

// The direction buttons: lines of text across or down.
QImage RangeButton(int w, int h, State s, bool vertical) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  IconFace(p, w, h, s);
  p.setPen(QPen(GlyphInk(s), 2, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    if (vertical) {
      // On the 40 x 24 button the columns stand at x = 14, 20 and 26 and run from y = 6 to 18; the
      // rightmost stops at 13, like an unfinished line of text.
      const qreal x = w / 2.0 + (i - 1) * 6;
      p.drawLine(QPointF(x, 6), QPointF(x, h - 6 - (i == 2 ? 5 : 0)));
    } else {
      // The rows lie at y = 7, 12 and 17 and run from x = 10 to 30, the lowest only to 22.
      const qreal y = h / 2.0 + (i - 1) * 5;
      p.drawLine(QPointF(10, y), QPointF(w - 10 - (i == 2 ? 8 : 0), y));
    }
  }
  // An arrow telling the direction of writing.
  p.setPen(QPen(s == State::Disabled ? kGreyInk : kPeach.darker(115), 1.6, Qt::SolidLine, Qt::RoundCap));
  if (vertical) {
    p.drawLine(QPointF(w - 7, 7), QPointF(w - 7, h - 7));
    p.drawLine(QPointF(w - 9.5, h - 9.5), QPointF(w - 7, h - 7));
    p.drawLine(QPointF(w - 4.5, h - 9.5), QPointF(w - 7, h - 7));
  } else {
    // This shaft runs below the rows, at y = 20 on a face 24 high, and gets only the upper barb,
    // since there is little room between it and the bottom rim.
    p.drawLine(QPointF(7, h - 4), QPointF(w - 7, h - 4));
    p.drawLine(QPointF(w - 9.5, h - 6.5), QPointF(w - 7, h - 4));
  }
  return image;
}

// A tab of the text editor: a rounded top tab with its label; the selected
// tab (shown as the disabled state) is peach, the others cream.
QImage TabButton(int w, int h, State s, const QString& label) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QPainterPath tab;
  // The shape reaches past the bottom of the picture so that its lower corners fall outside. At h
  // = 29 it ends at 37.5 and those corners begin to bend at 30.5, so the visible sides run
  // straight down.
  const QRectF rc(0.5, 2.5, w - 1, h + 6);
  tab.addRoundedRect(rc, 7, 7);
  QPainterPath clip;
  clip.addRect(0, 0, w, h);
  // Intersecting cuts the path itself, not just the painting, so the outline also closes along the
  // bottom edge, where half of the pen's width is still inside the picture.
  tab = tab.intersected(clip);
  QColor fill = s == State::Disabled ? kPeach.lighter(108)
                : s == State::Hover  ? kCreamDeep.darker(102)
                : s == State::Pressed ? kCreamDeep.darker(106)
                                      : kCreamDeep;
  p.setPen(QPen(s == State::Disabled ? kPeach.darker(108) : kLine, 1));
  p.setBrush(fill);
  p.drawPath(tab);
  p.setFont(Font(12, s == State::Disabled));
  p.setPen(s == State::Disabled ? QColor(Qt::white) : kInk);
  // The label's box leaves out the top three pixels, because the tab itself starts at 2.5; this
  // centres the text on the tab and not on the picture.
  p.drawText(QRectF(0, 3, w, h - 3), Qt::AlignCenter, label);
  return image;
}

// The transparency pop-up's card: cream with a peach rim.
QImage TransCard(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(0.5, 0.5, w - 1, h - 1);
  // Both ends share the same x, so the shade changes only from top to bottom.
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0, kCream.lighter(102));
  body.setColorAt(1, kCreamDeep);
  p.setPen(QPen(kPeach, 1));
  p.setBrush(body);
  p.drawRoundedRect(card, 8, 8);
  return image;
}

// The photo tool bar: a cream band with a soft rim and a stitched hem.
QImage BarBackground(int w, int h, State) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF band(0.5, 0.5, w - 1, h - 1);
  QLinearGradient body(band.topLeft(), band.bottomLeft());
  body.setColorAt(0, kCream.lighter(102));
  body.setColorAt(1, kCreamDeep);
  p.setPen(QPen(kPeach.lighter(110), 1));
  p.setBrush(body);
  p.drawRoundedRect(band, 9, 9);
  // The ten pixel inset keeps the stitches on the straight part of the hem, past the corners of
  // radius 9. At h = 36 they run at 33.5, two pixels above the rim.
  Stitches(p, QPointF(10, h - 2.5), QPointF(w - 10, h - 2.5), kPeach.lighter(125));
  return image;
}

// BAR_BUTTON pastes these names after BarGlyph::, so a new glyph needs an enumerator here, a case
// in BarButton and a line in the table.
enum class BarGlyph { Rotate, HFlip, VFlip, ZoomIn, ZoomOut, Effect, Trans, Crop, Delete };

// One button of the photo tool bar: the face and its glyph.
QImage BarButton(int w, int h, State s, BarGlyph glyph) {
  QImage image = NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  IconFace(p, w, h, s);
  const QColor ink = GlyphInk(s);
  const QColor accent = s == State::Disabled ? kGreyInk : kPeach.darker(112);
  // The glyphs below are drawn in fixed pixels around this point and reach about 10 from it, which
  // suits the 28 x 28 face; they do not grow or shrink with w and h.
  const QPointF c(w / 2.0, h / 2.0);
  QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  // IconFace leaves its fill as the brush; without this reset the magnifier's lens would be
  // painted over with the face colour once more.
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case BarGlyph::Rotate: {
      const QRectF ring(c.x() - 7, c.y() - 7, 14, 14);
      // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
      // starts at twelve and runs 270 degrees clockwise to nine, leaving the upper left quarter
      // open.
      p.drawArc(ring, 90 * 16, -270 * 16);
      QPainterPath head;
      // The head sits on the top of the ring with its tip to the right, so it points clockwise.
      head.moveTo(c.x() - 1, c.y() - 10.5);
      head.lineTo(c.x() + 3.5, c.y() - 7);
      head.lineTo(c.x() - 1, c.y() - 3.5);
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      head.closeSubpath();
      p.drawPath(head);
      break;
    }
    case BarGlyph::HFlip:
    case BarGlyph::VFlip: {
      p.save();
      // With the origin at the centre, one drawing serves both flips: a quarter turn lays the
      // mirror line flat and brings the solid left triangle to the top.
      p.translate(c);
      if (glyph == BarGlyph::VFlip) p.rotate(90);
      p.setPen(QPen(accent, 1.4, Qt::DashLine));
      p.drawLine(QPointF(0, -9), QPointF(0, 9));
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      QPolygonF left({QPointF(-2.5, -7), QPointF(-2.5, 7), QPointF(-9.5, 7)});
      p.drawPolygon(left);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The same triangle with each x negated, hollow to read as the reflection of the solid one.
      QPolygonF right({QPointF(2.5, -7), QPointF(2.5, 7), QPointF(9.5, 7)});
      p.drawPolygon(right);
      p.restore();
      break;
    }
    case BarGlyph::ZoomIn:
    case BarGlyph::ZoomOut: {
      // The lens is moved up and left to make room for the handle, so that the magnifier as a
      // whole stays roughly centred.
      const QPointF lens(c.x() - 2, c.y() - 2);
      p.drawEllipse(lens, 6.5, 6.5);
      p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(lens + QPointF(5, 5), lens + QPointF(10, 10));
      p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(lens + QPointF(-3.5, 0), lens + QPointF(3.5, 0));
      // The minus bar is common to both zooms; this upright stroke turns it into a plus.
      if (glyph == BarGlyph::ZoomIn) p.drawLine(lens + QPointF(0, -3.5), lens + QPointF(0, 3.5));
      break;
    }
    case BarGlyph::Effect: {
      p.setPen(Qt::NoPen);
      Star(p, c + QPointF(-1.5, 1.5), 8, s == State::Disabled ? kGreyInk : kAmber);
      Star(p, c + QPointF(7, -6.5), 3.5, accent);
      break;
    }
    case BarGlyph::Trans: {
      // A disc half solid and half checkered.
      const QRectF disc(c.x() - 8, c.y() - 8, 16, 16);
      QPainterPath circle;
      circle.addEllipse(disc);
      p.save();
      // The clip trims the square fills below to the disc. It must be gone before the rim is
      // drawn, or the outer half of the rim's pen would be cut away, hence the save and restore
      // around it.
      p.setClipPath(circle);
      p.fillRect(QRectF(disc.left(), disc.top(), 8, 16), ink);
      // Four rows of two 4 pixel squares fill the right half, 8 x 16. Squares with an even row
      // plus column are grey, so the first row reads grey, white.
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
          p.fillRect(QRectF(c.x() + col * 4, disc.top() + row * 4, 4, 4),
                     (row + col) % 2 ? QColor(Qt::white) : kGreyFill);
      p.restore();
      p.setPen(QPen(ink, 1.5));
      p.drawEllipse(disc);
      break;
    }
    case BarGlyph::Crop: {
      // Two L-shaped strokes overlap to frame a 10 x 10 square, each arm running 5 pixels beyond
      // it like a cropping tool.
      p.drawLine(QPointF(c.x() - 5, c.y() - 10), QPointF(c.x() - 5, c.y() + 5));
      p.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() + 10, c.y() + 5));
      p.drawLine(QPointF(c.x() - 10, c.y() - 5), QPointF(c.x() + 5, c.y() - 5));
      p.drawLine(QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 10));
      p.setPen(QPen(accent, 1.5));
      p.drawLine(QPointF(c.x() - 8, c.y() + 8), QPointF(c.x() + 8, c.y() - 8));
      break;
    }
    case BarGlyph::Delete: {
      p.drawLine(QPointF(c.x() - 8, c.y() - 6), QPointF(c.x() + 8, c.y() - 6));
      p.drawLine(QPointF(c.x() - 3, c.y() - 9), QPointF(c.x() + 3, c.y() - 9));
      QPainterPath bin;
      // The path is left open at the top: the fill closes it anyway, but the outline draws only
      // the two walls and the floor, so there is a gap below the lid.
      bin.moveTo(c.x() - 6, c.y() - 4);
      bin.lineTo(c.x() - 4.5, c.y() + 9);
      bin.lineTo(c.x() + 4.5, c.y() + 9);
      bin.lineTo(c.x() + 6, c.y() - 4);
      p.setBrush(s == State::Disabled ? kGreyFill : kCoral.lighter(140));
      p.drawPath(bin);
      p.setPen(QPen(s == State::Disabled ? kGreyInk : kCoral.darker(110), 1.3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(c.x() - 2, c.y() - 1), QPointF(c.x() - 2, c.y() + 6));
      p.drawLine(QPointF(c.x() + 2, c.y() - 1), QPointF(c.x() + 2, c.y() + 6));
      break;
    }
  }
  return image;
}

// The glyph is written into each lambda as a constant, so nothing has to be captured; name goes
// only into the picture names.
#define BAR_BUTTON(name, glyph)                                                         \
  {{SKIN_STATES("ImgEditWnd", name)}, 28, 28, [](int w, int h, State s) {              \
     return BarButton(w, h, s, BarGlyph::glyph);                                        \
   }}

// Each entry gives the picture names, the width and height, and the painter. Check the painter
// before changing a size: RangeButton and BarButton place much of their drawing by fixed pixels,
// so a smaller face could cut it off.
const skin::Painted kDiaryTextPictures[] = {
    {{"DiaryPage\\TextSilderThumb.png"}, 14, 14,
     [](int w, int, State) { return SliderThumb(w, State::Normal); }},
    {{"DiaryPage\\TextSilderChannel.png"}, 60, 6,
     [](int w, int h, State) { return SliderChannel(w, h, false); }},
    {{"DiaryPage\\TransDlgBkImg.png"}, 180, 30, TransCard},
    {{SKIN_STATES("DiaryPage", "TextView_Close")}, 20, 19,
     [](int w, int h, State s) { return GlyphButton(w, h, Glyph::Close, s); }},
    {{SKIN_STATES("DiaryPage", "TextView_NorSet")}, 70, 29,
     [](int w, int h, State s) { return TabButton(w, h, s, QStringLiteral("常规")); }},
    {{SKIN_STATES("DiaryPage", "TextView_AdvSet")}, 70, 29,
     [](int w, int h, State s) { return TabButton(w, h, s, QStringLiteral("高级")); }},
    {{SKIN_STATES("DiaryPage", "Text_Bold")}, 22, 22,
     [](int w, int h, State s) { return LetterButton(w, h, s, QStringLiteral("B"), true, false, false); }},
    {{SKIN_STATES("DiaryPage", "Text_Italic")}, 22, 22,
     [](int w, int h, State s) { return LetterButton(w, h, s, QStringLiteral("I"), false, true, false); }},
    {{SKIN_STATES("DiaryPage", "Text_Underline")}, 22, 22,
     [](int w, int h, State s) { return LetterButton(w, h, s, QStringLiteral("U"), false, false, true); }},
    {{SKIN_STATES("DiaryPage", "Text_Color")}, 22, 21, ColourButton},
    {{SKIN_STATES("DiaryPage", "Text_HRange")}, 40, 24,
     [](int w, int h, State s) { return RangeButton(w, h, s, false); }},
    {{SKIN_STATES("DiaryPage", "Text_VRange")}, 40, 24,
     [](int w, int h, State s) { return RangeButton(w, h, s, true); }},
    {{"ImgEditWnd\\Bk.png"}, 282, 36, BarBackground},
    BAR_BUTTON("Rotate", Rotate),
    BAR_BUTTON("HFlip", HFlip),
    BAR_BUTTON("VFlip", VFlip),
    BAR_BUTTON("ZoomIn", ZoomIn),
    BAR_BUTTON("ZoomOut", ZoomOut),
    BAR_BUTTON("Effect", Effect),
    BAR_BUTTON("Trans", Trans),
    BAR_BUTTON("Crop", Crop),
    BAR_BUTTON("Delete", Delete),
};

SKIN_PICTURES(diarytext_pictures::kDiaryTextPictures);

#undef BAR_BUTTON

}  // namespace diarytext_pictures
