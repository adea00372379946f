// The story's edit button, shown over a paused diary page: a round peach
// badge with a pencil at the end of a soft cream label, so that it reads on any
// page. Normal is half see-through; under the mouse it lights up fully and
// pressed it sinks a little.
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

#include "../Painted.h"

using namespace skin;

namespace storyedit_pictures {

// A pencil lying from the lower left to the upper right inside box.
void Pencil(QPainter& p, const QRectF& box, QColor ink) {
  p.save();
  p.translate(box.center());
  p.rotate(-45);
  const qreal length = box.width() * 1.05;
  const qreal thick = box.width() * 0.26;
  const qreal tip = thick * 1.1;
  const QRectF body(-length / 2 + tip, -thick / 2, length - tip - thick * 0.55, thick);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(body, 1.5, 1.5);
  // The eraser end, apart by a thin gap.
  p.drawRoundedRect(QRectF(body.right() + thick * 0.18, -thick / 2, thick * 0.4, thick), 1.5, 1.5);
  QPolygonF point;
  point << QPointF(body.left(), -thick / 2) << QPointF(-length / 2, 0) << QPointF(body.left(), thick / 2);
  p.drawPolygon(point);
  p.restore();
}

QImage EditButton(int width, int height, State state) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const bool pressed = state == State::Pressed;
  const int alpha = state == State::Normal ? 170 : 235;
  const qreal sink = pressed ? 1.5 : 0;

  // A soft shadow under the whole badge.
  const QRectF pill(3, 3 + sink, width - 6, height - 8);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x5A, 0x3A, 0x28, pressed ? 40 : 60));
  p.drawPath(Rounded(pill.translated(0, pressed ? 1 : 3), pill.height() / 2));

  QColor cream = kCream;
  cream.setAlpha(alpha);
  p.setBrush(cream);
  p.setPen(QPen(QColor(kPeach.red(), kPeach.green(), kPeach.blue(), alpha), 1.5));
  p.drawPath(Rounded(pill, pill.height() / 2));

  // The round badge at the left end.
  const qreal r = pill.height() / 2 - 4;
  const QPointF centre(pill.left() + 4 + r, pill.center().y());
  QColor badge = ButtonFill(kPeach, state == State::Disabled ? State::Normal : state);
  badge.setAlpha(std::min(255, alpha + 20));
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  p.drawEllipse(centre, r, r);
  Pencil(p, QRectF(centre.x() - r * 0.6, centre.y() - r * 0.6, r * 1.2, r * 1.2), Qt::white);

  // The label.
  QColor ink = kInk;
  ink.setAlpha(std::min(255, alpha + 40));
  p.setPen(ink);
  p.setFont(Font(16, state != State::Normal));
  const QRectF text(centre.x() + r + 4, pill.top(), pill.right() - centre.x() - r - 12, pill.height());
  p.drawText(text, Qt::AlignCenter, QStringLiteral("编辑日记"));
  Heart(p, QPointF(pill.right() - 14, pill.top() + 9), 5, kPeach.lighter(110));
  return image;
}

const Painted kStoryEditPictures[] = {
    {{"DiaryPage\\pre_click_normal.png"}, 160, 56, [](int w, int h, State) { return EditButton(w, h, State::Normal); }},
    {{"DiaryPage\\pre_edit_focus.png"}, 160, 56, [](int w, int h, State) { return EditButton(w, h, State::Hover); }},
    {{"DiaryPage\\pre_edit_click.png"}, 160, 56, [](int w, int h, State) { return EditButton(w, h, State::Pressed); }},
};

}  // namespace storyedit_pictures

SKIN_PICTURES(storyedit_pictures::kStoryEditPictures);
