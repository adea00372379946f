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

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "../Painted.h"

namespace guide_pictures {

using namespace skin;

enum class Mark { Heart, Book, Ruler, Camera, Film, Card, Star, Menu, Calendar, Pencil, Search, Save, Chart, Needle, Import, Cloud };

// A card's name as the skin step writes it: in Res/Guide/.
#define CARD(file) "..\\Guide\\" file

struct Step {
  const char* file;
  const char* title;
  const char* body;
  Mark mark;
  int number;  // 1-based, of count
  int count;
};

// One card per step of each page's guide, in the order of "guide.xml".
const Step kSteps[] = {
    // The home page (11).
    {CARD("home_1.png"), "欢迎来到首页", "这里是宝宝成长的大本营。花一分钟跟着指引看一看，每个按钮都能带你去记录宝宝的点点滴滴。",
     Mark::Heart, 1, 6},
    {CARD("home_2.png"), "成长日记", "点这里写日记：挑一张喜欢的背景，放上照片，写下今天发生的小故事。", Mark::Book, 2, 6},
    {CARD("home_3.png"), "成长记录", "记下身高、体重和每一针疫苗，曲线图会告诉你宝宝长得好不好。", Mark::Ruler, 3, 6},
    {CARD("home_4.png"), "照片和视频", "把宝宝的照片和视频导进来，按月份整整齐齐地放好，想看随时翻。", Mark::Camera, 4, 6},
    {CARD("home_5.png"), "成长故事", "日记和照片会在这里连成故事，像放幻灯片一样播给全家人看。", Mark::Film, 5, 6},
    {CARD("home_6.png"), "宝宝名片", "名片上是宝宝的头像和资料。点头像可以换照片，点“写今天的日记”马上开始记录。", Mark::Card, 6,
     6},
    // The welcome after a registration (9).
    {CARD("welcome_1.png"), "注册成功", "欢迎加入！从今天起，这里就是宝宝专属的成长日记本，一起把每个第一次都留下来吧。", Mark::Star,
     1, 2},
    {CARD("welcome_2.png"), "随时找到帮助", "右上角的菜单里可以切换用户、修改设置，也能随时再打开这份指引。", Mark::Menu, 2, 2},
    // The diary list as it first comes, and after a diary was opened from it (16).
    {CARD("diary_list_1.png"), "写新日记", "点“写日记”开始今天的日记。想补写别的日子，先点下面的日期挑一天。", Mark::Pencil, 1, 4},
    {CARD("diary_list_2.png"), "日记本", "写好的日记按月份放在这里：左边挑月份，右边每张卡片就是一篇日记，点它打开。", Mark::Calendar, 2,
     4},
    {CARD("diary_list_3.png"), "连成故事", "挑好起止日期和背景音乐，点“播放故事”，这段日子的日记就连成故事放给你看。", Mark::Film, 3, 4},
    {CARD("diary_list_4.png"), "找日记", "记不清是哪天写的？在这里输入标题里的几个字，点“搜索”就能找到。", Mark::Search, 4, 4},
    // The diary list after a diary was saved (2).
    {CARD("diary_saved_1.png"), "日记保存好了", "刚写好的日记已经放进这个月的列表，点它随时可以再打开修改。", Mark::Star, 1, 3},
    {CARD("diary_saved_2.png"), "按月份翻日记", "点左边的月份，就能翻看那个月写下的日记。", Mark::Calendar, 2, 3},
    {CARD("diary_saved_3.png"), "同步到云端", "点“同步”把日记存到云端，换一台电脑也能接着写。", Mark::Cloud, 3, 3},
    // The diary edit page (4).
    {CARD("diary_edit_1.png"), "日记的一页", "这就是日记的一页。照片和文字都能拖动、放大、旋转，摆成你喜欢的样子。", Mark::Book, 1, 4},
    {CARD("diary_edit_2.png"), "挑选素材", "右边有主题、背景、照片、相框、饰品和字体，点一下就用到这一页上。", Mark::Heart, 2, 4},
    {CARD("diary_edit_3.png"), "保存日记", "写好了记得点“保存”。摆错了也不怕，撤销、重做都在这里。", Mark::Save, 3, 4},
    {CARD("diary_edit_4.png"), "日记信息", "点“日记信息”给日记起个标题，记下当天的天气和心情。", Mark::Card, 4, 4},
    // The track page with its growth chart (7).
    {CARD("track_1.png"), "身高和体重", "每个月份下面的格子记着宝宝的体重，曲线画的是身高，和标准范围一比就知道长得好不好。", Mark::Chart, 1,
     3},
    {CARD("track_2.png"), "翻看月份", "点下面的时间轴，换一段月份来看宝宝的记录。", Mark::Calendar, 2, 3},
    {CARD("track_3.png"), "疫苗接种", "点“疫苗接种”，看看宝宝该打哪一针、打过了哪几针。", Mark::Needle, 3, 3},
    // The track page with its vaccinations (12).
    {CARD("vaccine_1.png"), "疫苗接种", "这里按月龄列出宝宝要打的每一针疫苗，点一针看看它的说明。", Mark::Needle, 1, 3},
    {CARD("vaccine_2.png"), "记下接种", "打过了就勾上“已接种”，填好日期和地点，就不会漏打、重打。", Mark::Pencil, 2, 3},
    {CARD("vaccine_3.png"), "回到生长曲线", "点“生长曲线”回去看宝宝的身高和体重。", Mark::Chart, 3, 3},
    // The photo page (13).
    {CARD("photo_1.png"), "导入照片", "点“导入”，把相机或电脑里宝宝的照片放进来，会按拍摄的月份整理好。", Mark::Import, 1, 3},
    {CARD("photo_2.png"), "照片按月份排好", "照片按年、按月排成一格一格。点一个月份，就能翻看这个月的照片。", Mark::Camera, 2, 3},
    {CARD("photo_3.png"), "照片故事", "挑好起止日期和背景音乐，点“播放故事”，照片就像幻灯片一样放起来。", Mark::Film, 3, 3},
    // The photo page after an import (15).
    {CARD("photo_imported_1.png"), "照片导进来了", "刚导入的照片排在最上面。点月份的小图，打开这个月的全部照片。", Mark::Star, 1, 2},
    {CARD("photo_imported_2.png"), "放给家人看", "点“播放故事”，把这些照片连成故事放给家人看。", Mark::Film, 2, 2},
    // The video page (14).
    {CARD("video_1.png"), "导入视频", "点“导入视频”，把宝宝的视频放进来，会按拍摄的月份整理好。", Mark::Import, 1, 3},
    {CARD("video_2.png"), "视频库", "视频按月份排好，点一段就能播放。", Mark::Film, 2, 3},
    {CARD("video_3.png"), "回到首页", "看完了，点“返回首页”回到宝宝的大本营。", Mark::Heart, 3, 3},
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
    case Mark::Calendar:
      p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 8, 20, 18), 2.5, 2.5);
      p.drawLine(QPointF(c.x() - 10, c.y() - 3), QPointF(c.x() + 10, c.y() - 3));
      p.drawLine(QPointF(c.x() - 5, c.y() - 11), QPointF(c.x() - 5, c.y() - 6));
      p.drawLine(QPointF(c.x() + 5, c.y() - 11), QPointF(c.x() + 5, c.y() - 6));
      for (int i = -1; i <= 1; ++i) p.drawPoint(QPointF(c.x() + i * 5, c.y() + 3));
      break;
    case Mark::Pencil: {
      QPolygonF pen;
      pen << c + QPointF(6, -10) << c + QPointF(10, -6) << c + QPointF(-5, 9) << c + QPointF(-10, 10)
          << c + QPointF(-9, 5);
      p.drawPolygon(pen);
      p.drawLine(c + QPointF(3, -7), c + QPointF(7, -3));
      break;
    }
    case Mark::Search:
      p.drawEllipse(c + QPointF(-2, -2), 7, 7);
      p.drawLine(c + QPointF(3, 3), c + QPointF(9, 9));
      break;
    case Mark::Save:
      p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 10, 20, 20), 2.5, 2.5);
      p.drawRect(QRectF(c.x() - 5, c.y() - 10, 10, 6));
      p.drawRect(QRectF(c.x() - 6, c.y() + 2, 12, 8));
      break;
    case Mark::Chart:
      p.drawLine(c + QPointF(-10, -10), c + QPointF(-10, 10));
      p.drawLine(c + QPointF(-10, 10), c + QPointF(10, 10));
      p.drawPolyline(QPolygonF() << c + QPointF(-7, 5) << c + QPointF(-2, 0) << c + QPointF(3, 2)
                                 << c + QPointF(9, -7));
      break;
    case Mark::Needle:
      p.drawRoundedRect(QRectF(c.x() - 3.5, c.y() - 8, 7, 14), 1.5, 1.5);
      p.drawLine(c + QPointF(0, 6), c + QPointF(0, 11));
      p.drawLine(c + QPointF(-5, -8), c + QPointF(5, -8));
      p.drawLine(c + QPointF(0, -8), c + QPointF(0, -11));
      p.drawLine(c + QPointF(-3.5, -2), c + QPointF(0, -2));
      p.drawLine(c + QPointF(-3.5, 2), c + QPointF(0, 2));
      break;
    case Mark::Import:
      p.drawLine(c + QPointF(0, -10), c + QPointF(0, 4));
      p.drawPolyline(QPolygonF() << c + QPointF(-5, -1) << c + QPointF(0, 4) << c + QPointF(5, -1));
      p.drawPolyline(QPolygonF() << c + QPointF(-10, 2) << c + QPointF(-10, 9) << c + QPointF(10, 9)
                                 << c + QPointF(10, 2));
      break;
    case Mark::Cloud: {
      QPainterPath cloud;
      cloud.addEllipse(c + QPointF(-5, 1), 6, 6);
      cloud.addEllipse(c + QPointF(2, -3), 7, 7);
      cloud.addEllipse(c + QPointF(7, 3), 5, 5);
      cloud.addRect(QRectF(c.x() - 5, c.y() + 2, 12, 6));
      p.drawPath(cloud.simplified());
      break;
    }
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

constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

// The cards, named by the table of steps, and the buttons' pictures.
template <std::size_t... N>
std::vector<skin::Painted> GuideRows(std::index_sequence<N...>) {
  return {{{kSteps[N].file}, kCardWidth, kCardHeight, &StepPicture<static_cast<int>(N)>}...};
}

const std::vector<skin::Painted>& GuidePictures() {
  static const std::vector<skin::Painted> rows = [] {
    std::vector<skin::Painted> all = GuideRows(std::make_index_sequence<kStepCount>());
    const skin::Painted buttons[] = {
        GUIDE_BUTTON("BtnStart", kButtonWidth, kButtonHeight, &Start),
        GUIDE_BUTTON("BtnNext", kButtonWidth, kButtonHeight, &Next),
        GUIDE_BUTTON("BtnFinish", kButtonWidth, kButtonHeight, &Finish),
        GUIDE_BUTTON("BtnClose", 24, 24, &Close),
    };
    all.insert(all.end(), std::begin(buttons), std::end(buttons));
    return all;
  }();
  return rows;
}

const skin::PaintedTable kGuideTable(GuidePictures().data(), GuidePictures().size());

#undef CARD
#undef GUIDE_BUTTON

}  // namespace guide_pictures
