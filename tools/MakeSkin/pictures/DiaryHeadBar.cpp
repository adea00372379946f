// The diary info dialog's head bar: its card with the labels and the boxes
// of the fields, the keep heart, the date pill, OK and Cancel, the pop-up
// card under the weather and mood icons, and the six weather and six mood
// icons of the installation (Res\Weather, Res\Mood), in the order of their
// tips: sunny, cloudy, overcast, rain, snow, wind; happy, calm, sad, angry,
// surprised, sleepy.
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

#include "../Painted.h"

namespace diaryheadbar_pictures {

using skin::Font;
using skin::Rounded;
using skin::Smooth;
using skin::State;

// The text is decoded as UTF-8 and centred vertically, so a label rectangle as tall as its field
// lines up with it: the title's label spans y 54 to 84 and its box 54.5 to 84.5. The pen is left
// on the ink colour, so the next piece has to set its own.
void Label(QPainter& p, const QRectF& rc, const char* text) {
  p.setPen(skin::kInk);
  p.setFont(Font(14, false));
  p.drawText(rc, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(text));
}

// Callers pass edges ending in .5 so that the one-pixel pen, centred on the edge, covers whole
// pixels instead of smearing over two.
void FieldBox(QPainter& p, const QRectF& rc) {
  p.fillPath(Rounded(rc, 5), Qt::white);
  p.setPen(QPen(skin::kLine, 1.0));
  p.drawPath(Rounded(rc, 5));
}

// A dotted frame round an icon's place, with a small drop mark beside it.
void IconPlace(QPainter& p, const QRectF& rc) {
  QPen pen(skin::kLine, 1.0, Qt::DashLine);
  p.setPen(pen);
  // drawPath fills as well as strokes, so the brush is cleared to leave the icon's place showing
  // the card.
  p.setBrush(Qt::NoBrush);
  p.drawPath(Rounded(rc, 6));
  QPainterPath mark;
  // The drop mark hangs on the frame, not on the card. For the weather frame, x 67.5 to 105.5 and
  // y 95.5 to 133.5, it runs from x 111.5 to 119.5 with its tip at (115.5, 117.5).
  const qreal x = rc.right() + 6, y = rc.center().y() - 2;
  mark.moveTo(x, y);
  mark.lineTo(x + 8, y);
  mark.lineTo(x + 4, y + 5);
  mark.closeSubpath();
  p.fillPath(mark, skin::kPeach);
}

// The card: cream with a peach rim, a deeper band with the heading, the
// labels beside the white boxes of the title and the hint, and a row of
// stitches over the buttons.
QImage Card(int w, int h, State) {
  // The picture starts filled with cream, so the card is opaque to its square corners. The rows
  // below stand at fixed coordinates meant for 400 x 250; w and h stretch only the band, the
  // stitches and the rim.
  QImage image = skin::NewImage(w, h, skin::kCream);
  QPainter p(&image);
  Smooth(p);
  p.fillRect(QRectF(0, 0, w, 44), skin::kCreamDeep);
  skin::Stitches(p, QPointF(8, 44), QPointF(w - 8, 44), skin::kPeach);
  p.setPen(skin::kInk);
  p.setFont(Font(15, true));
  p.drawText(QRectF(46, 0, 150, 44), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("日记信息"));
  Label(p, QRectF(22, 54, 44, 30), "标题");
  FieldBox(p, QRectF(64.5, 54.5, 316, 30));
  Label(p, QRectF(22, 99, 44, 30), "天气");
  IconPlace(p, QRectF(67.5, 95.5, 38, 38));
  Label(p, QRectF(202, 99, 44, 30), "心情");
  IconPlace(p, QRectF(247.5, 95.5, 38, 38));
  Label(p, QRectF(22, 140, 44, 30), "备注");
  FieldBox(p, QRectF(64.5, 140.5, 316, 62));
  skin::Stitches(p, QPointF(14, 206), QPointF(w - 14, 206), skin::kGreen);
  p.setPen(QPen(skin::kPeach, 1.6));
  // Without this a brush still set would flood the whole card, since drawRect fills too. The rim
  // comes last to lie over the band's ends, and its 0.8 inset is half the pen, so its outer edge
  // meets the picture's edge.
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.8, 0.8, w - 1.6, h - 1.6));
  return image;
}

// The keep mark: a heart, outlined until pressed (and checked), then filled.
QImage Keep(int w, int h, State state) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  // At 24 x 22 the centre is (12, 12) and r is 6.875. As HeartPath takes a third of the height,
  // the heart is about 20 pixels tall and nearly fills the picture.
  const QPainterPath heart = skin::HeartPath(QPointF(w / 2.0, h / 2.0 + 1), h / 3.2);
  QColor rim = state == State::Disabled ? skin::kGreyInk : skin::kPeach;
  // At most one of these fills applies. In the normal state none does, and the heart's inside
  // keeps alpha 0.
  if (state == State::Pressed) p.fillPath(heart, skin::kPeach);
  if (state == State::Hover) p.fillPath(heart, QColor(0xFF, 0xE2, 0xCF));
  if (state == State::Disabled) p.fillPath(heart, skin::kGreyFill);
  // darker(100) returns the colour unchanged, so only the pressed rim is deepened.
  p.setPen(QPen(rim.darker(state == State::Pressed ? 115 : 100), 1.6));
  p.drawPath(heart);
  return image;
}

// The date pill: white with a peach rim and a drop mark at its right end;
// the button writes the date over it.
QImage DatePill(int w, int h, State state) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF pill(0.5, 0.5, w - 1, h - 1);
  QColor fill = Qt::white;
  if (state == State::Hover) fill = QColor(0xFF, 0xF1, 0xE6);
  if (state == State::Pressed) fill = QColor(0xFF, 0xDF, 0xC8);
  if (state == State::Disabled) fill = skin::kGreyFill;
  p.fillPath(Rounded(pill, h / 2.0), fill);
  p.setPen(QPen(state == State::Disabled ? skin::kGreyInk : skin::kPeach, 1.2));
  p.drawPath(Rounded(pill, h / 2.0));
  QPainterPath mark;
  // The mark keeps its distance from the right end at any width: at 140 x 28 it spans x 120 to 129
  // and points down to y 17.
  const qreal x = w - 20, y = h / 2.0 - 2;
  mark.moveTo(x, y);
  mark.lineTo(x + 9, y);
  mark.lineTo(x + 4.5, y + 5);
  mark.closeSubpath();
  p.fillPath(mark, state == State::Disabled ? skin::kGreyInk : skin::kPeach);
  return image;
}

// The backdrop is the cream that Card is filled with, so the corners outside the rounding blend
// into the card. Change both together, here and in Cancel.
QImage Ok(int w, int h, State state) {
  return skin::TextButton(w, h, QString::fromUtf8("确定"), skin::Tone::Peach, state, skin::kCream);
}
QImage Cancel(int w, int h, State state) {
  return skin::TextButton(w, h, QString::fromUtf8("取消"), skin::Tone::Cream, state, skin::kCream);
}

// The pop-up under an icon: a rounded cream card with a peach rim whose
// small point at the top shows at the icon above it (28 pixels right of the
// card's left edge plus half the icon); the six icons lie in its body.
QImage PopupCard(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  // The body starts at y 10.5 to leave room for the point above it.
  const QRectF body(1.5, 10.5, w - 3, h - 12);
  QPainterPath shape = Rounded(body, 9);
  QPainterPath point;
  // The point stays at x 36 to 52 whatever the width. Its base at y 11 dips half a pixel into the
  // body, so that united makes one outline and the rim draws no line across the point's foot.
  point.moveTo(36, 11);
  point.lineTo(44, 1.5);
  point.lineTo(52, 11);
  point.closeSubpath();
  shape = shape.united(point);
  p.fillPath(shape, skin::kCream);
  p.setPen(QPen(skin::kPeach, 1.4));
  p.drawPath(shape);
  return image;
}

// ---- weather icons -------------------------------------------------------------

const QColor kSun(0xF7, 0xB7, 0x3C);
const QColor kCloud(0xFF, 0xFF, 0xFF);
const QColor kCloudGrey(0xB9, 0xB3, 0xAE);
// The tear in Mood writes these same numbers out itself, so a change here does not reach it.
const QColor kWater(0x6F, 0xB1, 0xE3);

// Eight rays stand 45 degrees apart, from 3 to 7 pixels outside the disc. These gaps do not scale
// with r: a radius of 9 reaches 16 pixels from the centre. The pen is left off and the brush on
// the sun's colour.
void Sun(QPainter& p, QPointF c, qreal r) {
  p.setPen(QPen(kSun, 2.2, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 8; ++i) {
    const qreal a = i * M_PI / 4;
    p.drawLine(QPointF(c.x() + std::cos(a) * (r + 3), c.y() + std::sin(a) * (r + 3)),
               QPointF(c.x() + std::cos(a) * (r + 7), c.y() + std::sin(a) * (r + 7)));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kSun);
  p.drawEllipse(c, r, r);
}

void Cloud(QPainter& p, QRectF rc, QColor fill) {
  QPainterPath cloud;
  cloud.addRoundedRect(QRectF(rc.left(), rc.top() + rc.height() * 0.45, rc.width(), rc.height() * 0.55),
                       rc.height() * 0.27, rc.height() * 0.27);
  cloud.addEllipse(QRectF(rc.left() + rc.width() * 0.15, rc.top() + rc.height() * 0.2, rc.width() * 0.4,
                          rc.height() * 0.6));
  cloud.addEllipse(QRectF(rc.left() + rc.width() * 0.38, rc.top(), rc.width() * 0.5, rc.height() * 0.8));
  // The base and the two puffs overlap. The default odd-even rule would turn the overlaps into
  // holes, and simplified then drops the inner edges so that only the outer contour is stroked.
  cloud.setFillRule(Qt::WindingFill);
  cloud = cloud.simplified();
  p.fillPath(cloud, fill);
  p.setPen(QPen(fill.darker(135), 1.2));
  p.drawPath(cloud);
}

// N is a template argument so that each icon becomes a plain function with the signature the table
// takes. It matches the number in the file's name; 6, the wind, falls to the default.
template <int N>
QImage Weather(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF disc(1, 1, w - 2, h - 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF6, 0xEC));
  p.drawEllipse(disc);
  switch (N) {
    case 1:
      Sun(p, QPointF(w / 2.0, h / 2.0), w * 0.2);
      break;
    case 2:
      // The sun goes first so that the cloud overlaps its lower right part.
      Sun(p, QPointF(w * 0.38, h * 0.36), w * 0.14);
      Cloud(p, QRectF(w * 0.28, h * 0.38, w * 0.56, h * 0.36), kCloud);
      break;
    case 3:
      Cloud(p, QRectF(w * 0.12, h * 0.22, w * 0.5, h * 0.32), kCloudGrey.lighter(115));
      Cloud(p, QRectF(w * 0.26, h * 0.38, w * 0.6, h * 0.38), kCloudGrey);
      break;
    case 4:
      Cloud(p, QRectF(w * 0.18, h * 0.18, w * 0.64, h * 0.4), kCloudGrey.lighter(120));
      // Cloud leaves its outline pen set, so the drops need their own. At 45 pixels the first
      // falls from (15.3, 28.8) to (13.5, 35.1), a slight slant to the left, and the others follow
      // 6.3 pixels apart.
      p.setPen(QPen(kWater, 2.2, Qt::SolidLine, Qt::RoundCap));
      for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(w * (0.34 + 0.14 * i), h * 0.64), QPointF(w * (0.30 + 0.14 * i), h * 0.78));
      break;
    case 5:
      Cloud(p, QRectF(w * 0.18, h * 0.18, w * 0.64, h * 0.4), kCloud);
      p.setPen(QPen(kWater.lighter(120), 1.6, Qt::SolidLine, Qt::RoundCap));
      for (int i = 0; i < 3; ++i) {
        // The middle flake hangs lower, at y 34.2 against 31.5 for its neighbours in a 45-pixel
        // icon.
        const QPointF c(w * (0.32 + 0.18 * i), h * (i == 1 ? 0.76 : 0.7));
        for (int k = 0; k < 3; ++k) {
          // Three full strokes through the centre, at 0, 60 and 120 degrees, give the flake six
          // arms.
          const qreal a = k * M_PI / 3;
          p.drawLine(c + QPointF(std::cos(a) * 3.5, std::sin(a) * 3.5), c - QPointF(std::cos(a) * 3.5, std::sin(a) * 3.5));
        }
      }
      break;
    default: {
      // The disc's brush is still set, and drawPath would fill the curls with it.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(0x8C, 0xB8, 0x9A), 2.4, Qt::SolidLine, Qt::RoundCap));
      for (int i = 0; i < 3; ++i) {
        const qreal y = h * (0.34 + 0.16 * i);
        const qreal len = w * (i == 1 ? 0.56 : 0.44);
        QPainterPath gust;
        gust.moveTo(w * 0.2, y);
        gust.lineTo(w * 0.2 + len, y);
        // The arc's circle has radius 4 and stands on the line's end. Qt counts angles
        // counterclockwise from three o'clock, so -90 is its lowest point, exactly where the line
        // stops, and 200 degrees carry the curl up the right side and just past the top.
        gust.arcTo(QRectF(w * 0.2 + len - 4, y - 8, 8, 8), -90, 200);
        p.drawPath(gust);
      }
      break;
    }
  }
  return image;
}

// ---- mood icons ----------------------------------------------------------------

template <int N>
QImage Mood(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QColor faces[6] = {QColor(0xFF, 0xC8, 0x6B), QColor(0xBF, 0xDF, 0xA8), QColor(0xA9, 0xC8, 0xE8),
                           QColor(0xF2, 0x8B, 0x78), QColor(0xFF, 0xB0, 0xC8), QColor(0xD6, 0xC6, 0xE6)};
  const QRectF face(3, 3, w - 6, h - 6);
  // N indexes the six faces directly, so it must lie between 1 and 6.
  p.setPen(QPen(faces[N - 1].darker(130), 1.4));
  p.setBrush(faces[N - 1]);
  p.drawEllipse(face);
  const QColor ink(0x5A, 0x46, 0x3C);
  const qreal cx = w / 2.0, cy = h / 2.0;
  const qreal ex = w * 0.16, ey = h * 0.42;
  // Eyes.
  p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(ink);
  switch (N) {
    case 5:
      p.drawEllipse(QPointF(cx - ex, ey), 2.6, 3.4);
      p.drawEllipse(QPointF(cx + ex, ey), 2.6, 3.4);
      break;
    // Calm and sleepy share the closed eyes; the mouth and the letter tell them apart.
    case 6:
    case 2:
      p.drawLine(QPointF(cx - ex - 3, ey), QPointF(cx - ex + 3, ey));
      p.drawLine(QPointF(cx + ex - 3, ey), QPointF(cx + ex + 3, ey));
      break;
    case 4:
      // The brows fall 3 pixels towards the nose, the second mirroring the first.
      p.drawLine(QPointF(cx - ex - 4, ey - 5), QPointF(cx - ex + 3, ey - 2));
      p.drawLine(QPointF(cx + ex + 4, ey - 5), QPointF(cx + ex - 3, ey - 2));
      p.drawEllipse(QPointF(cx - ex, ey + 1), 1.6, 1.6);
      p.drawEllipse(QPointF(cx + ex, ey + 1), 1.6, 1.6);
      break;
    default:
      p.drawEllipse(QPointF(cx - ex, ey), 1.8, 1.8);
      p.drawEllipse(QPointF(cx + ex, ey), 1.8, 1.8);
      break;
  }
  // Mouth.
  p.setBrush(Qt::NoBrush);
  const QRectF mouth(cx - w * 0.17, cy, w * 0.34, h * 0.2);
  switch (N) {
    case 1:
      // drawArc counts in sixteenths of a degree. From 200 over 140 degrees it passes 270, the
      // bottom of the ellipse, which makes a smile.
      p.drawArc(mouth, 200 * 16, 140 * 16);
      break;
    case 2:
      p.drawLine(QPointF(cx - 4, cy + 6), QPointF(cx + 4, cy + 6));
      break;
    case 3:
      // From 20 to 160 degrees the arc passes the top, which makes a frown. Only the upper half of
      // the rectangle is used, so it is moved down, 5.4 pixels at a height of 45, to sit where a
      // mouth belongs.
      p.drawArc(mouth.translated(0, h * 0.12), 20 * 16, 140 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x6F, 0xB1, 0xE3));
      p.drawEllipse(QPointF(cx + ex + 2, ey + 7), 1.8, 2.6);
      break;
    case 4:
      p.drawArc(mouth.translated(0, h * 0.14), 30 * 16, 120 * 16);
      break;
    case 5:
      // The brush was cleared for the line mouths; setting it again makes this an open, filled
      // mouth.
      p.setBrush(ink);
      p.drawEllipse(QPointF(cx, cy + 7), 3.0, 4.0);
      break;
    default:
      // With no brush this mouth is a small ring. The letter takes the ink pen still set from the
      // eyes and stands at the upper right.
      p.drawEllipse(QPointF(cx, cy + 7), 2.4, 2.0);
      p.setFont(Font(10, true));
      p.drawText(QRectF(w * 0.62, 2, w * 0.35, h * 0.3), Qt::AlignCenter, QStringLiteral("z"));
      break;
  }
  return image;
}

// Card and PopupCard hold fixed coordinates, so a new size in their rows means moving their pieces
// too. In the icon rows the file's number and the template argument must stay in step.
const skin::Painted kRows[] = {
    {{"DiaryPage\\EditInfo_BK.png"}, 400, 250, &Card},
    {{SKIN_STATES("DiaryPage", "EditInfo_Keep")}, 24, 22, &Keep},
    {{SKIN_STATES("DiaryPage", "EditInfo_Date")}, 140, 28, &DatePill},
    {{SKIN_STATES("DiaryPage", "EditInfo_Ok")}, 80, 28, &Ok},
    {{SKIN_STATES("DiaryPage", "EditInfo_Cancel")}, 80, 28, &Cancel},
    {{"DiaryPage\\weather_moodBK.png"}, 300, 84, &PopupCard},
    // The icon folders lie beside the skin folder.
    {{"..\\Weather\\01.png"}, 45, 45, &Weather<1>},
    {{"..\\Weather\\02.png"}, 45, 45, &Weather<2>},
    {{"..\\Weather\\03.png"}, 45, 45, &Weather<3>},
    {{"..\\Weather\\04.png"}, 45, 45, &Weather<4>},
    {{"..\\Weather\\05.png"}, 45, 45, &Weather<5>},
    {{"..\\Weather\\06.png"}, 45, 45, &Weather<6>},
    {{"..\\Mood\\01.png"}, 45, 45, &Mood<1>},
    {{"..\\Mood\\02.png"}, 45, 45, &Mood<2>},
    {{"..\\Mood\\03.png"}, 45, 45, &Mood<3>},
    {{"..\\Mood\\04.png"}, 45, 45, &Mood<4>},
    {{"..\\Mood\\05.png"}, 45, 45, &Mood<5>},
    {{"..\\Mood\\06.png"}, 45, 45, &Mood<6>},
};
SKIN_PICTURES(diaryheadbar_pictures::kRows);

}  // namespace diaryheadbar_pictures
