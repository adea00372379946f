// The diary manage page: the soft card behind the month column, the
// stitched line beside it, the picture shown while there is no diary yet
// (an open, empty diary with a pencil and a heart, and a line of text), and
// the further-list button.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace diarymanage_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

QImage MonthCard(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(3, 2, w - 7, h - 6);
  skin::Shadow(p, card, 12, 3, 2, 22, 7);
  QColor body = skin::kCream;
  body.setAlpha(235);
  p.fillPath(Rounded(card, 12), body);
  p.setPen(QPen(skin::kLine, 1.2));
  p.drawPath(Rounded(card, 12));
  return image;
}

QImage Divider(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  skin::Stitches(p, QPointF(w / 2.0, 4), QPointF(w / 2.0, h - 4), skin::kPeach.lighter(115));
  return image;
}

QImage NoDiary(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  // The open book: two cream pages on a peach cover, lines on the right.
  const QRectF cover(w * 0.18, h * 0.10, w * 0.64, h * 0.56);
  skin::Shadow(p, cover, 14, 4, 3, 26, 6);
  p.fillPath(Rounded(cover, 14), skin::kPeach);
  const QRectF left(cover.left() + 10, cover.top() + 10, cover.width() / 2 - 12, cover.height() - 20);
  const QRectF right(cover.center().x() + 2, cover.top() + 10, cover.width() / 2 - 12, cover.height() - 20);
  p.fillPath(Rounded(left, 8), skin::kCream);
  p.fillPath(Rounded(right, 8), skin::kCream);
  p.setPen(QPen(skin::kLine, 1.4));
  for (int i = 1; i <= 5; ++i) {
    const qreal y = right.top() + right.height() * i / 6.5;
    p.drawLine(QPointF(right.left() + 12, y), QPointF(right.right() - 12, y));
  }
  skin::Heart(p, left.center(), 22, skin::kPeach.lighter(112));
  skin::Stitches(p, QPointF(cover.center().x(), cover.top() + 6), QPointF(cover.center().x(), cover.bottom() - 6),
                 skin::kCreamDeep);
  // The pencil across the right page.
  p.save();
  p.translate(right.right() - 18, right.bottom() - 20);
  p.rotate(-35);
  p.fillPath(Rounded(QRectF(-70, -7, 60, 14), 3), skin::kGreen);
  QPainterPath tip;
  tip.moveTo(-10, -7);
  tip.lineTo(6, 0);
  tip.lineTo(-10, 7);
  tip.closeSubpath();
  p.fillPath(tip, QColor(0xF3, 0xD9, 0xB1));
  p.restore();
  // The line under the book.
  p.setPen(skin::kInk);
  p.setFont(skin::Font(18, true));
  p.drawText(QRectF(0, h * 0.72, w, 30), Qt::AlignCenter, QString::fromUtf8("还没有写过日记"));
  p.setFont(skin::Font(14, false));
  p.drawText(QRectF(0, h * 0.72 + 32, w, 26), Qt::AlignCenter,
             QString::fromUtf8("点击“写日记”，记下宝宝的第一天吧"));
  return image;
}

QImage FirstPage(int w, int h, State state) {
  return skin::TextButton(w, h, QString::fromUtf8("新列表"), skin::Tone::Cream, state);
}

const skin::Painted kDiaryManagePictures[] = {
    {{"DiaryManage\\MonthCard.png"}, 100, 548, &MonthCard},
    {{"DiaryManage\\Divider.png"}, 4, 528, &Divider},
    {{"DiaryManage\\NoDiary.png"}, 400, 300, &NoDiary},
    {{SKIN_STATES("DiaryManage", "FirstPage")}, 90, 28, &FirstPage},
};

SKIN_PICTURES(diarymanage_pictures::kDiaryManagePictures);

}  // namespace diarymanage_pictures
