// The first-use guide: one card per step, with a title band, a small emblem,
// a short explanation and room for the guide's buttons (the action button at
// (w - 159, h - 83), the Close button at (w - 72, 30)); and those buttons.
//
// The guide's pictures live in the program folder's Res/Guide/, beside the
// skins rather than in one ("..\\Guide\\" from the skin folder), so a change
// of style keeps them. "guide.xml" names its buttons relative to Res/ too.
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include "../Painted.h"

namespace {

using namespace skin;

enum class Mark { Heart, Book, Ruler, Camera, Film, Card, Star, Menu };

struct Step {
  const char* title;
  const char* body;
  Mark mark;
  int number;  // 1-based, of count
  int count;
};

// Home page (11) and the welcome after a registration (9).
const Step kSteps[] = {
    {"欢迎来到首页", "这里是宝宝成长的大本营。花一分钟跟着指引看一看，每个按钮都能带你去记录宝宝的点点滴滴。",
     Mark::Heart, 1, 6},
    {"成长日记", "点这里写日记：挑一张喜欢的背景，放上照片，写下今天发生的小故事。", Mark::Book, 2, 6},
    {"成长记录", "记下身高、体重和每一针疫苗，曲线图会告诉你宝宝长得好不好。", Mark::Ruler, 3, 6},
    {"照片和视频", "把宝宝的照片和视频导进来，按月份整整齐齐地放好，想看随时翻。", Mark::Camera, 4, 6},
    {"成长故事", "日记和照片会在这里连成故事，像放幻灯片一样播给全家人看。", Mark::Film, 5, 6},
    {"宝宝名片", "名片上是宝宝的头像和资料。点头像可以换照片，点“写今天的日记”马上开始记录。", Mark::Card, 6,
     6},
    {"注册成功", "欢迎加入！从今天起，这里就是宝宝专属的成长日记本，一起把每个第一次都留下来吧。", Mark::Star,
     1, 2},
    {"随时找到帮助", "右上角的菜单里可以切换用户、修改设置，也能随时再打开这份指引。", Mark::Menu, 2, 2},
};

// A white emblem inside the disc at c.
void DrawMark(QPainter& p, QPointF c, Mark mark) {
  p.save();
  const QColor ink = Qt::white;
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (mark) {
    case Mark::Heart: Heart(p, c, 20, ink); break;
    case Mark::Star: Star(p, c, 11, ink); break;
    case Mark::Book:
      p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 8, 9, 16), 1.5, 1.5);
      p.drawRoundedRect(QRectF(c.x() + 1, c.y() - 8, 9, 16), 1.5, 1.5);
      break;
    case Mark::Ruler:
      p.drawRoundedRect(QRectF(c.x() - 4, c.y() - 11, 8, 22), 1.5, 1.5);
      for (int i = 0; i < 4; ++i) p.drawLine(QPointF(c.x() - 4, c.y() - 6 + i * 5), QPointF(c.x(), c.y() - 6 + i * 5));
      break;
    case Mark::Camera:
      p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 6, 22, 15), 3, 3);
      p.drawEllipse(c + QPointF(0, 1.5), 4.5, 4.5);
      p.drawLine(QPointF(c.x() - 4, c.y() - 6), QPointF(c.x() - 2, c.y() - 9));
      p.drawLine(QPointF(c.x() - 2, c.y() - 9), QPointF(c.x() + 3, c.y() - 9));
      break;
    case Mark::Film: {
      p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 8, 22, 16), 2.5, 2.5);
      QPolygonF play;
      play << c + QPointF(-3, -4.5) << c + QPointF(5, 0) << c + QPointF(-3, 4.5);
      p.setBrush(ink);
      p.drawPolygon(play);
      break;
    }
    case Mark::Card:
      p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 8, 22, 16), 2.5, 2.5);
      p.drawEllipse(c + QPointF(-4.5, -1), 3, 3);
      p.drawLine(QPointF(c.x() + 1, c.y() - 2), QPointF(c.x() + 7, c.y() - 2));
      p.drawLine(QPointF(c.x() + 1, c.y() + 3), QPointF(c.x() + 5, c.y() + 3));
      break;
    case Mark::Menu:
      for (int i = -1; i <= 1; ++i) p.drawLine(QPointF(c.x() - 8, c.y() + i * 6), QPointF(c.x() + 8, c.y() + i * 6));
      break;
  }
  p.restore();
}

// One step's card. The card stands inside a transparent margin that holds
// its shadow; the Close button lands in the title band, the action button in
// the card's lower right corner.
QImage StepCard(int w, int h, const Step& step) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(14, 14, w - 58, h - 40);
  Shadow(p, card, 20, 7, 3, 6, 4);
  const QPainterPath shape = Rounded(card, 20);
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0, skin::kCream);
  body.setColorAt(1, skin::kCreamDeep);
  p.fillPath(shape, body);

  // The title band with its emblem and the row of stitches under it.
  p.save();
  p.setClipPath(shape);
  const QRectF band(card.left(), card.top(), card.width(), 50);
  QLinearGradient warm(band.topLeft(), band.topRight());
  warm.setColorAt(0, skin::kPeach);
  warm.setColorAt(1, skin::kPeach.lighter(125));
  p.fillRect(band, warm);
  Stitches(p, QPointF(card.left() + 14, band.bottom() - 6), QPointF(card.right() - 14, band.bottom() - 6),
           QColor(255, 255, 255, 170));
  p.restore();

  const QPointF emblem(card.left() + 30, card.top() + 23);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  p.setBrush(skin::kGreen);
  p.drawEllipse(emblem, 17, 17);
  DrawMark(p, emblem, step.mark);

  p.setPen(Qt::white);
  p.setFont(Font(19, true));
  p.drawText(QRectF(card.left() + 56, card.top(), card.width() - 120, 44), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8(step.title));

  // The explanation.
  QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
  wrap.setWrapMode(QTextOption::WrapAnywhere);
  p.setPen(skin::kInk);
  p.setFont(Font(16, false));
  p.drawText(QRectF(card.left() + 24, card.top() + 66, card.width() - 48, 96), QString::fromUtf8(step.body), wrap);

  // Which step of how many, as a row of small hearts, beside the buttons.
  for (int i = 0; i < step.count; ++i) {
    const QColor colour = i < step.number ? skin::kCoral.lighter(110) : skin::kLine;
    Heart(p, QPointF(card.left() + 32 + i * 20, h - 64), 14, colour);
  }
  p.end();
  return image;
}

template <int N>
QImage StepPicture(int w, int h, State) {
  return StepCard(w, h, kSteps[N]);
}

QImage Start(int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("开始"), skin::Tone::Green, s); }
QImage Next(int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("下一步"), skin::Tone::Peach, s); }
QImage Finish(int w, int h, State s) { return skin::TextButton(w, h, QStringLiteral("完成"), skin::Tone::Green, s); }
QImage Close(int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Close, s); }

constexpr int kCardWidth = 460;
constexpr int kCardHeight = 240;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 38;

// A button's four pictures, in Res/Guide/.
#define GUIDE_BUTTON(name, w, h, painter) {{SKIN_STATES("..\\Guide", name)}, w, h, painter}

const skin::Painted kGuidePictures[] = {
    {{"..\\Guide\\home_1.png"}, kCardWidth, kCardHeight, &StepPicture<0>},
    {{"..\\Guide\\home_2.png"}, kCardWidth, kCardHeight, &StepPicture<1>},
    {{"..\\Guide\\home_3.png"}, kCardWidth, kCardHeight, &StepPicture<2>},
    {{"..\\Guide\\home_4.png"}, kCardWidth, kCardHeight, &StepPicture<3>},
    {{"..\\Guide\\home_5.png"}, kCardWidth, kCardHeight, &StepPicture<4>},
    {{"..\\Guide\\home_6.png"}, kCardWidth, kCardHeight, &StepPicture<5>},
    {{"..\\Guide\\welcome_1.png"}, kCardWidth, kCardHeight, &StepPicture<6>},
    {{"..\\Guide\\welcome_2.png"}, kCardWidth, kCardHeight, &StepPicture<7>},
    GUIDE_BUTTON("BtnStart", kButtonWidth, kButtonHeight, &Start),
    GUIDE_BUTTON("BtnNext", kButtonWidth, kButtonHeight, &Next),
    GUIDE_BUTTON("BtnFinish", kButtonWidth, kButtonHeight, &Finish),
    GUIDE_BUTTON("BtnClose", 24, 24, &Close),
};

SKIN_PICTURES(kGuidePictures);

}  // namespace
