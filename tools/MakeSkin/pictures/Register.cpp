// Pictures of the registration page: its background (a card with a soft
// shadow and real alpha around it, the field labels and the input boxes
// that the page's controls lie over), its buttons, the sex choice, the
// calendar button and the warning icon of its red messages. The positions
// follow the page's layout in Res/XML/SettingModule.xml.

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "../Painted.h"

namespace register_pictures {

using skin::Font;
using skin::Smooth;
using skin::State;

// Background mixes card edges derived from this size with fixed pixel positions for the title,
// panel, labels and boxes, so changing the size alone would move the frame but not its contents.
constexpr int kWidth = 940;
constexpr int kHeight = 620;

// A white input box around a field's rectangle.
void InputBox(QPainter& p, int left, int top, int width, int height) {
  // The box grows 1.5 pixels past the field on each side, so a field at (378, 140) of 150 x 26
  // gets a box at (376.5, 138.5) of 153 x 29. The 1.2 pen is centred on that edge and reaches 0.6
  // inwards, which keeps the border outside the field's own rectangle.
  const QRectF box(left - 1.5, top - 1.5, width + 3, height + 3);
  p.setPen(QPen(skin::kLine.darker(104), 1.2));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box, 6, 6);
}

// Two mirrored curves run from the lower tip, 0.55 of size below c, up to the notch 0.35 above it
// and back, so the path closes itself. It leaves the painter with no pen and the heart's colour as
// brush; callers must set both again before drawing outlines or text.
void Heart(QPainter& p, QPointF c, qreal size, QColor colour) {
  QPainterPath heart;
  heart.moveTo(c + QPointF(0, size * 0.55));
  heart.cubicTo(c + QPointF(-size, -size * 0.1), c + QPointF(-size * 0.45, -size), c + QPointF(0, -size * 0.35));
  heart.cubicTo(c + QPointF(size * 0.45, -size), c + QPointF(size, -size * 0.1), c + QPointF(0, size * 0.55));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(heart);
}

// The welcome panel at the left: a smiling baby's face among hearts and
// stars, with two lines of welcome under it.
void WelcomePanel(QPainter& p, const QRectF& panel) {
  QLinearGradient fill(panel.topLeft(), panel.bottomLeft());
  fill.setColorAt(0, QColor(0xEA, 0xF6, 0xE8));
  fill.setColorAt(1, QColor(0xFF, 0xF1, 0xE2));
  p.setPen(QPen(skin::kGreen.lighter(125), 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(panel, 18, 18);

  // The face, cheeks, hearts and stars are all offsets from this point, so they move together. For
  // the panel at (40, 102, 250, 418) it is (165, 252).
  const QPointF c(panel.center().x(), panel.top() + 150);
  // Face, ears, hair curl.
  p.setPen(QPen(QColor(0xE8, 0xB0, 0x8C), 2));
  p.setBrush(QColor(0xFF, 0xE3, 0xCC));
  // The ears go first so that the face covers their inner parts: each spans 72 to 104 pixels from
  // the centre, and the face reaches 84.
  p.drawEllipse(c + QPointF(-88, 0), 16, 20);
  p.drawEllipse(c + QPointF(88, 0), 16, 20);
  p.drawEllipse(c, 84, 80);
  QPainterPath curl;
  curl.moveTo(c + QPointF(-6, -78));
  curl.cubicTo(c + QPointF(-2, -104), c + QPointF(26, -100), c + QPointF(18, -84));
  curl.cubicTo(c + QPointF(12, -74), c + QPointF(0, -82), c + QPointF(6, -88));
  p.setPen(QPen(QColor(0xA0, 0x6E, 0x4E), 3, Qt::SolidLine, Qt::RoundCap));
  // The brush still holds the skin colour, and drawPath would fill the open curl with it.
  p.setBrush(Qt::NoBrush);
  p.drawPath(curl);
  // Eyes closed in a smile, cheeks, mouth.
  p.setPen(QPen(skin::kInk, 3.5, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting at
  // 20 and sweeping 140 degrees draws just the upper arch of each box, which reads as a closed,
  // smiling eye.
  p.drawArc(QRectF(c.x() - 42, c.y() - 18, 24, 18), 20 * 16, 140 * 16);
  p.drawArc(QRectF(c.x() + 18, c.y() - 18, 24, 18), 20 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF4, 0x8F, 0x8A, 110));
  p.drawEllipse(c + QPointF(-48, 20), 14, 9);
  p.drawEllipse(c + QPointF(48, 20), 14, 9);
  QPainterPath mouth;
  mouth.moveTo(c + QPointF(-18, 22));
  mouth.cubicTo(c + QPointF(-10, 44), c + QPointF(10, 44), c + QPointF(18, 22));
  // Closing the path gives the mouth its straight upper edge.
  mouth.closeSubpath();
  p.setBrush(skin::kCoral);
  p.drawPath(mouth);

  Heart(p, c + QPointF(-92, -86), 14, skin::kCoral.lighter(118));
  Heart(p, c + QPointF(100, 96), 11, skin::kPeach.lighter(110));
  skin::Star(p, c + QPointF(94, -92), 12, skin::kAmber.lighter(112));
  skin::Star(p, c + QPointF(-100, 100), 9, skin::kAmber.lighter(120));
  skin::Star(p, c + QPointF(-30, 118), 6, skin::kGreen);

  // Heart has switched the pen off, so the text needs one set again.
  p.setPen(skin::kInk);
  p.setFont(Font(20, true));
  p.drawText(QRectF(panel.left(), panel.top() + 300, panel.width(), 30), Qt::AlignCenter,
             QStringLiteral("欢迎新的家庭成员"));
  p.setPen(skin::kInk.lighter(135));
  p.setFont(Font(14, false));
  p.drawText(QRectF(panel.left(), panel.top() + 336, panel.width(), 24), Qt::AlignCenter,
             QStringLiteral("从今天起，记下成长的点点滴滴"));
  p.drawText(QRectF(panel.left(), panel.top() + 360, panel.width(), 24), Qt::AlignCenter,
             QStringLiteral("日记、照片、身高体重都在这里"));
}

QImage Background(int width, int height, State) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  // The margins are 16 pixels at the sides, 12 above and 20 below, leaving transparent room for
  // the shadow. At 940 x 620 the card ends at x 924 and y 600.
  const QRectF card(16, 12, width - 32, height - 32);
  skin::Shadow(p, card, 20, 8, 4, 5, 3);
  const QPainterPath shape = skin::Rounded(card, 20);
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0, skin::kCream.lighter(102));
  body.setColorAt(1, skin::kCream);
  p.fillPath(shape, body);

  p.save();
  // The band and foot are plain rectangles; the clip cuts them to the card's rounded corners. It
  // must be lifted before the border is drawn, or the outer half of that line would be lost.
  p.setClipPath(shape);
  // Header band with the page's title, and a stitched hem under it.
  const QRectF band(card.left(), card.top(), card.width(), 70);
  QLinearGradient warm(band.topLeft(), band.topRight());
  warm.setColorAt(0, skin::kPeach.lighter(115));
  warm.setColorAt(1, skin::kCreamDeep);
  p.fillRect(band, warm);
  skin::Stitches(p, QPointF(card.left() + 18, band.bottom() - 6), QPointF(card.right() - 18, band.bottom() - 6),
                 skin::kCoral.lighter(125));
  p.setPen(Qt::white);
  p.setFont(Font(24, true));
  p.drawText(QRectF(44, 20, 400, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("注册新用户"));
  // The foot behind the buttons.
  const QRectF foot(card.left(), 532, card.width(), card.bottom() - 532);
  QLinearGradient footFill(foot.topLeft(), foot.bottomLeft());
  footFill.setColorAt(0, skin::kCream);
  footFill.setColorAt(1, skin::kCreamDeep);
  p.fillRect(foot, footFill);
  p.restore();
  p.setPen(QPen(skin::kLine, 1.5));
  // Without this, a brush left set would fill the card again and hide the band and foot.
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);

  // The panel ends at y 520, 12 pixels above the foot, and at x 290, 10 pixels before the label
  // column.
  WelcomePanel(p, QRectF(40, 102, 250, 418));

  // Labels, right-aligned before the colons at x 364.
  struct Label {
    const char* text;
    int top;
  };
  // Each top repeats that of the input boxes in the same row, so the two must be changed together.
  // The row at 374 has no box, as it belongs to the sex choice.
  const Label labels[] = {{"用户名", 140}, {"昵称", 195},     {"密码", 260},     {"确认密码", 320},
                          {"性别", 374},   {"出生日期", 432}, {"出生时间", 490}};
  p.setPen(skin::kInk);
  p.setFont(Font(15, false));
  for (const Label& label : labels)
    p.drawText(QRectF(300, label.top, 62, 28), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(label.text));
  // A hint under the user name: it names the person's folder.
  p.setPen(skin::kInk.lighter(150));
  p.setFont(Font(12, false));
  // The hint fits between two rows: the box above ends at about 168 with its border, and the next
  // starts near 193.
  p.drawText(QRectF(378, 168, 170, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("登录时使用，注册后不能修改"));
  p.drawText(QRectF(378, 288, 170, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("最多 15 个字符"));

  // Input boxes under the fields and lists.
  InputBox(p, 378, 140, 150, 26);
  InputBox(p, 378, 195, 150, 26);
  InputBox(p, 378, 260, 150, 26);
  InputBox(p, 378, 320, 150, 26);
  // The three date boxes stand 6 pixels apart (378 + 96 + 6 = 480), the two time boxes 14 (378 +
  // 40 + 14 = 432).
  InputBox(p, 378, 432, 96, 26);
  InputBox(p, 480, 432, 72, 26);
  InputBox(p, 558, 432, 72, 26);
  InputBox(p, 378, 490, 40, 26);
  InputBox(p, 432, 490, 40, 26);
  return image;
}

// Pressed serves as the chosen look here, so it changes the tone to peach and passes Normal on;
// the other states stay cream and keep their own look.
QImage Sex(int width, int height, State state, const char* label) {
  // Chosen, the button shows its pressed picture: a filled peach face.
  if (state == State::Pressed)
    return skin::TextButton(width, height, QString::fromUtf8(label), skin::Tone::Peach, State::Normal);
  return skin::TextButton(width, height, QString::fromUtf8(label), skin::Tone::Cream, state);
}
QImage Male(int width, int height, State state) { return Sex(width, height, state, "男"); }
QImage Female(int width, int height, State state) { return Sex(width, height, state, "女"); }

QImage Register(int width, int height, State state) {
  return skin::TextButton(width, height, QStringLiteral("注册"), skin::Tone::Peach, state);
}
QImage Cancel(int width, int height, State state) {
  return skin::TextButton(width, height, QStringLiteral("取消"), skin::Tone::Cream, state);
}
QImage Back(int width, int height, State state) {
  return skin::TextButton(width, height, QStringLiteral("返回登录"), skin::Tone::Green, state);
}
QImage Minimize(int width, int height, State state) {
  return skin::GlyphButton(width, height, skin::Glyph::Minimize, state);
}
QImage TimeUp(int width, int height, State state) { return skin::GlyphButton(width, height, skin::Glyph::Up, state); }
QImage TimeDown(int width, int height, State state) {
  return skin::GlyphButton(width, height, skin::Glyph::Down, state);
}

// A small desk calendar: a peach top with two rings over a white sheet.
QImage Calendar(int width, int height, State state) {
  QImage image = skin::NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const bool pressed = state == State::Pressed;
  // All later parts are placed from the sheet, so the one-pixel shift moves the whole calendar
  // down when pressed.
  const QRectF sheet = QRectF(3, 5, width - 6, height - 8).translated(0, pressed ? 1 : 0);
  const QColor top = state == State::Disabled ? skin::kGreyFill
                     : state == State::Hover  ? skin::kPeach.lighter(112)
                     : pressed                ? skin::kPeach.darker(112)
                                              : skin::kPeach;
  p.setPen(QPen(state == State::Disabled ? skin::kGreyInk : skin::kLine.darker(110), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(sheet, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(top);
  p.drawRoundedRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 6), 3, 3);
  p.setBrush(state == State::Disabled ? skin::kGreyInk : skin::kInk);
  // The rings rise 3 pixels above the sheet, which is why it starts at y 5. Both stand 5 pixels in
  // from their side.
  p.drawRoundedRect(QRectF(sheet.left() + 5, sheet.top() - 3, 2.5, 6), 1, 1);
  p.drawRoundedRect(QRectF(sheet.right() - 7.5, sheet.top() - 3, 2.5, 6), 1, 1);
  p.setBrush(state == State::Disabled ? skin::kGreyFill : skin::kGreen);
  // The day marks use fixed steps made for the 26 x 26 button: the last column ends 18 pixels into
  // the 20 wide sheet, the last row 16 into its 18.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      p.drawRect(QRectF(sheet.left() + 4 + col * 5.5, sheet.top() + 9 + row * 4.5, 3, 2.5));
  return image;
}

// The icon is sized by the width alone, so its entry in the table should stay square.
QImage Warning(int width, int, State) { return skin::MessageIcon(width, skin::Icon::Wrong); }

const skin::Painted kRegisterPictures[] = {
    {{"RegisterUserPage\\RegisterBk.png"}, kWidth, kHeight, &Background},
    {{"RegisterUserPage\\ErrorWarn.png"}, 16, 16, &Warning},
    {{SKIN_STATES("RegisterUserPage", "Sex_Male")},
     64, 28, &Male},
    {{SKIN_STATES("RegisterUserPage", "Sex_Female")},
     64, 28, &Female},
    {{SKIN_STATES("RegisterUserPage", "Calendar")},
     26, 26, &Calendar},
    {{SKIN_STATES("RegisterUserPage", "TimeUp")},
     18, 14, &TimeUp},
    {{SKIN_STATES("RegisterUserPage", "TimeDown")},
     18, 14, &TimeDown},
    {{SKIN_STATES("RegisterUserPage", "Register")},
     110, 38, &Register},
    {{SKIN_STATES("RegisterUserPage", "Cancel")},
     110, 38, &Cancel},
    {{SKIN_STATES("RegisterUserPage", "Back")},
     104, 32, &Back},
    {{SKIN_STATES("RegisterUserPage", "Minimize")},
     24, 24, &Minimize},
};

SKIN_PICTURES(register_pictures::kRegisterPictures);

}  // namespace register_pictures
