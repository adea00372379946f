// The diary editor's resource strip: the frame of a cell and of the hovered
// (selected) cell, the Import cell in its three looks, the default cell that
// stands for no particular resource, the delete badge of a user item, and
// the frame of the strip's child cells.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace diarystrip_pictures {

using skin::Font;
using skin::Rounded;
using skin::Smooth;
using skin::State;

// A cell frame: a soft cream card whose middle stays clear for the
// thumbnail, with a thin border; the selected one has a peach double ring.
QImage CellFrame(int w, int h, bool selected) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF outer(1.5, 1.5, w - 3, h - 3);
  QColor body = selected ? QColor(0xFF, 0xE9, 0xDA) : skin::kCream;
  p.fillPath(Rounded(outer, 7), body);
  p.setPen(QPen(selected ? skin::kPeach : skin::kLine, selected ? 2.4 : 1.2));
  p.drawPath(Rounded(outer, 7));
  if (selected) {
    QColor inner = skin::kPeach;
    inner.setAlpha(110);
    p.setPen(QPen(inner, 1.0));
    p.drawPath(Rounded(outer.adjusted(3, 3, -3, -3), 5));
  }
  return image;
}

// The Import cell: a dashed card with a round plus and its label.
QImage ImportCell(int w, int h, State state) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF outer(1.5, 1.5, w - 3, h - 3);
  QColor body = skin::kCream;
  QColor accent = skin::kPeach;
  if (state == State::Hover) body = QColor(0xFF, 0xEF, 0xE2);
  if (state == State::Pressed) {
    body = QColor(0xFB, 0xDD, 0xC8);
    accent = accent.darker(115);
  }
  p.fillPath(Rounded(outer, 7), body);
  QPen dash(accent, 1.6, Qt::DashLine);
  p.setPen(dash);
  p.drawPath(Rounded(outer.adjusted(1, 1, -1, -1), 6));
  const qreal r = qMin(w, h) * 0.2;
  const QPointF centre(w / 2.0, h * 0.42);
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawEllipse(centre, r, r);
  p.setPen(QPen(Qt::white, r * 0.32, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(centre.x() - r * 0.5, centre.y()), QPointF(centre.x() + r * 0.5, centre.y()));
  p.drawLine(QPointF(centre.x(), centre.y() - r * 0.5), QPointF(centre.x(), centre.y() + r * 0.5));
  p.setPen(skin::kInk);
  p.setFont(Font(12, state != State::Normal));
  p.drawText(QRectF(0, centre.y() + r + 1, w, h - centre.y() - r - 3), Qt::AlignCenter,
             QStringLiteral("导入图片"));
  return image;
}

// The default cell's picture: an empty frame crossed by a soft diagonal,
// "none" in words below.
QImage NoneItem(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF box(w * 0.22, 4, w * 0.56, h * 0.58);
  p.fillPath(Rounded(box, 5), Qt::white);
  p.setPen(QPen(skin::kGreen, 1.6));
  p.drawPath(Rounded(box, 5));
  p.setPen(QPen(skin::kCoral, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(box.bottomLeft() + QPointF(5, -5), box.topRight() + QPointF(-5, 5));
  p.setPen(skin::kInk);
  p.setFont(Font(12, false));
  p.drawText(QRectF(0, box.bottom() + 2, w, h - box.bottom() - 2), Qt::AlignCenter,
             QStringLiteral("无"));
  return image;
}

// The delete badge: a coral disc with a white cross.
QImage DeleteBadge(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF disc(0.5, 0.5, w - 1, h - 1);
  p.setPen(QPen(Qt::white, 1.2));
  p.setBrush(skin::kCoral);
  p.drawEllipse(disc);
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
  const qreal k = w * 0.3;
  const QPointF c = disc.center();
  p.drawLine(c + QPointF(-k, -k) * 0.9, c + QPointF(k, k) * 0.9);
  p.drawLine(c + QPointF(-k, k) * 0.9, c + QPointF(k, -k) * 0.9);
  return image;
}

const skin::Painted kDiaryStripPictures[] = {
    {{"ToolBarWnd\\box.png"}, 99, 76, [](int w, int h, State) { return CellFrame(w, h, false); }},
    {{"ToolBarWnd\\SelBox.png"}, 99, 76, [](int w, int h, State) { return CellFrame(w, h, true); }},
    // The Import cell: normal, hover (Focus) and pressed (Click).
    {{"ToolBarWnd\\Import_Nomal.png"}, 99, 76, [](int w, int h, State) { return ImportCell(w, h, State::Normal); }},
    {{"ToolBarWnd\\Import_Up.png"}, 99, 76, [](int w, int h, State) { return ImportCell(w, h, State::Hover); }},
    {{"ToolBarWnd\\Import_click.png"}, 99, 76, [](int w, int h, State) { return ImportCell(w, h, State::Pressed); }},
    {{"ToolBarWnd\\NoneItem.png"}, 80, 60, &NoneItem},
    {{"ToolBarWnd\\DelBadge.png"}, 16, 16, &DeleteBadge},
    // Child cells' frames.
    {{"box_2.png"}, 70, 52, [](int w, int h, State) { return CellFrame(w, h, false); }},
    {{"DiaryPage\\box_2.png"}, 70, 52, [](int w, int h, State) { return CellFrame(w, h, false); }},
};

SKIN_PICTURES(diarystrip_pictures::kDiaryStripPictures);

}  // namespace diarystrip_pictures
