// Pictures of the photo crop dialog: its card (a peach header band with a
// crop mark, a sunken frame where the crop canvas sits, a deeper foot under
// the buttons) and its OK and Cancel buttons.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

using namespace skin;

namespace mediacrop_pictures {

// Where the crop canvas lies on the card (the layout's canvas rectangle).
const QRectF kCanvas(21, 48, 600, 450);

QImage Background(int width, int height) {
  // The window is cut to a rounded shape, so the card fills the picture.
  QImage image = NewImage(width, height, kCream);
  QPainter p(&image);
  Smooth(p);
  const QPainterPath shape = DialogCard(p, width, height, 38, 5, 14, kCanvas.bottom() + 4);

  // The crop mark in the header: two interlocking right angles.
  p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF o(20, 9);
  QPainterPath mark;
  mark.moveTo(o + QPointF(4, 0));
  mark.lineTo(o + QPointF(4, 16));
  mark.lineTo(o + QPointF(20, 16));
  mark.moveTo(o + QPointF(0, 4));
  mark.lineTo(o + QPointF(16, 4));
  mark.lineTo(o + QPointF(16, 20));
  p.drawPath(mark);
  Heart(p, QPointF(52, 19), 10, kCoral);

  // A soft sunken frame around the canvas.
  p.setPen(QPen(kLine.darker(108), 1));
  p.drawRoundedRect(kCanvas.adjusted(-2.5, -2.5, 2.5, 2.5), 3, 3);
  CardBorder(p, shape);
  return image;
}

QImage Ok(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("确定"), Tone::Peach, state);
}
QImage Cancel(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("取消"), Tone::Cream, state);
}

QImage Card(int width, int height, State) { return Background(width, height); }

const Painted kCropPictures[] = {
    {{"ClipWnd\\Bk.png"}, 642, 551, &Card},
    {{SKIN_STATES("ClipWnd", "OK")}, 100, 32, &Ok},
    {{SKIN_STATES("ClipWnd", "Cancel")}, 100, 32, &Cancel},
};

}  // namespace mediacrop_pictures

SKIN_PICTURES(mediacrop_pictures::kCropPictures);
