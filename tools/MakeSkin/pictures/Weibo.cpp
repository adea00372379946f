// The posters' pictures, beside the Classic skin in Res/Weibo/: Sina's
// (Kestrix: login, posting and success cards, their buttons and close
// button) and Tencent's (Plovan: the frame's card, posting and success
// cards, the same buttons, its own close button). Every card is an opaque
// rounded rectangle of its window's size, so the window's shape taken from
// the picture holds every control; each window paints its own caption in
// white on the card's band and its buttons draw their own captions.
#include <QLinearGradient>
#include <QPainter>

#include "../Painted.h"

namespace weibo_pictures {

using skin::State;

// The two services' bands: Sina in peach deepening to coral, Tencent in the
// skin's green warmed at its start.
struct BandColours {
  QColor from, to;
};
const BandColours kSinaBand{QColor(0xF0, 0x93, 0x6A), skin::kCoral.darker(108)};
const BandColours kTencentBand{QColor(0x9C, 0xB8, 0x7A), skin::kGreen.darker(125)};

// The card: a cream body with rounded corners, a band of bandHeight at the
// top with a small heart where the caption begins and stitches along its
// foot, and a soft border. Outside the corners the picture is transparent.
QPainterPath Card(QPainter& p, int w, int h, qreal bandHeight, const BandColours& colours) {
  const QPainterPath shape = skin::Rounded(QRectF(0.5, 0.5, w - 1.0, h - 1.0), 8);
  QLinearGradient body(0, 0, 0, h);
  body.setColorAt(0, skin::kCream.lighter(102));
  body.setColorAt(1, skin::kCream);
  p.fillPath(shape, body);
  p.save();
  p.setClipPath(shape);
  QLinearGradient band(0, 0, w, 0);
  band.setColorAt(0, colours.from);
  band.setColorAt(1, colours.to);
  p.fillRect(QRectF(0, 0, w, bandHeight), band);
  skin::Stitches(p, QPointF(14, bandHeight - 4), QPointF(w - 14, bandHeight - 4), QColor(255, 255, 255, 150));
  p.restore();
  skin::Heart(p, QPointF(26, bandHeight / 2), 14, Qt::white);
  return shape;
}

// A deeper cream panel with a white sunken frame, where a picture or fields lie.
void Panel(QPainter& p, const QRectF& rc) {
  const QPainterPath panel = skin::Rounded(rc, 6);
  p.fillPath(panel, skin::kCreamDeep);
  p.setPen(QPen(skin::kLine, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(panel);
}

QImage Finish(QImage img, QPainter& p, const QPainterPath& shape) {
  skin::CardBorder(p, shape);
  p.end();
  return img;
}

// The posting card: the band, the user's corner below it, the preview panel
// (the box from y 97, 135 high) and the text's foot.
template <int Service>
QImage PostingCard(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  const QPainterPath shape = Card(p, w, h, 34, Service == 0 ? kSinaBand : kTencentBand);
  Panel(p, QRectF(6, 92, w - 12, 145));
  skin::Stitches(p, QPointF(14, 243), QPointF(w - 14, 243), skin::kPeach.lighter(118));
  return Finish(img, p, shape);
}

// The success card: the band and a round green tick before the message.
template <int Service>
QImage SuccessCard(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  const QPainterPath shape = Card(p, w, h, 32, Service == 0 ? kSinaBand : kTencentBand);
  Panel(p, QRectF(14, 44, w - 28, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kGreen);
  p.drawEllipse(QRectF(26, 54, 20, 20));
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(31, 64), QPointF(35, 68), QPointF(41, 59)}));
  skin::Stitches(p, QPointF(14, 120), QPointF(w - 14, 120), skin::kPeach.lighter(118));
  return Finish(img, p, shape);
}

// Kestrix's login card: the band and the panel behind the account and
// password fields.
QImage LoginCard(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  const QPainterPath shape = Card(p, w, h, 32, kSinaBand);
  Panel(p, QRectF(10, 92, w - 20, 80));
  return Finish(img, p, shape);
}

// Plovan's frame: the band the frame is dragged by over a plain card; the
// browser view covers the rest.
QImage FrameCard(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  const QPainterPath shape = Card(p, w, h, 34, kTencentBand);
  return Finish(img, p, shape);
}

// Buttons: up (hover), click (pressed) and normal; the button draws its own
// caption. Corners are filled with the card's cream so that every state
// covers the last one whole.
template <State S, skin::Tone T>
QImage Button(int w, int h, State) {
  return skin::TextButton(w, h, QString(), T, S, skin::kCream);
}

template <State S>
QImage Close(int w, int h, State) {
  return skin::GlyphButton(w, h, skin::Glyph::Close, S);
}

constexpr State kUp = State::Hover;
constexpr State kClick = State::Pressed;
constexpr State kNormal = State::Normal;
constexpr skin::Tone kPeachTone = skin::Tone::Peach;
constexpr skin::Tone kCreamTone = skin::Tone::Cream;

#define WEIBO_ONE(path) {path, nullptr, nullptr, nullptr}

// The buttons both services share, by folder.
#define WEIBO_BUTTONS(folder)                                                                           \
  {WEIBO_ONE(folder "button1.png"), 54, 17, &Button<kNormal, kCreamTone>},                              \
  {WEIBO_ONE(folder "button2-up.png"), 104, 32, &Button<kUp, kPeachTone>},                              \
  {WEIBO_ONE(folder "button2-click.png"), 104, 32, &Button<kClick, kPeachTone>},                        \
  {WEIBO_ONE(folder "button2-norma.png"), 104, 32, &Button<kNormal, kPeachTone>},                       \
  {WEIBO_ONE(folder "button5-up.png"), 123, 33, &Button<kUp, kPeachTone>},                              \
  {WEIBO_ONE(folder "button5-click.png"), 123, 33, &Button<kClick, kPeachTone>},                        \
  {WEIBO_ONE(folder "button5-normal.png"), 123, 33, &Button<kNormal, kPeachTone>},                      \
  {WEIBO_ONE(folder "button6-up.png"), 123, 34, &Button<kUp, kCreamTone>},                              \
  {WEIBO_ONE(folder "button6-click.png"), 123, 34, &Button<kClick, kCreamTone>},                        \
  {WEIBO_ONE(folder "button6-normal.png"), 123, 34, &Button<kNormal, kCreamTone>}

// Names are relative to the Classic skin folder (Res/Classic/).
const skin::Painted kWeiboPictures[] = {
    {WEIBO_ONE("..\\Weibo\\Sina\\xl1.png"), 330, 415, &PostingCard<0>},
    {WEIBO_ONE("..\\Weibo\\Sina\\xl2.png"), 330, 279, &LoginCard},
    {WEIBO_ONE("..\\Weibo\\Sina\\xl3.png"), 330, 279, &SuccessCard<0>},
    WEIBO_BUTTONS("..\\Weibo\\Sina\\"),
    {WEIBO_ONE("..\\Weibo\\Sina\\button3-up.png"), 123, 34, &Button<kUp, kPeachTone>},
    {WEIBO_ONE("..\\Weibo\\Sina\\button3-click.png"), 123, 34, &Button<kClick, kPeachTone>},
    {WEIBO_ONE("..\\Weibo\\Sina\\button3-normal.png"), 123, 34, &Button<kNormal, kPeachTone>},
    {WEIBO_ONE("..\\Weibo\\Sina\\button4-up.png"), 123, 34, &Button<kUp, kCreamTone>},
    {WEIBO_ONE("..\\Weibo\\Sina\\button4-click.png"), 123, 34, &Button<kClick, kCreamTone>},
    {WEIBO_ONE("..\\Weibo\\Sina\\button4-normal.png"), 123, 34, &Button<kNormal, kCreamTone>},
    {WEIBO_ONE("..\\Weibo\\Sina\\close_1.png"), 25, 25, &Close<kNormal>},
    {WEIBO_ONE("..\\Weibo\\Sina\\close_2.png"), 25, 25, &Close<kUp>},
    {WEIBO_ONE("..\\Weibo\\Sina\\close_3.png"), 25, 25, &Close<kClick>},

    {WEIBO_ONE("..\\Weibo\\tx\\tx3.png"), 332, 419, &PostingCard<1>},
    {WEIBO_ONE("..\\Weibo\\tx\\tx2.png"), 332, 279, &SuccessCard<1>},
    {WEIBO_ONE("..\\Weibo\\tx\\txbk.png"), 842, 650, &FrameCard},
    WEIBO_BUTTONS("..\\Weibo\\tx\\"),
    {WEIBO_ONE("..\\Weibo\\tx\\close_normal.png"), 25, 25, &Close<kNormal>},
    {WEIBO_ONE("..\\Weibo\\tx\\close_up.png"), 25, 25, &Close<kUp>},
    {WEIBO_ONE("..\\Weibo\\tx\\close_click.png"), 25, 25, &Close<kClick>},
};

SKIN_PICTURES(weibo_pictures::kWeiboPictures);

#undef WEIBO_ONE
#undef WEIBO_BUTTONS

}  // namespace weibo_pictures
